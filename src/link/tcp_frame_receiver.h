#pragma once
// Framing of the controller protocol on a TCP stream. TCP delivers bytes, not
// messages: an answer may arrive in pieces, and several answers may arrive in
// one read. Frames follow each other without a preamble, so the receiver
// keeps what it has, takes the frame length from the length byte and accepts
// a frame only when its XOR and sum bytes match. After a bad frame it moves on
// by one byte and looks for the next frame that checks.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace granary {

class TcpFrameReceiver
{
public:
    // As on the serial line: a stream silent this long leaves no frame half
    // received. What waits then is resolved as it stands.
    static constexpr int SilenceMs = 2000;

    // Header and data (no check bytes) of every frame the bytes complete, oldest first.
    QList<QByteArray> Feed(QByteArrayView bytes);
    // Counts one tick of silence; after SilenceMs the buffer is flushed.
    QList<QByteArray> TimerExec(int intervalMs);
    // Takes the complete frames that still check from what waits and drops the
    // rest. A bad frame may have claimed more bytes than it has (its length
    // byte is wrong); good frames behind it come out here.
    QList<QByteArray> Flush();
    void Reset();

    // Never more than one frame's worth after Feed: a longer run either
    // completes a frame or is skipped.
    qsizetype Buffered() const { return buffer_.size(); }
    // Bytes skipped because they did not start a frame that checks.
    qint64 SkippedBytes() const { return skipped_; }

private:
    QList<QByteArray> Scan(bool paused);

    QByteArray buffer_;
    qint64 skipped_ = 0;
    qint64 silentMs_ = 0;
};

}  // namespace granary
