/*
 * Appends the XOR and the modulo-256 sum of a frame's bytes, either in place or on a lengthened
 * copy.
 */
#include "link/controller_frame.h"

namespace granary {

bool AppendChecksums(int last, QByteArray& bytes)
{
    if (last < 0 || qsizetype(last) + 2 >= bytes.size())
        return false;
    quint8 x = 0;
    quint8 sum = 0;
    for (int i = 0; i <= last; ++i) {
        const quint8 b = static_cast<quint8>(bytes[i]);
        x ^= b;
        sum = static_cast<quint8>(sum + b);
    }
    bytes[last + 1] = static_cast<char>(x);
    bytes[last + 2] = static_cast<char>(sum);
    return true;
}

QByteArray WithChecksums(QByteArrayView frame)
{
    QByteArray bytes = frame.toByteArray();
    if (bytes.isEmpty())
        return bytes;
    // The two extra bytes must exist first, because AppendChecksums writes nothing to an array
    // that ends before last + 2.
    bytes.resize(bytes.size() + FrameCheckSize);
    AppendChecksums(static_cast<int>(frame.size() - 1), bytes);
    return bytes;
}

}  // namespace granary
