#pragma once
// Receiver of the controllers' serial line: synchronises on "str", checks the
// header, the length, the XOR and the sum bytes as they arrive, and queues each
// accepted frame (header and data, without the check bytes). A line silent for
// longer than TimeOut() abandons a half-received frame.
#include "link/byte_link.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <array>
#include <functional>

namespace granary {

class Crs232Rx
{
public:
    enum State : qint16 {
        WaitS = -3,
        WaitT = -2,
        WaitR = -1,
        Addr = 0,
        Length = 1,
        Node = 2,
        Type = 3,
        Command = 4,
        Data = 5,
        Sum = 7,
    };

    // Raised once per accepted frame, from inside Recieve()/Feed(), before the
    // rest of the bytes are examined.
    std::function<void()> RxD;

    QByteArray Item(int index) const;
    bool Clear();
    int Count() const { return static_cast<int>(frames_.size()); }
    bool Add(const QByteArray& frame);
    bool Remove(int index);

    // Takes everything the port has received.
    void Recieve(ByteLink& port);
    // Feeds received bytes to the state machine.
    void Feed(QByteArrayView bytes);
    // Advances the silence time by one tick of the receive timer.
    void TimerExec(int timerIntervalMs);

    void SetTimeOut(qint16 ms) { timeOut_ = ms; }
    qint16 TimeOut() const { return timeOut_; }
    void VectRecieveLet(qint16 state) { state_ = state; }
    qint16 VectRecieve() const { return state_; }
    void SetNumBegCadr(qint32 n) { numBegCadr_ = n; }
    qint32 NumBegCadr() const { return numBegCadr_; }

private:
    void Step(quint8 b);
    void Take(int index, quint8 b);

    QList<QByteArray> frames_;
    qint16 timeOut_ = 0;
    qint32 idle_ = 0;
    qint16 state_ = WaitS;
    qint32 numBegCadr_ = 0;
    // Header and data of the frame being assembled: 5 + 254 bytes at most.
    std::array<quint8, 1025> buffer_ {};
    int dataCount_ = 0;
    int length_ = 0;
    quint8 xor_ = 0;
    quint8 sum_ = 0;
};

}  // namespace granary
