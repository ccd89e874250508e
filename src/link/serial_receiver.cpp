/*
 * Cuts a serial byte stream into checked frames with a state machine that survives between calls,
 * so a frame may arrive in pieces. Recieve resets the silence counter and passes the port's bytes
 * through Feed to Step. Take stores header and data bytes while updating both check values, and a
 * complete frame joins the queue before RxD is raised. TimerExec must be called regularly for the
 * silence limit to work.
 */
#include "link/serial_receiver.h"

#include "link/controller_frame.h"

namespace granary {

QByteArray Crs232Rx::Item(int index) const
{
    if (index < 1 || index > Count())
        return {};
    return frames_[index - 1];
}

bool Crs232Rx::Clear()
{
    const bool had = !frames_.isEmpty();
    frames_.clear();
    return had;
}

bool Crs232Rx::Add(const QByteArray& frame)
{
    frames_.append(frame);
    return true;
}

bool Crs232Rx::Remove(int index)
{
    if (index < 1 || index > Count())
        return false;
    frames_.removeAt(index - 1);
    return true;
}

void Crs232Rx::Recieve(ByteLink& port)
{
    idle_ = 0;
    Feed(port.ReadAll());
}

void Crs232Rx::Feed(QByteArrayView bytes)
{
    for (char c : bytes)
        Step(static_cast<quint8>(c));
}

void Crs232Rx::TimerExec(int timerIntervalMs)
{
    idle_ = qMin<qint64>(qint64(idle_) + timerIntervalMs, 0x7FFFFFFF);
    // The limit must be exceeded, not just reached: with a time-out of 100 and ticks of 50, the
    // third silent tick abandons the frame.
    if (idle_ > timeOut_) {
        idle_ = 0;
        state_ = WaitS;
    }
}

void Crs232Rx::Take(int index, quint8 b)
{
    buffer_[static_cast<std::size_t>(index)] = b;
    xor_ ^= b;
    sum_ = static_cast<quint8>(sum_ + b);
}

void Crs232Rx::Step(quint8 b)
{
    switch (state_) {
    case WaitS:
        state_ = b == 's' ? WaitT : WaitS;
        return;
    case WaitT:
        state_ = b == 't' ? WaitR : WaitS;
        return;
    case WaitR:
        if (b == 'r') {
            // Counts preambles seen, including those whose frame is rejected later.
            ++numBegCadr_;
            state_ = Addr;
        } else {
            state_ = WaitS;
        }
        return;
    case Addr:
        // Answers come from address 0 or 240..255; a request address means we
        // are reading another station's request or noise.
        if (b == 0 || b >= 240) {
            // Both checks start at the address byte, so "str" is not part of them.
            xor_ = 0;
            sum_ = 0;
            Take(0, b);
            state_ = Length;
        } else {
            state_ = WaitS;
        }
        return;
    case Length:
        if (b <= FrameMaxData) {
            length_ = b;
            Take(1, b);
            state_ = Node;
        } else {
            state_ = WaitS;
        }
        return;
    case Node:
        if ((b >= 1 && b <= 31) || b == ControllerAddress::Broadcast) {
            Take(2, b);
            state_ = Type;
        } else {
            state_ = WaitS;
        }
        return;
    case Type:
        Take(3, b);
        state_ = Command;
        return;
    case Command:
        Take(4, b);
        dataCount_ = 0;
        state_ = Data;
        return;
    case Data:
        // With a length of 0 the first byte here is already the XOR byte.
        if (dataCount_ < length_) {
            Take(FrameHeaderSize + dataCount_, b);
            ++dataCount_;
        } else {
            // The XOR byte is compared but not passed to Take, so it stays out of the sum. For the
            // bytes 00 00 01 04 0E the XOR is 0B and the sum 13, both hexadecimal.
            state_ = b == xor_ ? Sum : WaitS;
        }
        return;
    case Sum:
        // The state is reset before RxD runs, so the machine is ready for the next preamble
        // whatever the handler does.
        state_ = WaitS;
        if (b == sum_) {
            frames_.append(QByteArray(reinterpret_cast<const char*>(buffer_.data()), FrameHeaderSize + length_));
            if (RxD)
                RxD();
        }
        return;
    default:
        // A state set from outside that the machine does not know: resynchronise.
        state_ = WaitS;
        return;
    }
}

}  // namespace granary
