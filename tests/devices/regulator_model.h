#pragma once
// A grain-stream regulator behind the plant-data server, as the loopback
// server plays it: it reads each request frame (14-byte header, payload) and
// answers it by command code from its own state, set and current stream,
// grain amount and command progress.
#include "device_answer.h"

#include <QByteArray>
#include <QtGlobal>
#include <vector>

namespace granary::test {

struct RequestFrame
{
    quint16 packet = 0;
    quint8 address = 0;
    quint16 command = 0;
    quint8 timeout = 0;
    QByteArray payload;

    // "command [payload bytes]" as the tests compare them.
    QByteArray Text() const
    {
        QByteArray t = QByteArray::number(command) + " [";
        for (qsizetype k = 0; k < payload.size(); ++k) {
            if (k > 0)
                t += ", ";
            t += QByteArray::number(static_cast<quint8>(payload[k]));
        }
        return t + "]";
    }
};

// Splits the bytes the server received into request frames; a frame not yet
// complete stays in `bytes`.
inline std::vector<RequestFrame> TakeFrames(QByteArray& bytes)
{
    std::vector<RequestFrame> frames;
    while (bytes.size() >= 14) {
        const int length = static_cast<quint8>(bytes[3]) | static_cast<quint8>(bytes[4]) << 8;
        if (bytes.size() < 14 + length)
            break;
        RequestFrame f;
        f.packet = static_cast<quint16>(static_cast<quint8>(bytes[0]) | static_cast<quint8>(bytes[1]) << 8);
        f.address = static_cast<quint8>(bytes[6]);
        f.command = static_cast<quint16>(static_cast<quint8>(bytes[7]) | static_cast<quint8>(bytes[8]) << 8);
        f.timeout = static_cast<quint8>(bytes[10]);
        f.payload = bytes.mid(14, length);
        frames.push_back(f);
        bytes.remove(0, 14 + length);
    }
    return frames;
}

inline QByteArray Le32(qint32 v)
{
    QByteArray out;
    for (int k = 0; k < 4; ++k)
        out.append(static_cast<char>((static_cast<quint32>(v) >> (8 * k)) & 0xFF));
    return out;
}

struct RegulatorModel : CommandedModel
{
    quint8 state = 2;  // 1 init, 2 automatic, 3 manual, 4 closing, 5 stopped
    quint16 setStream = 0;
    qint32 current = 0;
    qint32 amount = 0;

    // The answer frame to `f`.
    QByteArray Reply(const RequestFrame& f)
    {
        const QByteArray& p = f.payload;
        QByteArray data;
        switch (f.command) {
        case 3:
            data = State(p.isEmpty() || p[0] == 0, state);
            break;
        case 11:
            if ((p.isEmpty() || p[0] == 0)) {
                data.append(static_cast<char>(setStream & 0xFF));
                data.append(static_cast<char>(setStream >> 8));
            } else {
                setStream = static_cast<quint16>(static_cast<quint8>(p[2]) | static_cast<quint8>(p[3]) << 8);
            }
            break;
        case 1:
            data = Le32(current);
            break;
        case 4:
            if ((p.isEmpty() || p[0] == 0))
                data = Le32(amount);
            else
                amount = 0;
            break;
        case 31:
            data = Command(p, 1);  // after the channel
            break;
        case 33:
            data = CommandState();
            break;
        default:
            break;
        }
        return Answer(f.packet, data);
    }
};

}  // namespace granary::test
