/*
 * Passes a controller frame to the interpreter chosen by its type byte, after resetting the
 * receive watchdog and turning the network label green.
 */
#include "link/frame_dispatcher.h"

#include "link/controller_frame.h"
#include "link/network_answers.h"
#include "link/serial_receiver.h"
#include "link/status_answers.h"

namespace granary {

void DispatchFrame(const QByteArray& frame, AnswerTargets& t)
{
    if (frame.size() < FrameHeaderSize)
        return;
    t.rxWatchdog = 0;
    t.indicators.lblNetBackColor = VbGreen;
    switch (static_cast<FrameType>(static_cast<quint8>(frame[3]))) {
    // RxGroupFrame stores the node states and the summary that RxGroupLevels then turns into
    // colours, so the order matters.
    case FrameType::NetStatus:
        RxGroupFrame(frame, t);
        RxGroupLevels(frame, t);
        return;
    case FrameType::Sensor:
        RxSensorAck(frame, t);
        return;
    case FrameType::Io:
        RxStatusFrame(frame, t);
        return;
    case FrameType::Net:
        RxBlockFrame(frame, t);
        return;
    case FrameType::Ext:
        RxFilterFrame(frame, t);
        return;
    case FrameType::Regulator:
        RxParamFrame(frame, t);
        return;
    case FrameType::Ack:
        RxSensorWriteAck(frame, t);
        return;
    default:
        return;
    }
}

void ProcessRxFrame(Crs232Rx& rx, AnswerTargets& t)
{
    if (rx.Count() == 0)
        return;
    // Copied out and removed before dispatch, so the receiver no longer holds the frame while an
    // interpreter runs.
    const QByteArray frame = rx.Item(1);
    rx.Remove(1);
    DispatchFrame(frame, t);
}

}  // namespace granary
