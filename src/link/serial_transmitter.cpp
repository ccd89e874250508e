/*
 * Holds outgoing frames in order and sends them one at a time over a shared line. Add appends to a
 * bounded queue, and a timer calls TimerExec or TimerExec1, which both hand the oldest frame to
 * SendFirst. Only the TimerExec path asks for the output log, which also needs SetOutLog to have
 * supplied a path and a clock.
 */
#include "link/serial_transmitter.h"

#include "link/controller_frame.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/cp1251.h"

#include <QFile>
#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcSerialTx, "granary.link.tx")

QByteArray Crs232Tx::Item(int index) const
{
    if (index < 1 || index > Count())
        return {};
    return items_[index - 1];
}

bool Crs232Tx::Clear()
{
    const bool had = !items_.isEmpty();
    items_.clear();
    return had;
}

bool Crs232Tx::Add(const QByteArray& frame)
{
    // At 1000 frames each further Add drops one, but only the first drop is logged. The warning is
    // armed again once an Add finds fewer than 500 frames, so a queue hovering near the limit does
    // not flood the log.
    if (items_.size() >= MaxItems) {
        if (!dropping_)
            qCWarning(lcSerialTx) << "controller line not drained, dropping the oldest queued frames";
        dropping_ = true;
        items_.removeFirst();
    } else if (items_.size() < MaxItems / 2) {
        dropping_ = false;
    }
    items_.append(frame);
    return true;
}

bool Crs232Tx::Remove(int index)
{
    if (index < 1 || index > Count())
        return false;
    items_.removeAt(index - 1);
    return true;
}

void Crs232Tx::TimerExec(ByteLink& port)
{
    if (items_.isEmpty() || port.BytesToWrite() != 0)
        return;
    SendFirst(port, true);
}

void Crs232Tx::TimerExec1(int timerIntervalMs, ByteLink& port)
{
    if (items_.isEmpty())
        return;
    if (port.BytesToWrite() != 0) {
        countdown_ = 0;
        SendFirst(port, false);
        return;
    }
    // The first tick with an empty output buffer only loads the countdown. With a time-out of 100
    // and ticks of 40 it then runs 60, 20, -20, and the frame leaves on the fourth tick.
    if (countdown_ == 0) {
        countdown_ = timeOut_;
        return;
    }
    countdown_ = static_cast<qint16>(qBound(-32768, countdown_ - timerIntervalMs, 32767));
    if (countdown_ < 1) {
        countdown_ = 0;
        SendFirst(port, false);
    }
}

void Crs232Tx::SendFirst(ByteLink& port, bool log)
{
    // The callers have checked that the queue is not empty. The frame is copied because its queue
    // entry is removed before the write.
    const QByteArray frame = items_.first();
    if (log && clock_ && !outLogPath_.isEmpty() && frame.size() > 4 && static_cast<quint8>(frame[3]) == quint8(FrameType::Io)
        && static_cast<quint8>(frame[4]) == IoCommand::OutputWrite)
        AppendOutLog(frame);
    QByteArray wire(FramePreamble, FramePreambleSize);
    wire.append(frame);
    items_.removeFirst();
    if (!port.Write(wire))
        qCWarning(lcSerialTx) << "write to the controller line failed, frame dropped";
}

// The clock is kept as a plain pointer and not owned, so it must outlive its use here.
void Crs232Tx::SetOutLog(const QString& filePath, const Clock* clock)
{
    outLogPath_ = filePath;
    clock_ = clock;
}

QByteArray Crs232Tx::FormatOutLogLine(const QByteArray& frame, const QDateTime& when)
{
    QByteArray line;
    // The bytes 00 0A FF become "00 0A FF ", without the preamble.
    for (char b : frame) {
        line.append(QByteArray::number(static_cast<quint8>(b), 16).rightJustified(2, '0').toUpper());
        line.append(' ');
    }
    line.append("       ");
    line.append(ToCp1251(when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    line.append("\r\n");
    return line;
}

void Crs232Tx::AppendOutLog(const QByteArray& frame) const
{
    AppendToFile(outLogPath_, FormatOutLogLine(frame, clock_->Now()));
}

}  // namespace granary
