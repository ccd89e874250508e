// Acceptance of hex ASCII frames on arbitrary text. Every accepted frame is
// rebuilt from its decoded address, function and data: the rebuilt text must
// carry the same CRC and decode to the same bytes.
#include "link/hex_ascii_frame.h"

#include <cstdlib>

using namespace granary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HexCrc8FrameReceiver rx;
    const QList<QByteArray> frames
        = rx.Feed(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const QByteArray& bytes : frames) {
        if (bytes.size() < 1 || bytes.size() > HexCrc8FrameReceiver::MaxDigits / 2)
            std::abort();
        // A lone CRC byte has no address or function to rebuild from.
        if (bytes.size() < 3)
            continue;
        const int count = static_cast<int>(bytes.size()) - 3;
        const QByteArray text = BuildAsciiFrame(static_cast<quint8>(bytes[0]), static_cast<quint8>(bytes[1]), count,
            QByteArrayView(bytes).sliced(2, count));
        HexCrc8FrameReceiver again;
        if (again.Feed(text) != QList<QByteArray> { bytes })
            std::abort();
    }
    return 0;
}
