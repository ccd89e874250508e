#pragma once
// One record of the shift-totals files of the scales folder: 50 bytes packed.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace granary {

inline constexpr int ShiftTotalsRecordSize = 50;

struct ShiftTotalsRecord
{
    quint8 First = 0;
    quint8 Second = 0;
    QString Name;  // 32 characters, blank padded
    QDateTime When;  // stored as an OLE date
    double Value = 0.0;
};

// Exactly ShiftTotalsRecordSize bytes.
QByteArray PackShiftTotalsRecord(const ShiftTotalsRecord& record);

}  // namespace granary
