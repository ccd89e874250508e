#include "util/file_lookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace granary {

namespace {

// The entry of `folder` named `name` ignoring case; empty when none. Among
// several (a Linux folder may hold "A.txt" and "a.txt") the first in byte
// order wins, so the choice does not depend on the directory's order.
QString MatchInFolder(const QString& folder, const QString& name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QString Append(const QString& base, const QString& name)
{
    if (base.isEmpty())
        return name;
    if (base.endsWith(QLatin1Char('/')))
        return base + name;
    return base + QLatin1Char('/') + name;
}

bool IsDrivePrefix(const QString& s)
{
    return s.size() >= 2 && s.at(1) == QLatin1Char(':') && s.at(0).unicode() < 0x80 && s.at(0).isLetter();
}

}  // namespace

QString FindFileCaseInsensitive(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool resolving = true;
    for (const QString& part : parts) {
        if (resolving && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QString exact = Append(current, part);
            if (!QFileInfo::exists(exact)) {
                const QString match = MatchInFolder(current, part);
                if (match.isEmpty()) {
                    // Nothing below can exist; the rest keeps the given spelling,
                    // so a new file gets the name asked for.
                    resolving = false;
                    current = exact;
                    continue;
                }
                current = Append(current, match);
                continue;
            }
        }
        current = Append(current, part);
    }
    return current;
}

QString ProjectPath(const QString& programFolder, const QString& baseFolder, const QString& raw)
{
    QString s = raw.trimmed();
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root;
    if (IsDrivePrefix(s)) {
        // "C:\BASE" and "C:BASE" both mean <program folder>/BASE.
        s = s.mid(2);
        root = programFolder;
    } else if (s.startsWith(QLatin1String("//"))) {
        // A share "\\server\share\dir" cannot be reached as such; it is taken
        // as <program folder>/server/share/dir like a drive path.
        root = programFolder;
    } else if (s.startsWith(QLatin1Char('/'))) {
        // "\BASE": the root of the current drive, i.e. the program folder.
        root = programFolder;
    } else {
        root = baseFolder.isEmpty() ? programFolder : baseFolder;
    }
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    const QString joined = s.isEmpty() ? root : Append(root, s);
    return FindFileCaseInsensitive(QDir::cleanPath(joined));
}

QString JoinPath(const QString& folder, const QString& name)
{
    // Refusal is an empty path: opening it fails, and it never names a file
    // outside the folder.
    if (!IsSafeFileName(name))
        return {};
    const QString exact = Append(folder, name);
    if (QFileInfo::exists(exact))
        return exact;
    const QString match = MatchInFolder(folder, name);
    return match.isEmpty() ? exact : Append(folder, match);
}

bool IsSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString SafeFileName(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    out.replace(QLatin1String(".."), QLatin1String("__"));
    if (out.isEmpty() || out == QLatin1String("."))
        out = QStringLiteral("_");
    return out;
}

}  // namespace granary
