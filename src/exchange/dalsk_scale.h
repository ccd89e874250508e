#pragma once
// The "DALSK" scale terminal on the second serial port. The station asks with
// "SUMC" CR; the terminal answers in lines of blank-separated fields ended by
// CR, and a line whose first field is "SC" carries the weight in its second.
// The newest weight waits here for the text fields of the mimic.
#include <QByteArray>
#include <QString>

namespace granary {

class ByteLink;

struct DalskScale
{
    // A terminal that never ends its line cannot make the buffer grow without end.
    static constexpr qsizetype MaxLine = 1024;

    QByteArray ScaleLineBuffer;  // bytes after the last complete line
    QString ScaleWeightText;  // weight text of the newest reading that changed
    bool ScaleWeightNew = false;  // cleared by the text field that shows it
};

// Reads what the terminal sent and takes the weight from every complete line.
void ReadScalePort(DalskScale& scale, ByteLink& port);
// The same for bytes already read.
void TakeScaleBytes(DalskScale& scale, const QByteArray& bytes);

}  // namespace granary
