// The TCP framing of the controller protocol on arbitrary bytes, cut into
// pieces at places the input chooses. Every accepted frame must come out of a
// fresh receiver unchanged once re-encoded with its check bytes, and what the
// receiver keeps waiting never grows past one frame's worth.
#include "link/controller_frame.h"
#include "link/tcp_frame_receiver.h"

#include <cstdlib>

using namespace granary;

namespace {

void CheckRoundTrip(const QList<QByteArray>& frames)
{
    for (const QByteArray& frame : frames) {
        TcpFrameReceiver fresh;
        const QList<QByteArray> again = fresh.Feed(WithChecksums(frame));
        if (again.size() != 1 || again.front() != frame)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the piece length, 1..16 bytes.
    const qsizetype piece = (data[0] & 0x0F) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype total = qsizetype(size) - 1;

    TcpFrameReceiver receiver;
    for (qsizetype at = 0; at < total; at += piece) {
        const qsizetype n = std::min(piece, total - at);
        CheckRoundTrip(receiver.Feed(QByteArrayView(bytes + at, n)));
        if (receiver.Buffered() >= FrameHeaderSize + FrameMaxData + FrameCheckSize)
            std::abort();
    }
    CheckRoundTrip(receiver.TimerExec(TcpFrameReceiver::SilenceMs));
    return 0;
}
