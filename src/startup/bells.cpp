/*
 * Reads the project's bell and start-signal files into the bell tables and prepares the output
 * frames for them. Both text lists go through ReadOutputList, which fills a table and returns its
 * set entries; OutputFrame then turns these into byte frames kept beside the table. A missing list
 * leaves table, count, flag and frames untouched. The frames are built only while a list is read,
 * so a later change to a table does not reach them.
 */
#include "startup/bells.h"

#include "util/atomic_file.h"
#include "util/text_lines.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QFile>
#include <QStringList>
#include <optional>
#include <vector>

namespace granary {

namespace {

constexpr quint8 EntryInUse = 0x80;
constexpr int BelRecordSize = 4;

// Destination and command bytes of the output frames.
constexpr quint8 OutputGroupAddress = 208;
constexpr quint8 OutputGroupMarker = 85;
constexpr quint8 FrameTypeIo = 4;
constexpr quint8 CommandOn = 1;
constexpr quint8 CommandGroup = 2;
constexpr quint8 CommandOff = 4;

std::optional<quint8> ToByte(const QString& text)
{
    const std::optional<double> v = ParseNumber(text);
    return v ? CByte(*v) : std::nullopt;
}

// Reads one list into `table`; returns the set entries in number order, or
// nullopt when the file is missing.
std::optional<std::vector<ByteAddrRecord>> ReadOutputList(
    const QString& path, std::array<ByteAddrRecord, BellTableSize>& table)
{
    std::optional<TextLines> lines = TextLines::Open(FindFileCaseInsensitive(path));
    if (!lines)
        return std::nullopt;
    while (!lines->AtEnd()) {
        QString line = lines->Read();
        // With the sign as a separator, "Bell№3,1,2,5" splits into five pieces: label, number 3,
        // controller 1, card 2 and channel 5.
        line.replace(QStringLiteral("№"), QStringLiteral(","));
        const QStringList pieces = line.split(QLatin1Char(','));
        if (pieces.size() < 5)
            continue;
        const std::optional<quint8> number = ToByte(pieces.at(1));
        const std::optional<quint8> controller = ToByte(pieces.at(2));
        const std::optional<quint8> card = ToByte(pieces.at(3));
        const std::optional<quint8> channel = ToByte(pieces.at(4));
        if (!number || !controller || !card || !channel || *number < 1 || *number > BellTableSize)
            continue;
        // The frames carry card and channel as the two halves of one byte.
        if (*card > 15 || *channel > 15)
            continue;
        // Numbers start at 1 and the table at 0. When a number is repeated, the later line
        // replaces the earlier one.
        table[*number - 1] = { EntryInUse, *controller, *card, *channel };
    }
    std::vector<ByteAddrRecord> used;
    // Collects from the whole table, not only from the lines just read, so entries set before this
    // call count too. Walking by index gives number order whatever the order in the file.
    for (const ByteAddrRecord& entry : table) {
        if (entry.Flags != 0)
            used.push_back(entry);
    }
    return used;
}

quint8 OutputByte(const ByteAddrRecord& entry)
{
    // Card 2 and channel 5 give 37. Both have to be at most 15, which ReadOutputList checks, or
    // the halves would run into each other.
    return static_cast<quint8>(entry.Card * 16 + entry.Channel);
}

// [208, data length, 0, 4, command, 85, n, head..., then per output: controller,
// card/channel byte and, when given, one more byte].
QByteArray OutputFrame(
    quint8 command, const QByteArray& head, const std::vector<ByteAddrRecord>& outputs, std::optional<quint8> perOutput)
{
    const int n = int(outputs.size());
    const int perEntry = perOutput ? 3 : 2;
    QByteArray frame;
    frame.append(char(OutputGroupAddress));
    // The length counts from the marker on: marker, n, head and outputs. Three outputs with an
    // extra byte give 2 + 0 + 9 = 11; the longest case, 24 such outputs, gives 74 and still fits
    // the byte.
    frame.append(char(2 + head.size() + perEntry * n));
    frame.append(char(0));
    frame.append(char(FrameTypeIo));
    frame.append(char(command));
    frame.append(char(OutputGroupMarker));
    frame.append(char(n));
    frame.append(head);
    for (const ByteAddrRecord& entry : outputs) {
        frame.append(char(entry.Controller));
        frame.append(char(OutputByte(entry)));
        if (perOutput)
            frame.append(char(*perOutput));
    }
    return frame;
}

}  // namespace

void ReadBells(const QString& projectBase, BellTables& bells)
{
    QFile file(FindFileCaseInsensitive(projectBase + QStringLiteral(".bel")));
    if (!OpenPlainFile(file))
        return;
    const QByteArray bytes = file.read(BellTableSize * BelRecordSize);
    for (int k = 0; k < BellTableSize; ++k) {
        const int at = k * BelRecordSize;
        if (at + BelRecordSize > bytes.size())
            break;  // records past the end were never written
        bells.BellExtra[k] = { quint8(bytes[at]), quint8(bytes[at + 1]), quint8(bytes[at + 2]), quint8(bytes[at + 3]) };
    }
}

void ReadDataBell(const QString& projectBase, BellTables& bells)
{
    const std::optional<std::vector<ByteAddrRecord>> used
        = ReadOutputList(projectBase + QStringLiteral("_bellcoll.txt"), bells.BellCollTable);
    if (!used)
        return;
    bells.BellCount = qint32(used->size());
    // The flag is only raised here and never lowered, so an empty list keeps the value it had.
    if (bells.BellCount > 0)
        bells.MultiBell = true;
    bells.BellFrameOn = OutputFrame(CommandOn, {}, *used, quint8(1));
    bells.BellFrameOff = OutputFrame(CommandOff, {}, *used, std::nullopt);
    // Command 2 with its fixed timing parameters.
    static const char groupHead[] = { 10, 7, 0, 7, 0 };
    // The size is passed because the head contains zero bytes, and a plain character pointer would
    // end at the first of them.
    bells.BellFrame3 = OutputFrame(CommandGroup, QByteArray(groupHead, sizeof groupHead), *used, std::nullopt);
}

void ReadDataStartChann(const QString& projectBase, BellTables& bells)
{
    const std::optional<std::vector<ByteAddrRecord>> used
        = ReadOutputList(projectBase + QStringLiteral("_startphase.txt"), bells.StartSignalTable);
    if (!used)
        return;
    bells.StartSignalCount = qint32(used->size());
    if (bells.StartSignalCount > 0)
        bells.StartSignalSerial = true;
    bells.StartSignalFrameOn = OutputFrame(CommandOn, {}, *used, quint8(1));
    // Off uses the same command as on; only the byte after each output differs, 0 instead of 1.
    bells.StartSignalFrameOff = OutputFrame(CommandOn, {}, *used, quint8(0));
}

}  // namespace granary
