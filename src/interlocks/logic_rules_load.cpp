#include "interlocks/logic_rules_load.h"

#include "util/cp1251.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QFileInfo>
#include <array>

namespace granary {

namespace {

// Lines of a text file without their CR LF (or lone LF) breaks.
QStringList SplitLines(const QByteArray& data)
{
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

bool ReadLogicRuleFile(const QString& path, QStringList& rules)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = SplitLines(file.readAll());
    static const std::array<QString, 4> prefixes
        = { QStringLiteral("n:"), QStringLiteral("s:"), QStringLiteral("c:"), QStringLiteral("t:") };
    for (qsizetype first = 0; first + 4 <= lines.size(); first += 4) {
        std::array<QString, 4> texts;
        int matched = 0;
        for (int k = 0; k < 4; ++k) {
            const QString& line = lines.at(first + k);
            // Case-sensitive and untrimmed: the engineering tools write exactly this.
            if (line.size() > 2 && line.startsWith(prefixes[size_t(k)])) {
                texts[size_t(k)] = line.mid(2);
                ++matched;
            }
        }
        if (matched != 4)
            continue;
        rules << texts[0] << texts[1] << texts[2].toLower() << texts[3];
    }
    return true;
}

void LoadLogicRules(const QString& projectBase, LogicRules& rules)
{
    if (projectBase.isEmpty())
        return;
    const QString off = FindFileCaseInsensitive(projectBase + QStringLiteral("_switchOff.lgc"));
    if (QFileInfo::exists(off) && !ReadLogicRuleFile(off, rules.SwitchOffRules))
        return;
    const QString on = FindFileCaseInsensitive(projectBase + QStringLiteral("_switchOn.lgc"));
    if (QFileInfo::exists(on))
        ReadLogicRuleFile(on, rules.SwitchOnRules);
}

}  // namespace granary
