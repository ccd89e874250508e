#pragma once
// What the field-bus links report and take between their timer ticks besides
// the register images: the answer counters of the Modbus RTU and DCON
// devices and the single pending gate request of the Modbus ASCII master.
#include <QtGlobal>
#include <array>

namespace granary {

inline constexpr int FieldBusDevices = 52;  // device addresses 1..52

// The Modbus ASCII master sends at most one gate request pair: with State 3
// its timer sends Req1 (then State 4), with State 4 Req2 (then State 0).
struct ModbusAscGateRequest
{
    qint16 State = 0;
    quint8 Addr = 0;
    quint8 Func = 0;
    quint8 Data = 0;  // data bytes of a request
    std::array<quint8, 4> Req1 {};
    std::array<quint8, 4> Req2 {};
};

struct FieldBusState
{
    // Answers received per device address - 1 (Modbus RTU or DCON); the
    // counter only tells that a new answer came, its value wraps.
    std::array<qint16, FieldBusDevices> BusReplyCount {};
    ModbusAscGateRequest MbAscGate;
};

}  // namespace granary
