#pragma once
// Frames of the gate, pipe, flap, shaker and value commands as they are put
// together: every field is checked against the byte or 16-bit word it travels
// in. A configured number that does not fit (a channel above 255, a travel
// time whose tenths leave 16 bits) refuses the whole command with one log
// line, rather than putting a wrapped value on the wire that would move some
// other output.
#include "model/equip_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLoggingCategory>
#include <QString>
#include <vector>

namespace granary {

struct PlantContext;

Q_DECLARE_LOGGING_CATEGORY(lcCommandRefusals)

namespace commands_detail {

// One log line: "<command> item <index>: <reason>; nothing sent" (without the
// item for commands that have none, index 0).
void LogRefused(const char* command, int index, const QString& reason);

class CommandFrame
{
public:
    // `command` and `index` name the refused command in the log line.
    CommandFrame(const char* command, int index)
        : command_(command)
        , index_(index)
    {
    }

    // One byte, 0..255. `field` names it in the log line; a row is put in
    // before its first "." ("Chan.Card" of row 2 reads "Chan(2).Card").
    CommandFrame& Byte(int value, const char* field, int row = -1);
    // A 16-bit word, 0..65535, low byte first.
    CommandFrame& Word(int value, const char* field, int row = -1);
    // A value that has to lie in 0..max for the frame to be sound, without
    // adding a byte.
    CommandFrame& Require(int value, int max, const char* field, int row = -1);
    // Controller, card and channel of a channel row, one byte each.
    CommandFrame& Address(const ChanRecord& chan, int row);
    // Card and channel only.
    CommandFrame& CardChannel(const ChanRecord& chan, int row);
    // Bytes that are bytes already (the characters of a gateway request).
    CommandFrame& Raw(QByteArrayView bytes);

    // True while every field fitted; otherwise logs the first misfit once.
    bool Ok();
    // The bytes as far as they were put together.
    QByteArray Bytes() const;
    const std::vector<int>& Values() const { return values_; }
    // Queues the frame `repeats` times in a row on the controller link; a
    // frame with a field that did not fit is logged and not queued.
    bool Send(PlantContext& plant, int repeats);

private:
    void Misfit(int value, const char* field, int row, int limit);

    const char* command_;
    int index_;
    std::vector<int> values_;
    QString misfit_;
    bool logged_ = false;
};

}  // namespace commands_detail
}  // namespace granary
