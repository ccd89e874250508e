#pragma once
// The five scales of the weight server of project "gurtelev" and the weight
// display, node 24 of the controllers' own network. Scale c (1..5) of the
// messages is slot 5 - c.
#include <QByteArray>
#include <QString>
#include <array>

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

    void SetNoData();
};

// The display frame without its check bytes: [24, 15, 0, 4, 60], each weight
// in tens as a signed 16-bit number low byte first, then the five status
// bytes high * 16 + low. A weight whose tens do not fit 16 bits is sent as the
// nearest value that does.
QByteArray WeightDisplayFrame(const ScaleWeightTable& scales);
void SendWeightDisplay(const ScaleWeightTable& scales, ControllerLink& link);

// One message of the weight server: refreshes the display with the values
// held so far. Reading the scale records of the message belongs to the
// weight parser of the external exchange.
void RxDataMsg(ScaleWeightTable& scales, ControllerLink& link, const QString& message);

}  // namespace granary
