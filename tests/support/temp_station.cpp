/*
 * Keeps a throwaway folder under the system's temp path and reads and writes files in it by
 * relative path. Lines are joined into text, text is encoded to cp1251, and WriteBytes does the
 * actual writing, so a failure there comes back through each of them as false.
 */
#include "support/temp_station.h"

#include "util/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace granary::test {

TempStation::TempStation()
    : dir_(QDir::tempPath() + QStringLiteral("/granary-station-XXXXXX"))
{
}

QString TempStation::FilePath(const QString& relPath) const
{
    return dir_.filePath(relPath);
}

bool TempStation::WriteBytes(const QString& relPath, const QByteArray& bytes)
{
    const QString path = FilePath(relPath);
    // mkpath also succeeds when the folder is already there, so a file can be written again over
    // its old content.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A failed write gives -1 and a partial one a smaller count; both compare unequal.
    return f.write(bytes) == bytes.size();
}

bool TempStation::WriteText(const QString& relPath, const QString& text)
{
    return WriteBytes(relPath, ToCp1251(text));
}

bool TempStation::WriteLines(const QString& relPath, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return WriteText(relPath, text);
}

bool TempStation::MakeDir(const QString& relPath)
{
    return QDir().mkpath(FilePath(relPath));
}

QByteArray TempStation::ReadBytes(const QString& relPath) const
{
    QFile f(FilePath(relPath));
    // An empty file reads the same as a missing one; Exists tells them apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString TempStation::ReadText(const QString& relPath) const
{
    return FromCp1251(ReadBytes(relPath));
}

bool TempStation::Exists(const QString& relPath) const
{
    return QFileInfo::exists(FilePath(relPath));
}

}  // namespace granary::test
