/*
 * Keeps the shaker table in step with its text file and turns it into Aux frames for the
 * controller. Text comes in through ApplyShakeConfig, which splits it into lines and hands the
 * records to ParseShakerLine; a dialog save builds the text, replaces the file and then runs the
 * same reader over that text. The frame functions share ShakerFrame, AddSlots and AddTimes and
 * read plant.shakers when called, so the table must be up to date before they run.
 */
#include "commands/shakers.h"

#include "commands/command_frames.h"
#include "plant/plant_context.h"
#include "link/controller_frame.h"
#include "model/tables.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/vb.h"
#include "util/atomic_file.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>

namespace granary {

using namespace commands_detail;

namespace {

Q_LOGGING_CATEGORY(lcShakers, "granary.commands")

const QString CountComment = QStringLiteral("- количество стряхивателей");
const QString ShakerComment = QStringLiteral("-контроллер, плата, канал, время импульса, время паузы");
const QString CrLf = QStringLiteral("\r\n");

constexpr int ShakerFields = 6;  // controller, card, channel, impulse, pause, comment
constexpr int MaxSlotNibble = 15;  // a slot is card x 16 + channel

// The leading number of a text, as the file's fields are read.
std::optional<qint32> LongOf(const QString& text)
{
    return CLng(Val(text));
}

std::optional<quint8> ByteOf(const QString& text)
{
    return CByte(Val(text));
}

// Times may carry a decimal comma or point.
double TimeOf(QString text)
{
    // The comma is turned into a point before Val reads the number, so 0,5 and 0.5 both give 0.5.
    return Val(text.replace(QLatin1Char(','), QLatin1Char('.')));
}

// A time as the table keeps it, a single; none beyond the single's range.
std::optional<float> SingleOf(const QString& text)
{
    // The range is tested before the cast, since converting a double beyond the float range is
    // undefined.
    const double value = TimeOf(text);
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

// A time in the frames' 100 ms units, halves to even; -1 when it is no number.
int Tenths(float seconds)
{
    // 0.25 s gives 2.5 and so 2; 0.75 s gives 7.5 and so 8. The bound of 1e9 keeps the cast to int
    // in range.
    const float tenths = seconds * 10.0f;
    if (!std::isfinite(tenths) || std::fabs(tenths) > 1e9f)
        return -1;
    return static_cast<int>(RoundHalfEven(tenths));
}

// Common head of the shaker frames, addressed to the controller of shaker 1. The length must equal
// the number of bytes the caller appends afterwards; it is passed in, not counted here.
CommandFrame ShakerFrame(const char* command, const ShakerTable& table, int length, quint8 aux)
{
    CommandFrame frame(command, 0);
    frame.Byte(table.Shakers[1].Controller, "Shakers.Controller", 1)
        .Byte(length, "length")
        .Byte(0, "node")
        .Byte(static_cast<int>(FrameType::Aux), "type")
        .Byte(aux, "command");
    return frame;
}

// Slot k holds shaker k's output; slots beyond the count stay 0. A count the
// slots cannot hold refuses the frame: the controller would work shakers it
// was never given.
void AddSlots(CommandFrame& frame, const ShakerTable& table)
{
    frame.Require(table.ShakerCount, ShakerFrameSlots, "ShakerCount");
    // The loop runs over the frame's slots, not the count, so the table index stays within 64 even
    // when a larger count was refused above.
    for (int k = 1; k <= ShakerFrameSlots; ++k) {
        if (k > table.ShakerCount) {
            frame.Byte(0, "slot");
            continue;
        }
        const ShakerRecord& shaker = table.Shakers[static_cast<size_t>(k)];
        // Both parts must fit four bits or they would run into each other: card 3, channel 5 gives
        // 53, and 15, 15 gives 255, the largest byte.
        frame.Require(shaker.Card, MaxSlotNibble, "Shakers.Card", k)
            .Require(shaker.Channel, MaxSlotNibble, "Shakers.Channel", k)
            .Byte(shaker.Card * 16 + shaker.Channel, "slot", k);
    }
}

// Pause first, then impulse, both of shaker 1.
void AddTimes(CommandFrame& frame, const ShakerTable& table)
{
    frame.Word(Tenths(table.Shakers[1].PauseTime), "Shakers.PauseTime x 10", 1)
        .Word(Tenths(table.Shakers[1].ImpulseTime), "Shakers.ImpulseTime x 10", 1);
}

}  // namespace

QString ShakeFilePath(const QString& programFolder)
{
    return JoinPath(JoinPath(programFolder, QStringLiteral("DATA")), QStringLiteral("Shake.txt"));
}

bool ParseShakerLine(ShakerTable& table, qint32 index, const QString& rest)
{
    if (index < 0 || index >= ShakerTableSize)
        return false;
    const QStringList fields = rest.split(QLatin1Char(';'));
    // The count line has a single field, so it passes here as accepted and changes no record.
    if (fields.size() != ShakerFields)
        return true;
    const std::optional<quint8> controller = ByteOf(fields[0]);
    const std::optional<quint8> card = ByteOf(fields[1]);
    const std::optional<quint8> channel = ByteOf(fields[2]);
    const std::optional<float> impulse = SingleOf(fields[3]);
    const std::optional<float> pause = SingleOf(fields[4]);
    // All five values are converted before the record is touched, so a refused line leaves the old
    // entry whole.
    if (!controller || !card || !channel || !impulse || !pause)
        return false;
    ShakerRecord& shaker = table.Shakers[static_cast<size_t>(index)];
    shaker.Controller = *controller;
    shaker.Card = *card;
    shaker.Channel = *channel;
    shaker.ImpulseTime = *impulse;
    shaker.PauseTime = *pause;
    return true;
}

void ApplyShakeConfig(ShakerTable& table, const QString& text, qint32 keep)
{
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('*'));
        // A line with no asterisk, or with a second one, is skipped and reading goes on; the
        // returns below end the load instead.
        if (parts.size() != 2)
            continue;
        const std::optional<qint32> index = LongOf(parts[0]);
        if (!index || *index < 0 || *index >= ShakerTableSize)
            return;
        // Index 0 carries the count: 0*12 followed by the comment sets ShakerCount to 12. The
        // value is not limited here; AddSlots refuses what the frames cannot hold.
        if (*index == 0 && keep != 1) {
            const std::optional<qint32> count = LongOf(parts[1]);
            if (!count)
                return;
            table.ShakerCount = *count;
        }
        if (!ParseShakerLine(table, *index, parts[1]))
            return;
    }
}

