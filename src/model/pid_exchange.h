#pragma once
// What the PID regulator dialog and the controller answers hand each other.
#include <QString>
#include <array>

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
};

}  // namespace granary
