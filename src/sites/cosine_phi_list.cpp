/*
 * Turns the lines of a list file into entries. The lines are cut into trimmed blocks of nine, the
 * fields of a block are read by position, and the numeric ones pass through one converter that
 * tells text that is no number from a number too large for 16 bits. The first skips the block or
 * the single motor, the second abandons the whole list. The caller gets the finished vector or
 * nullopt, not the entries read before the damage.
 */
#include "sites/cosine_phi_list.h"

#include "model/equip_index.h"
#include "model/tables.h"
#include "util/vb.h"

#include <QLoggingCategory>

#include <array>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcCosinePhi, "granary.sites.cosinephi")

enum Line { NumberLine, NameLine, NodeLine, CardLine, ChannelLine, MotorsLine, TextLine };

}  // namespace

std::vector<QStringList> CosinePhiBlocks(const QStringList& lines)
{
    std::vector<QStringList> blocks;
    // Only a whole block passes the test: 20 lines give blocks at 0 and 9, and the last two lines
    // are left out because 18 + 9 is more than 20.
    for (qsizetype at = 0; at + CosinePhiLinesPerEntry <= lines.size(); at += CosinePhiLinesPerEntry) {
        QStringList block;
        for (int k = 0; k < CosinePhiLinesPerEntry; ++k)
            block << lines.at(at + k).trimmed();
        blocks.push_back(block);
    }
    return blocks;
}

std::optional<qint16> CosinePhiNumber(const QString& line, bool& outOfRange)
{
    // Cleared on entry, so nullopt with the flag still false means text that is no number.
    outOfRange = false;
    if (!IsNumeric(line))
        return std::nullopt;
    const std::optional<double> value = ParseNumber(line.trimmed());
    if (!value)
        return std::nullopt;
    const std::optional<qint16> whole = CInt(*value);
    if (!whole)
        outOfRange = true;
    return whole;
}

std::optional<std::vector<CosinePhiEntry>> ReadCosinePhiEntries(const QStringList& lines, const Tables& tables,
                                                                const QString& fileName)
{
    std::vector<CosinePhiEntry> entries;
    const std::vector<QStringList> blocks = CosinePhiBlocks(lines);
    auto damaged = [&](size_t block, const char* why) {
        qCWarning(lcCosinePhi).noquote() << fileName << "block" << block + 1 << why << "- no step is switched";
        return std::nullopt;
    };
    for (size_t b = 0; b < blocks.size(); ++b) {
        const QStringList& l = blocks[b];
        bool outOfRange = false;
        // Each call resets the shared outOfRange, so the flag has to be tested before the next
        // call.
        auto number = [&](int line) {
            std::optional<qint16> v = CosinePhiNumber(l.at(line), outOfRange);
            return outOfRange ? std::nullopt : v;
        };
        CosinePhiEntry e;
        const std::optional<qint16> n = number(NumberLine);
        if (outOfRange)
            return damaged(b, "holds a number outside -32768..32767");
        // A skipped block takes no slot: if block 1 is skipped, block 2 becomes entry 0.
        if (!n)
            continue;
        e.Number = *n;
        e.Name = l.at(NameLine).left(32);
        std::array<qint16, 3> address {};
        bool complete = true;
        for (int k = 0; k < 3 && complete; ++k) {
            const std::optional<qint16> v = number(NodeLine + k);
            if (outOfRange)
                return damaged(b, "holds a number outside -32768..32767");
            complete = v.has_value();
            if (v)
                address[size_t(k)] = *v;
        }
        // The loop above stops at the first line that is no number, so address lines after it are
        // not checked for range.
        if (!complete)
            continue;
        e.Node = address[0];
        e.Card = address[1];
        e.Channel = address[2];
        int dropped = 0;
        for (const QString& part : l.at(MotorsLine).split(QLatin1Char(' '))) {
            bool partOutOfRange = false;
            const std::optional<qint16> motor = CosinePhiNumber(part, partOutOfRange);
            if (partOutOfRange)
                return damaged(b, "holds a number outside -32768..32767");
            if (!motor)
                continue;
            // Dropped machines count towards the limit too: with 500 kept and 12 dropped, the next
            // numeric part ends the load. A machine listed twice is kept twice.
            if (int(e.Motors.size()) + dropped >= CosinePhiMaxMotors)
                return damaged(b, "lists more than 512 machines");
            if (!IsEquipIndex(tables, *motor)) {
                ++dropped;
                qCWarning(lcCosinePhi).noquote()
                    << fileName << "block" << b + 1 << "names machine" << *motor << "outside the plan; it is not counted";
                continue;
            }
            e.Motors.push_back(*motor);
        }
        e.Text = l.at(TextLine).left(5);
        // Skipped blocks do not count here; it is the 50th usable entry that ends the load.
        if (int(entries.size()) >= CosinePhiMaxEntries)
            return damaged(b, "is past the 49 entries a list may hold");
        if (e.Card > CosinePhiMaxCardOrChannel || e.Channel > CosinePhiMaxCardOrChannel) {
            // The entry keeps its place, since the steps go by position, but
            // holds no address, so it never switches.
            qCWarning(lcCosinePhi).noquote() << fileName << "block" << b + 1 << "names card" << e.Card << "channel"
                                             << e.Channel << "- above 64, its output is not switched";
            e.Node = e.Card = e.Channel = 0;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace granary
