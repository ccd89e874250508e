/*
 * Reply picks a branch by the frame's command code, then either encodes a field of the model or
 * decodes the payload into it, and wraps the bytes through Answer under the request's own packet
 * number. A test sets the fields before a pass to decide what the device reports and reads them
 * afterwards to see what reached it.
 */
#pragma once
// A grain humidifier behind the plant-data server, as the loopback server
// plays it: it answers each request frame by command code from its own
// mode, error, measured values, setpoints, amounts and command progress.
// Numbers travel little-endian: reals as IEEE singles, streams as words.
#include "device_answer.h"
#include "regulator_model.h"

#include <QByteArray>
#include <QtGlobal>
#include <bit>

namespace granary::test {

inline QByteArray Real32(float v)
{
    return Le32(static_cast<qint32>(std::bit_cast<quint32>(v)));
}

// Keeps the low 16 bits, low byte first: 1200 = 0x04B0 gives the bytes 176, 4.
inline QByteArray Word16(int v)
{
    QByteArray out;
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
    return out;
}

// Needs four bytes from at onwards. The quint8 cast keeps bytes above 127 from spreading their
// sign: 0, 0, 104, 65 gives 0x41680000, which is 14.5.
inline float RealOf(const QByteArray& bytes, int at)
{
    quint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<quint32>(static_cast<quint8>(bytes[at + k])) << (8 * k);
    return std::bit_cast<float>(v);
}

struct HumidifierModel : CommandedModel
{
    quint8 mode = 2;  // 1 init, 2..6 regulation 1..5, 7 stopping, 8 manual
    float inHumidity = 0;
    float givenInHumidity = 0;
    float givenHumidity = 0;
    float adjusting = 0;
    int grainStream = 0;
    int grainSetpoint = 0;
    int calcWater = 0;
    int givenWater = 0;
    int water = 0;
    qint32 grainAmount = 0;
    qint32 waterAmount = 0;

    QByteArray Reply(const RequestFrame& f)
    {
        const QByteArray& p = f.payload;
        // An empty payload or a leading 0 is a read; any other first byte is a write, so the
        // adjusting value's 5 counts as well as the usual 1.
        const bool read = p.isEmpty() || p[0] == 0;
        QByteArray data;
        switch (f.command) {
        case 1: data = Real32(inHumidity); break;
        case 2: data = Word16(grainStream); break;
        case 3: data = Word16(water); break;
        case 6: data = Word16(calcWater); break;
        case 4:
            if (read)
                data = Real32(givenHumidity);
            else
                givenHumidity = RealOf(p, 1);
            break;
        case 7:
            if (read)
                data = Real32(adjusting);
            else
                adjusting = RealOf(p, 1);
            break;
        case 12:
            if (read)
                data = Real32(givenInHumidity);
            else
                givenInHumidity = RealOf(p, 1);
            break;
        case 9:
            if (read)
                data = Word16(givenWater);
            else
                givenWater = static_cast<quint8>(p[1]) | static_cast<quint8>(p[2]) << 8;
            break;
        case 8:
            // The setpoint write is acknowledged without a payload.
            grainSetpoint = static_cast<quint8>(p[1]) | static_cast<quint8>(p[2]) << 8;
            break;
        // A write clears the amount whatever its payload holds.
        case 5:
            if (read)
                data = Le32(grainAmount);
            else
                grainAmount = 0;
            break;
        case 11:
            if (read)
                data = Le32(waterAmount);
            else
                waterAmount = 0;
            break;
        case 10:
            data = State(read, mode);
            break;
        case 31:
            data = Command(p, 0);
            break;
        case 33:
            data = CommandState();
            break;
        // Any other command is answered with empty data, under its packet number.
        default:
            break;
        }
        return Answer(f.packet, data);
    }
};

}  // namespace granary::test
