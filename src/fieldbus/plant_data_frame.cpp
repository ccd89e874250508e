#include "fieldbus/plant_data_frame.h"

namespace granary {

QByteArray BuildDeviceFrame(qint32 packetNo, quint8 b, quint8 address, quint16 command, quint8 timeout,
    bool hasPayload, const QByteArray& payload)
{
    const quint16 length = hasPayload ? static_cast<quint16>(payload.size()) : 0;
    QByteArray frame(14, '\0');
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
