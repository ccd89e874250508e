/*
 * Builds a command frame value by value and holds back the whole frame when one field does not
 * fit. The adding methods return the frame so calls can be chained; a misfit is only remembered
 * there, and Ok, which Send calls first, logs it and refuses. Callers therefore need no check
 * after each field.
 */
#include "commands/command_frames.h"

#include "plant/plant_context.h"

#include <span>

namespace granary {

Q_LOGGING_CATEGORY(lcCommandRefusals, "granary.commands")

namespace commands_detail {

void LogRefused(const char* command, int index, const QString& reason)
{
    const QString who
        = index > 0 ? QStringLiteral("%1 item %2").arg(QLatin1String(command)).arg(index) : QLatin1String(command);
    qCWarning(lcCommandRefusals).noquote() << QStringLiteral("%1: %2; nothing sent").arg(who, reason);
}

void CommandFrame::Misfit(int value, const char* field, int row, int limit)
{
    // Only the first misfit is kept, since one log line names one cause.
    if (!misfit_.isEmpty())
        return;
    // "Chan.Card" of row 2 reads "Chan(2).Card".
    QString name = QLatin1String(field);
    // A name without a dot gets the row at its end: "state" of row 2 reads "state(2)".
    if (row >= 0) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        name.insert(dot < 0 ? name.size() : dot, QStringLiteral("(%1)").arg(row));
    }
    misfit_ = QStringLiteral("%1 = %2 does not fit 0..%3").arg(name).arg(value).arg(limit);
}

CommandFrame& CommandFrame::Byte(int value, const char* field, int row)
{
    if (value < 0 || value > 0xFF) {
        Misfit(value, field, row, 0xFF);
        // A zero holds the place so later bytes keep their positions; the remembered misfit stops
        // the frame from being sent.
        value = 0;
    }
    values_.push_back(value);
    return *this;
}

CommandFrame& CommandFrame::Word(int value, const char* field, int row)
{
    if (value < 0 || value > 0xFFFF) {
        Misfit(value, field, row, 0xFFFF);
        value = 0;
    }
    values_.push_back(value & 0xFF);
    values_.push_back(value >> 8);
    return *this;
}

CommandFrame& CommandFrame::Require(int value, int max, const char* field, int row)
{
    if (value < 0 || value > max)
        Misfit(value, field, row, max);
    return *this;
}

CommandFrame& CommandFrame::Address(const ChanRecord& chan, int row)
{
    Byte(chan.Controller, "Chan.Controller", row);
    return CardChannel(chan, row);
}

CommandFrame& CommandFrame::CardChannel(const ChanRecord& chan, int row)
{
    Byte(chan.Card, "Chan.Card", row);
    return Byte(chan.Channel, "Chan.Channel", row);
}

CommandFrame& CommandFrame::Raw(QByteArrayView bytes)
{
    for (char c : bytes)
        values_.push_back(static_cast<quint8>(c));
    return *this;
}

bool CommandFrame::Ok()
{
    if (misfit_.isEmpty())
        return true;
    // Ok may be asked before Send without a second log line.
    if (!logged_) {
        logged_ = true;
        LogRefused(command_, index_, misfit_);
    }
    return false;
}

QByteArray CommandFrame::Bytes() const
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(values_.size()));
    for (int v : values_)
        bytes.append(static_cast<char>(v));
    return bytes;
}

bool CommandFrame::Send(PlantContext& plant, int repeats)
{
    // Ok comes first, so a misfit is logged even when no link is installed; a missing link alone
    // returns false without a log line.
    if (!Ok() || !plant.sendFrame)
        return false;
    for (int k = 0; k < repeats; ++k)
        plant.sendFrame(std::span<const int>(values_));
    return true;
}

}  // namespace commands_detail
}  // namespace granary
