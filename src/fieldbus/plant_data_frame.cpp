/*
 * Builds a device frame as a 14-byte header, low byte first in its 16-bit fields, followed by the
 * optional payload. An empty array means refusal, since a built frame has at least 14 bytes.
 */
#include "fieldbus/plant_data_frame.h"

#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcPlantDataFrame, "granary.devices")

constexpr qint64 WordLimit = 0xFFFF;

}  // namespace

QByteArray BuildDeviceFrame(qint32 packetNo, quint8 b, quint8 address, qint64 command, quint8 timeout, bool hasPayload,
    const QByteArray& payload)
{
    // A cut code or length would reach another command or misframe the stream.
    if (command < 0 || command > WordLimit) {
        qCWarning(lcPlantDataFrame) << "No frame: command code" << command << "does not fit 16 bits";
        return {};
    }
    if (hasPayload && payload.size() > WordLimit) {
        qCWarning(lcPlantDataFrame) << "No frame: payload of" << payload.size() << "bytes for command" << command;
        return {};
    }
    // A payload passed with hasPayload false is ignored and the length is 0. For 300 bytes,
    // frame[3] gets 44 and frame[4] gets 1.
    const quint16 length = hasPayload ? static_cast<quint16>(payload.size()) : 0;
    QByteArray frame(14, '\0');
    // Only the low 16 bits of the packet number are sent, so 65536 goes out as 0.
    frame[0] = static_cast<char>(packetNo & 0xFF);
    frame[1] = static_cast<char>((packetNo >> 8) & 0xFF);
    frame[3] = static_cast<char>(length & 0xFF);
    frame[4] = static_cast<char>(length >> 8);
    frame[5] = static_cast<char>(b);
    frame[6] = static_cast<char>(address);
    frame[7] = static_cast<char>(command & 0xFF);
    frame[8] = static_cast<char>(command >> 8);
    frame[9] = 1;
    frame[10] = static_cast<char>(timeout);
    if (hasPayload)
        frame += payload;
    return frame;
}

}  // namespace granary
