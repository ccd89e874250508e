#pragma once
// An answer frame of the plant-data server as the tests send it: packet
// number (2 bytes), length of the payload at bytes 3..4, the server's status
// at bytes 6..9, all little-endian, then the payload.
#include <QByteArray>
#include <QtGlobal>

namespace granary::test {

inline QByteArray Answer(quint16 packet, const QByteArray& payload, qint32 status = 0)
{
    QByteArray frame(10, '\0');
    frame[0] = static_cast<char>(packet & 0xFF);
    frame[1] = static_cast<char>(packet >> 8);
    frame[3] = static_cast<char>(payload.size() & 0xFF);
    frame[4] = static_cast<char>(payload.size() >> 8);
    for (int i = 0; i < 4; ++i)
        frame[6 + i] = static_cast<char>((status >> (8 * i)) & 0xFF);
    return frame + payload;
}

}  // namespace granary::test
