/*
 * Reads a project's two rule files into flat text lists, four entries per rule. LoadLogicRules
 * finds each file and passes it to ReadLogicRuleFile, which splits it into lines and accepts only
 * whole groups, so the place of a text in its list tells its meaning. Faults do not stop the
 * loading: they are gathered from both files, then logged and added to the reports. Nothing is
 * evaluated or converted to numbers here.
 */
#include "interlocks/logic_rules_load.h"

#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <array>

namespace granary {

Q_LOGGING_CATEGORY(lcRuleFiles, "granary.rules.files")

namespace {

// Lines of a text file without their CR LF (or lone LF) breaks.
QStringList SplitLines(const QByteArray& data)
{
    // A break at the very end adds no empty line: "a\r\nb" and "a\r\nb\r\n" both give two lines.
    QStringList lines;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype nl = data.indexOf('\n', pos);
        const qsizetype next = nl < 0 ? data.size() : nl + 1;
        qsizetype end = nl < 0 ? data.size() : nl;
        if (end > pos && data.at(end - 1) == '\r')
            --end;
        lines << FromCp1251(data.mid(pos, end - pos));
        pos = next;
    }
    return lines;
}

}  // namespace

// Appends to `rules` without clearing it, and always four texts at a time; the rule counts, taken
// as size / 4, depend on that.
bool ReadLogicRuleFile(const QString& path, QStringList& rules, QStringList* dropped)
{
    QFile file(path);
    if (!OpenPlainFile(file))
        return false;
    const QStringList lines = SplitLines(file.readAll());
    static const std::array<QString, 4> prefixes
        = { QStringLiteral("n:"), QStringLiteral("s:"), QStringLiteral("c:"), QStringLiteral("t:") };
    // Case-sensitive and untrimmed: the engineering tools write exactly this.
    auto hasPrefix = [&](qsizetype line, int k) {
        const QString& text = lines.at(line);
        // A bare prefix such as "t:" does not pass, so a group with an empty part counts as
        // broken.
        return text.size() > 2 && text.startsWith(prefixes[size_t(k)]);
    };
    const qsizetype count = lines.size();
    qsizetype first = 0;
    while (first < count) {
        // This test must come before the prefix checks, which would otherwise index past the last
        // line.
        bool whole = first + 4 <= count;
        for (int k = 0; whole && k < 4; ++k)
            whole = hasPrefix(first + k, k);
        if (whole) {
            // Only the expression is lowered; the source keeps its letter case for display.
            rules << lines.at(first).mid(2) << lines.at(first + 1).mid(2) << lines.at(first + 2).mid(2).toLower()
                  << lines.at(first + 3).mid(2);
            first += 4;
            continue;
        }
        // A broken group costs only itself: the next group starts at the next number line.
        qsizetype next = first + 1;
        // The search starts one line further on, so a broken group that itself begins with "n:"
        // cannot be met again. For lines n, s, n, s, c, t the first two are dropped and the group
        // at index 2 is read whole.
        while (next < count && !lines.at(next).startsWith(prefixes[0]))
            ++next;
        const bool blankOnly = std::all_of(lines.begin() + first, lines.begin() + next,
            [](const QString& line) { return line.trimmed().isEmpty(); });
        if (dropped && !blankOnly)
            *dropped << QStringLiteral("%1: lines %2 to %3 are not a rule group and were skipped")
                            .arg(QFileInfo(path).fileName())
                            .arg(first + 1)
                            .arg(next);
        first = next;
    }
    return true;
}

void LoadLogicRules(const QString& projectBase, LogicRules& rules)
{
    // Without a base the names would be bare suffixes, so nothing is loaded.
    if (projectBase.isEmpty())
        return;
    QStringList reports;
    auto load = [&](const QString& suffix, QStringList& list) {
        const QString path = FindFileCaseInsensitive(projectBase + suffix);
        // A missing file is a project without such rules; an unreadable one
        // does not keep the other file from loading.
        if (QFileInfo::exists(path) && !ReadLogicRuleFile(path, list, &reports))
            reports << QStringLiteral("%1: the file cannot be read").arg(QFileInfo(path).fileName());
    };
    load(QStringLiteral("_switchOff.lgc"), rules.SwitchOffRules);
    load(QStringLiteral("_switchOn.lgc"), rules.SwitchOnRules);
    for (const QString& text : reports)
        qCWarning(lcRuleFiles).noquote() << text;
    // Added to the reports already there, as the rule lists are too; a caller that loads again
    // into the same object has to empty it first.
    rules.Reports << reports;
}

}  // namespace granary
