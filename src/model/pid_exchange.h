#pragma once
// What the PID regulator dialog and the controller answers hand each other.
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

namespace granary {

struct PidDialogExchange
{
    // Byte 6 of the last parameter read request, which the controller echoes.
    quint8 PidReadRegulator = 0;
    // Parameter 1..11 being read.
    quint8 PidReadParam = 0;
    // The dialog's periodic read timer TimerReq.
    bool TimerReqEnabled = false;
    // txtParam(p - 1) shows parameter p.
    std::array<QString, 11> txtParam {};
    // The regulator's controller the dialog talks to: only its answers count.
    quint8 PidController = 0;
    // Told after an answer changed the fields above; the dialog starts its
    // fetch timer and repaints from it.
    std::function<void()> OnAnswer;
};

}  // namespace granary
