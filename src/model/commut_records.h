#pragma once
// The shared route records of the stations of one plant (commut.bin in the
// shared folder, one 94-byte record per route 1..25): which station holds a
// route and what it did with it.
#include <QString>
#include <array>

namespace granary {

inline constexpr int CommutRouteCount = 25;

struct CommutRecord
{
    qint16 Station = -1;  // station that wrote the record, -1 = route released
    qint16 Variant = -1;  // route variant chosen, -1 = none
    qint16 Operation = 0;  // route status the writer gave the route
    QString Label = QString(24, QLatin1Char(' '));
    QString EndTerminal = QString(32, QLatin1Char(' '));
    QString BegTerminal = QString(32, QLatin1Char(' '));

    friend bool operator==(const CommutRecord&, const CommutRecord&) = default;
};

struct CommutTable
{
    std::array<CommutRecord, CommutRouteCount> CommutRoutes {};
    std::array<CommutRecord, CommutRouteCount> CommutRoutesPrev {};
    // The exchange with the other stations runs only where the start-up
    // switched it on.
    bool TimerCommutEnabled = false;
};

// Every record of both copies back to the blank record.
void InitCommutRecords(CommutTable& commut);

}  // namespace granary
