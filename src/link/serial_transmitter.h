#pragma once
// Transmit queue of the controllers' serial line. The controllers share one
// line, so the station paces it: one frame per tick of the transmit timer, and
// only into an empty output buffer, each frame preceded by "str".
#include "link/byte_link.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace granary {

class Clock;

class Crs232Tx
{
public:
    // Frames kept while the line is not drained (no port, demonstration); older
    // ones are dropped beyond this, with one log line per run of drops.
    static constexpr int MaxItems = 1000;

    // The frame at 1-based `index`, or an empty array outside 1..Count().
    QByteArray Item(int index) const;
    // Removes every frame; true when there was at least one.
    bool Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    bool Add(const QByteArray& frame);
    bool Remove(int index);

    // One transmit step: the oldest frame goes out, with its preamble, when
    // the port's output buffer is empty. It leaves the queue before it is
    // written, so a failed write is never repeated.
    void TimerExec(ByteLink& port);
    // The alternative step paced by TimeOut() instead of the output buffer.
    void TimerExec1(int timerIntervalMs, ByteLink& port);

    void SetTimeOut(qint16 ms) { timeOut_ = ms; }
    qint16 TimeOut() const { return timeOut_; }

    // Output-write frames are logged to `filePath`, stamped by `clock`, when
    // both are given.
    void SetOutLog(const QString& filePath, const Clock* clock);
    static QByteArray FormatOutLogLine(const QByteArray& frame, const QDateTime& when);

private:
    void SendFirst(ByteLink& port, bool log);
    void AppendOutLog(const QByteArray& frame) const;

    QList<QByteArray> items_;
    qint16 timeOut_ = 0;
    qint16 countdown_ = 0;
    bool dropping_ = false;
    QString outLogPath_;
    const Clock* clock_ = nullptr;
};

}  // namespace granary
