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

// What both device models play alike: the state answer with its error and
// reset bit, the acknowledgement of a reset, the answer to a command and
// the command's progress.
struct CommandedModel
{
    quint8 error = 0;
    bool resetBit = false;
    // The answer to a command: 1 accepted, 0 refused.
    quint8 accept = 1;
    // The command's progress: 0 executing, 1 done.
    quint8 execState = 1;
    quint8 lastCode = 0;
    quint8 lastNumber = 0;
    int acknowledgements = 0;

    // The state request reads (`read`) or acknowledges a reset.
    QByteArray State(bool read, quint8 mode)
    {
        QByteArray data;
        if (read) {
            data.append(static_cast<char>(mode | (resetBit ? 0x80 : 0)));
            data.append(static_cast<char>(error));
        } else {
            ++acknowledgements;
            resetBit = false;
        }
        return data;
    }
    // A command whose code and number stand at `at` of the payload.
    QByteArray Command(const QByteArray& payload, int at)
    {
        if (accept == 1) {
            lastCode = static_cast<quint8>(payload[at]);
            lastNumber = static_cast<quint8>(payload[at + 1]);
        }
        return QByteArray(1, static_cast<char>(accept));
    }
    QByteArray CommandState() const
    {
        QByteArray data;
        data.append(static_cast<char>(execState));
        data.append(static_cast<char>(lastCode));
        data.append(static_cast<char>(lastNumber));
        return data;
    }
};

}  // namespace granary::test