qint32 LoadShakeConfig(ShakerTable& table, const QString& programFolder, qint32 keep)
{
    QFile file(ShakeFilePath(programFolder));
    // A file that cannot be opened leaves the table as it was, with the same return value as a
    // good load.
    if (!OpenPlainFile(file))
        return 0;
    ApplyShakeConfig(table, FromCp1251(file.readAll()), keep);
    return 0;
}

QString BuildShakeConfigText(const ShakerDialogValues& dialog)
{
    QString text = QStringLiteral("0*") + FormatNumber(dialog.Count) + CountComment + CrLf;
    const QString common = FormatNumber(Val(dialog.Controller));
    const QString impulse = FormatNumber(TimeOf(dialog.ImpulseTime));
    const QString pause = FormatNumber(TimeOf(dialog.PauseTime));
    // The smaller of count and grid rows bounds the loop, so a Count of 5 with 3 rows reads no row
    // past the third.
    const qsizetype rows = std::min<qsizetype>(dialog.Count, static_cast<qsizetype>(dialog.Rows.size()));
    for (qsizetype i = 0; i < rows; ++i) {
        const ShakerDialogRow& row = dialog.Rows[static_cast<size_t>(i)];
        // Every shaker works on the controller of the controller box.
        text += FormatNumber(Val(row.Number)) + QLatin1Char('*') + common + QLatin1Char(';')
            + FormatNumber(Val(row.Card)) + QLatin1Char(';') + FormatNumber(Val(row.Channel)) + QLatin1Char(';')
            + impulse + QLatin1Char(';') + pause + QLatin1Char(';') + ShakerComment + CrLf;
    }
    return text;
}

bool SaveShakeConfig(ShakerTable& table, const QString& programFolder, const ShakerDialogValues& dialog)
{
    // The file ends in one empty line.
    const QString text = BuildShakeConfigText(dialog) + CrLf;
    if (!ReplaceFileAtomically(ShakeFilePath(programFolder), ToCp1251(text)))
        return false;
    // The table takes what a load of the new file would give, so that file and
    // memory agree.
    ApplyShakeConfig(table, text, 0);
    return true;
}

std::optional<qint32> ShakerCountOf(const QString& text)
{
    const double value = Val(text);
    // The limits apply before rounding, so 255.4 is refused, while 2.5 passes and becomes 2.
    if (value > MaxShakerCount || value < 0)
        return std::nullopt;
    return CLng(value);
}

bool SaveShakeFile(PlantContext& plant, const ShakerDialogValues& dialog)
{
    // The save must come first because it fills plant.shakers, from which the frames below take
    // controller, slots and times.
    if (!SaveShakeConfig(plant.shakers, plant.programFolder, dialog)) {
        qCWarning(lcShakers).noquote() << QStringLiteral("%1 not written; nothing sent to the shaker controller")
                                              .arg(ShakeFilePath(plant.programFolder));
        return false;
    }
    constexpr int OffTimes = 2;
    constexpr int OnTimes = 3;
    for (int k = 0; k < OffTimes; ++k)
        ShakersOff(plant);
    for (int k = 0; k < OnTimes; ++k)
        ShakersOn(plant);
    return true;
}

void ShakersOn(PlantContext& plant)
{
    const ShakerTable& table = plant.shakers;
    // The length 69 is made up of 64 slot bytes, two time words of 2 bytes and the count byte.
    CommandFrame frame = ShakerFrame("ShakersOn", table, 69, AuxCommand::ShakersOn);
    AddSlots(frame, table);
    AddTimes(frame, table);
    frame.Byte(table.ShakerCount, "ShakerCount");
    frame.Send(plant, 1);
}

void SendShakerTimes(PlantContext& plant)
{
    const ShakerTable& table = plant.shakers;
    CommandFrame frame = ShakerFrame("SendShakerTimes", table, 4, AuxCommand::ShakerTimes);
    AddTimes(frame, table);
    frame.Send(plant, 1);
}

void SendShakerChannels(PlantContext& plant)
{
    const ShakerTable& table = plant.shakers;
    // One byte goes out per slot, used or not, so the length does not depend on ShakerCount.
    CommandFrame frame = ShakerFrame("SendShakerChannels", table, ShakerFrameSlots, AuxCommand::ShakerChannels);
    AddSlots(frame, table);
    frame.Send(plant, 1);
}

void RequestShakerState(PlantContext& plant)
{
    ShakerFrame("RequestShakerState", plant.shakers, 0, AuxCommand::ShakerState).Send(plant, 1);
}

void ShakersOff(PlantContext& plant)
{
    // The length 1 covers the zero data byte; no slots are sent, so a count too large for the
    // frames does not stop the off command.
    CommandFrame frame = ShakerFrame("ShakersOff", plant.shakers, 1, AuxCommand::ShakersOff);
    frame.Byte(0, "data");
    frame.Send(plant, 1);
}

}  // namespace granary
