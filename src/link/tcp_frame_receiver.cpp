/*
 * Cuts a byte stream into checked frames. New bytes and the silence timeout both lead to Scan,
 * which consumes the buffer from the front; they differ in whether an incomplete frame may go on
 * waiting.
 */
#include "link/tcp_frame_receiver.h"

#include "link/controller_frame.h"

namespace granary {

namespace {

// Whether the frame of `size` header and data bytes at `p` is followed by its
// check bytes.
bool ChecksMatch(const char* p, qsizetype size)
{
    // The XOR byte comes first, then the sum modulo 256: bytes 1 and 3 give 2 and 4. The caller
    // must have made sure that two bytes follow `size`.
    quint8 x = 0;
    quint8 sum = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<quint8>(p[i]);
        x ^= b;
        sum = static_cast<quint8>(sum + b);
    }
    return static_cast<quint8>(p[size]) == x && static_cast<quint8>(p[size + 1]) == sum;
}

}  // namespace

QList<QByteArray> TcpFrameReceiver::Feed(QByteArrayView bytes)
{
    silentMs_ = 0;
    buffer_.append(bytes.data(), bytes.size());
    return Scan(false);
}

QList<QByteArray> TcpFrameReceiver::TimerExec(int intervalMs)
{
    if (buffer_.isEmpty()) {
        silentMs_ = 0;
        return {};
    }
    silentMs_ += intervalMs;
    // The limit itself still waits: with 100 ms ticks the flush comes on the 21st, at 2100.
    if (silentMs_ <= SilenceMs)
        return {};
    return Flush();
}

QList<QByteArray> TcpFrameReceiver::Flush()
{
    silentMs_ = 0;
    QList<QByteArray> frames = Scan(true);
    // Scan has already counted what it stepped over; this adds the tail too short to hold a frame.
    skipped_ += buffer_.size();
    buffer_.clear();
    return frames;
}

void TcpFrameReceiver::Reset()
{
    // Bytes dropped here are not added to the skipped count.
    buffer_.clear();
    silentMs_ = 0;
}

QList<QByteArray> TcpFrameReceiver::Scan(bool paused)
{
    QList<QByteArray> frames;
    qsizetype pos = 0;
    while (buffer_.size() - pos >= FrameHeaderSize + FrameCheckSize) {
        // Without the unsigned cast a length byte of 128 or more could turn negative and pass the
        // upper limit check.
        const int length = static_cast<quint8>(buffer_[pos + 1]);
        const qsizetype size = FrameHeaderSize + length;
        if (length <= FrameMaxData && buffer_.size() - pos < size + FrameCheckSize && !paused)
            break;  // the rest of this frame has not arrived yet
        if (length <= FrameMaxData && buffer_.size() - pos >= size + FrameCheckSize
            && ChecksMatch(buffer_.constData() + pos, size)) {
            frames.append(buffer_.mid(pos, size));
            pos += size + FrameCheckSize;
        } else {
            // One byte only, because a good frame may start inside the rejected bytes.
            ++pos;
            ++skipped_;
        }
    }
    buffer_.remove(0, pos);
    return frames;
}

}  // namespace granary
