/*
 * Converts between bytes and numbers with shifts, so results do not depend on the machine's byte
 * order, and returns unsigned values as double.
 */
#include "link/data_transf.h"

namespace granary {

std::array<quint8, 4> CDataTransf::LongToByte(qint16 value)
{
    // Going through qint32 repeats the sign bit: -2 becomes 0xFFFFFFFE, where a quint16 step would
    // give 0x0000FFFE.
    const quint32 v = static_cast<quint32>(static_cast<qint32>(value));
    return { static_cast<quint8>(v), static_cast<quint8>(v >> 8), static_cast<quint8>(v >> 16),
        static_cast<quint8>(v >> 24) };
}

double CDataTransf::uLongToDouble(quint8 b0, quint8 b1, quint8 b2, quint8 b3)
{
    return static_cast<double>(quint32(b0) | quint32(b1) << 8 | quint32(b2) << 16 | quint32(b3) << 24);
}

double CDataTransf::dblLongToDouble(quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4)
{
    // The fifth byte counts units of 2^32; 40 bits fit a double exactly.
    return uLongToDouble(b0, b1, b2, b3) + static_cast<double>(b4) * 4294967296.0;
}

double CDataTransf::LongToULong(qint32 value)
{
    return static_cast<double>(static_cast<quint32>(value));
}

quint8 CDataTransf::Transform_MSB_LSB(quint8 b)
{
    quint8 r = 0;
    for (int k = 0; k < 8; ++k) {
        if (b & (1U << k))
            r = static_cast<quint8>(r | (0x80U >> k));
    }
    return r;
}

}  // namespace granary
