#pragma once
// The five scales of the weight server of project "gurtelev" and the weight
// display, node 24 of the controllers' own network. Scale c (1..5) of the
// messages is slot 5 - c.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

namespace granary {

class ControllerLink;

inline constexpr int WeightScaleCount = 5;

struct ScaleWeightTable
{
    // Weight 100000 with both codes 2 stands for "no data".
    static constexpr double NoDataWeight = 100000;
    static constexpr qint16 NoDataStatus = 2;

    std::array<double, WeightScaleCount> ScaleWeights {};
    std::array<qint16, WeightScaleCount> ScaleStatusHigh {};  // gate state 0..2
    std::array<qint16, WeightScaleCount> ScaleStatusLow {};  // bottom state 0..2
    // Time stamp of each slot's last record.
    std::array<QDateTime, WeightScaleCount> ScaleTimes {};
    // Cumulative weight of each slot: the parser writes it, the route
    // binding takes it as its base.
    std::array<double, WeightScaleCount> ScaleArchiveWeights {};
    // Credits the growth of a slot's cumulative weight to the silo selection
    // a running route bound to it; the station installs it. Nothing is
    // credited while it is not installed.
    std::function<void(int slot)> creditGain;

    void SetNoData();
};

// A record older than this is no data.
inline constexpr qint64 WeightRecordMaxAgeMs = 20000;

// The display frame without its check bytes: [24, 15, 0, 4, 60], each weight
// in tens as a signed 16-bit number low byte first, then the five status
// bytes high * 16 + low. A weight whose tens do not fit 16 bits is sent as the
// nearest value that does.
QByteArray WeightDisplayFrame(const ScaleWeightTable& scales);
void SendWeightDisplay(const ScaleWeightTable& scales, ControllerLink& link);

// One scale record "<name><c> Time:<d.m.yyyy_hh:mm:ss> Ves:<w> ArhivVes:<a>
// <..gate digit> <..bottom digit>" (c = 1..5, slot 5 - c): 1 when taken, -1
// when it is not a record; what was stored before the failing token stays.
// Trims `record` in place. A record older than 20 s against `now` sets the
// slot to no data and reads nothing more.
int ParseWeightMsg(ScaleWeightTable& scales, QString& record, const QDateTime& now);
// One message of the weight server, "data " + records each ended by "|":
// sends the display the values held so far, then takes the records in order
// up to the first that is not one.
void RxDataMsg(ScaleWeightTable& scales, ControllerLink& link, const QString& message, const QDateTime& now);

}  // namespace granary
