/*
 * Computes the table-driven CRC-8 and CRC-16, with one clamp keeping the loops inside the data,
 * and finds the position of a lone mask bit.
 */
#include "link/checksums.h"

#include <algorithm>

namespace granary {

namespace {

// How many bytes of `data` a count or last index may cover.
qsizetype Covered(QByteArrayView data, qsizetype wanted)
{
    return std::clamp<qsizetype>(wanted, 0, data.size());
}

}  // namespace

quint8 Crc8(QByteArrayView data, int count)
{
    quint8 crc = 0;
    const qsizetype n = Covered(data, std::min(count, 255));
    for (qsizetype i = 0; i < n; ++i)
        crc = Crc8Step(static_cast<quint8>(data[i]), crc);
    return crc;
}

quint8 ComputeCrc8(int lastIndex, QByteArrayView data)
{
    quint8 crc = 0;
    // Widening before the + 1 keeps INT_MAX from overflowing; a last index of -1 covers nothing.
    const qsizetype n = Covered(data, qsizetype(lastIndex) + 1);
    for (qsizetype i = 0; i < n; ++i)
        crc = Crc8Step(static_cast<quint8>(data[i]), crc);
    return crc;
}

void ModbusCrc16(int lastIndex, QByteArrayView data, quint8& high, quint8& low)
{
    quint8 h = 0xFF;
    quint8 l = 0xFF;
    const qsizetype n = Covered(data, qsizetype(lastIndex) + 1);
    for (qsizetype k = 0; k < n; ++k) {
        const quint8 i = static_cast<quint8>(static_cast<quint8>(data[k]) ^ l);
        // The low byte is replaced first because it needs the old high byte, which the next line
        // overwrites.
        l = static_cast<quint8>(h ^ ModbusCrcLowTable[i]);
        h = ModbusCrcHighTable[i];
    }
    high = h;
    low = l;
}

qint16 BitIndex(qint16 value)
{
    const quint16 bits = static_cast<quint16>(value);
    // Zero would never shift to 1, and a mask such as 6 would give its top bit, 2, so both leave
    // here.
    if (bits == 0 || (bits & (bits - 1)) != 0)
        return 0;
    qint16 k = 0;
    while ((bits >> k) != 1)
        ++k;
    return k;
}

}  // namespace granary
