#pragma once
// Shift totals: each reported total becomes one 50-byte record of the day file
// "<scales folder>/<dd-MM-yyyy>.dat" with the number of the shift on duty,
// taken from the rotation of "Начало смен.txt" in the program folder. One site
// also keeps the last record per counter in "LastData.dtfl" and copies those
// into the day's ".beg" file at the first total of a day.
#include "alarms/shift_totals_record.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <deque>

namespace granary {

inline constexpr int ShiftRotationLength = 16;

struct ShiftSchedule
{
    quint8 ShiftLengthHours = 0;
    QDateTime ShiftReferenceTime;
    std::array<quint8, ShiftRotationLength> ShiftNumbers {};
    bool ShiftScheduleMissing = false;
    QString DefaultScaleBase;  // absolute folder of the day files; empty = no totals
};

// Reads "Начало смен.txt" of `programFolder`; `scaleBase` is the absolute
// scales folder (empty when the station keeps no totals). True when both
// lines were read.
bool LoadShiftSchedule(const QString& programFolder, const QString& scaleBase, ShiftSchedule& schedule);
// Shift number on duty at `now`: the rotation uses all sixteen positions the
// schedule gives. 0 while no shift length is known.
quint8 CurrentShiftNumber(const ShiftSchedule& schedule, const QDateTime& now);
// Day file of `day` in `folder`.
QString ShiftTotalsFileName(const QString& folder, const QDate& day);

// Writes totals; a write that fails is tried again by a timer, never by
// waiting, and each part of it (day record, the site's last-data record) is
// written once only.
class ShiftLog : public QObject
{
public:
    static constexpr int RetryIntervalMs = 200;
    static constexpr int RetryAttempts = 10;

    ShiftLog();
    ShiftSchedule schedule;
    // The site that keeps "LastData.dtfl" and the ".beg" files.
    bool keepsLastData = false;

    // True when the record was written now; false when it waits for a retry
    // or the station keeps no totals.
    bool Write(const ShiftTotalsRecord& record);
    // One retry pass (the timer's tick).
    void RetryPending();
    int Pending() const { return static_cast<int>(pending_.size()); }

private:
    struct PendingTotal
    {
        ShiftTotalsRecord record;
        bool dayWritten = false;
        bool lastDataWritten = false;
        int attempts = 0;
    };
    bool TryWrite(PendingTotal& total);

    std::deque<PendingTotal> pending_;
    QTimer retryTimer_;
};

}  // namespace granary
