#include "exchange/weight_display.h"

#include "link/controller_link.h"

#include <algorithm>
#include <cmath>

namespace granary {

namespace {

constexpr quint8 DisplayNode = 24;
constexpr quint8 ShowWeights = 60;

}  // namespace

void ScaleWeightTable::SetNoData()
{
    ScaleWeights.fill(NoDataWeight);
    ScaleStatusHigh.fill(NoDataStatus);
    ScaleStatusLow.fill(NoDataStatus);
}

QByteArray WeightDisplayFrame(const ScaleWeightTable& scales)
{
    QByteArray frame;
    frame.append(static_cast<char>(DisplayNode));
    frame.append(static_cast<char>(15));
    frame.append('\0');
    frame.append(static_cast<char>(4));
    frame.append(static_cast<char>(ShowWeights));
    for (double weight : scales.ScaleWeights) {
        const double tens = std::isnan(weight) ? 0.0 : std::floor(weight / 10);
        const auto v = static_cast<qint16>(std::clamp(tens, -32768.0, 32767.0));
        frame.append(static_cast<char>(static_cast<quint16>(v) & 0xFF));
        frame.append(static_cast<char>(static_cast<quint16>(v) >> 8));
    }
    for (int i = 0; i < WeightScaleCount; ++i)
        frame.append(static_cast<char>(scales.ScaleStatusHigh[size_t(i)] * 16 + scales.ScaleStatusLow[size_t(i)]));
    return frame;
}

void SendWeightDisplay(const ScaleWeightTable& scales, ControllerLink& link)
{
    const QByteArray frame = WeightDisplayFrame(scales);
    link.SendBytes(static_cast<int>(frame.size()) - 1, frame);
}

void RxDataMsg(ScaleWeightTable& scales, ControllerLink& link, const QString& /*message*/)
{
    SendWeightDisplay(scales, link);
}

}  // namespace granary
