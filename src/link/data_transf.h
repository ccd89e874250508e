#pragma once
// Byte-level numbers of controllers and field devices: unsigned counters from
// little-endian bytes, signed values widened to unsigned, a value split into
// bytes, and the bit order of boards that number their channels the other way.
#include <QtGlobal>
#include <array>

namespace granary {

class CDataTransf
{
public:
    // The 16-bit value widened with its sign, four bytes low first (-2 gives FE FF FF FF).
    static std::array<quint8, 4> LongToByte(qint16 value);
    // Unsigned 32-bit value of four bytes, low first.
    static double uLongToDouble(quint8 b0, quint8 b1, quint8 b2, quint8 b3);
    // Unsigned 40-bit value of five bytes, low first.
    static double dblLongToDouble(quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4);
    // The same 32 bits read as unsigned.
    static double LongToULong(qint32 value);
    // Bit 7 to bit 0, bit 6 to bit 1, and so on.
    static quint8 Transform_MSB_LSB(quint8 b);
};

}  // namespace granary
