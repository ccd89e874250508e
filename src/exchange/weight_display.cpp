/*
 * Parses text records of five scales into a table and packs that table into a binary frame for the
 * weight display. RxDataMsg links the two: it sends the frame built from the values already held,
 * then splits the message and passes the pieces to ParseWeightMsg until one is rejected. All
 * values live in the caller's ScaleWeightTable, which each accepted field changes at once. New
 * values therefore reach the display with the next message or the next direct call of
 * SendWeightDisplay.
 */
#include "exchange/weight_display.h"

#include "link/controller_link.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace granary {

namespace {

constexpr quint8 DisplayNode = 24;
constexpr quint8 ShowWeights = 60;

}  // namespace

// Time stamps and cumulative weights are left as they are.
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
        // NaN is replaced first, since clamp would let it through and its cast to an integer is
        // undefined. floor rounds down: 12345 gives 1234 and -5 gives -1.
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
    // The frame has 5 + 2 * 5 + 5 = 20 bytes, so the first argument is 19, the index of the last
    // byte and not the length.
    link.SendBytes(static_cast<int>(frame.size()) - 1, frame);
}

namespace {

// The last character of a token as a digit, or -1.
int LastDigit(const QString& token)
{
    if (token.isEmpty() || token.back() < QLatin1Char('0') || token.back() > QLatin1Char('9'))
        return -1;
    return token.back().unicode() - '0';
}

// A state digit outside 0..2 reads as "no data".
qint16 StateCode(int digit)
{
    return qint16(digit >= 0 && digit <= 2 ? digit : ScaleWeightTable::NoDataStatus);
}

// The server writes a decimal point; a comma is read the same way.
std::optional<double> WeightNumber(QString text)
{
    // "12,5" reads as 12.5, while "1,234.5" becomes "1.234.5" and is rejected.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

int ParseWeightMsg(ScaleWeightTable& scales, QString& record, const QDateTime& now)
{
    record = record.trimmed();
    // Empty parts are kept, so a doubled space inside a record makes seven tokens and the record
    // is rejected.
    const QStringList tokens = record.split(QLatin1Char(' '));
    if (tokens.size() != 6)
        return -1;
    const int c = LastDigit(tokens[0]);
    if (c < 1 || c > WeightScaleCount)
        return -1;
    const size_t l = size_t(WeightScaleCount - c);

    const QLatin1String timeKey("Time:");
    if (!tokens[1].startsWith(timeKey) || tokens[1].size() <= timeKey.size())
        return -1;
    const QString stamp = tokens[1].mid(timeKey.size()).replace(QLatin1Char('_'), QLatin1Char(' '));
    const QDateTime when = QDateTime::fromString(stamp, QStringLiteral("d.M.yyyy H:m:s"));
    if (!when.isValid())
        return -1;
    scales.ScaleTimes[l] = when;
    // A stamp ahead of `now` gives a negative age and counts as fresh. The result 1 lets RxDataMsg
    // go on to the next scale.
    if (when.msecsTo(now) > WeightRecordMaxAgeMs) {
        scales.ScaleWeights[l] = ScaleWeightTable::NoDataWeight;
        scales.ScaleStatusHigh[l] = ScaleWeightTable::NoDataStatus;
        scales.ScaleStatusLow[l] = ScaleWeightTable::NoDataStatus;
        return 1;
    }

    const QLatin1String weightKey("Ves:");
    if (!tokens[2].startsWith(weightKey) || tokens[2].size() <= weightKey.size())
        return -1;
    const auto weight = WeightNumber(tokens[2].mid(weightKey.size()));
    if (!weight)
        return -1;
    scales.ScaleWeights[l] = *weight;

    const QLatin1String archiveKey("ArhivVes:");
    if (!tokens[3].startsWith(archiveKey))
        return -1;
    const auto archive = WeightNumber(tokens[3].mid(archiveKey.size()));
    if (!archive)
        return -1;
    scales.ScaleArchiveWeights[l] = *archive;
    // Called after the store, so the table already holds the new cumulative weight.
    if (scales.creditGain)
        scales.creditGain(int(l));

    const int gate = LastDigit(tokens[4]);
    if (gate < 0)
        return -1;
    scales.ScaleStatusHigh[l] = StateCode(gate);
    const int bottom = LastDigit(tokens[5]);
    if (bottom < 0)
        return -1;
    scales.ScaleStatusLow[l] = StateCode(bottom);
    return 1;
}

void RxDataMsg(ScaleWeightTable& scales, ControllerLink& link, const QString& message, const QDateTime& now)
{
    // The display first shows what was held before this message.
    SendWeightDisplay(scales, link);
    QStringList parts = message.split(QLatin1Char('|'));
    // The part after the last "|" is no record.
    if (parts.size() < 2)
        return;
    const QLatin1String head("data ");
    // The first word must be exactly "data" and the text at least five characters long, which
    // proves the space that the removal below cuts off with it.
    if (parts[0].split(QLatin1Char(' '))[0] != QLatin1String("data") || parts[0].size() < head.size())
        return;
    parts[0].remove(0, head.size());
    for (qsizetype k = 0; k + 1 < parts.size(); ++k)
        if (ParseWeightMsg(scales, parts[k], now) < 0)
            return;
}

}  // namespace granary
