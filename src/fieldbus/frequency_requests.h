#pragma once
// The frequency inverters driven through a Modbus TCP PLC: an inverter's
// setpoint goes into one PLC register, and the read-back registers of
// inverters 1..n follow one another in the PLC, so one read of n registers
// from inverter 1's register fetches them all. DATA/frequency.ini names the
// registers; a section whose keys are missing or not numbers 1..255 leaves
// the request undone with one log line.
#include <QString>

namespace granary {

struct ControllerTable;
struct ModbusTcpRequests;

// Queues a read of `count` holding registers (function 3) from the register
// of (controller, card, channel), all 1-based. Nothing is queued for a zero
// address, a controller that is not on Modbus TCP, a register outside
// 0..65535 or a count that does not fit the request's quantity byte (1..255);
// the return then says why (empty when queued).
QString QueueFrequencyRead(
    const ControllerTable& controllers, ModbusTcpRequests& queue, int controller, int card, int channel, int count);

// Reads the read-back address of `inverter` (keys ContolVELT, CardPlcVELT and
// ChanPlcVELT of its section in DATA/frequency.ini) and queues the read.
// Nothing without frequency.ini (silently) or with a value that is not a
// number 1..255; the return is the reason a request was refused, empty
// otherwise. The caller logs a reason once, as it comes every read-back tick.
QString RequestFrequency(const QString& programFolder, const ControllerTable& controllers, ModbusTcpRequests& queue,
    int inverter, int count);

// Writes `value` into the setpoint register of `inverter` (keys ContolPlc,
// CardPlc and ChanPlc of its section): the same register write as a gate's
// time (QueueModbusTcpRegisterWrite). Nothing without frequency.ini; a bad
// key or value is logged. True when queued.
bool SendFrequencySetpoint(const QString& programFolder, const ControllerTable& controllers, ModbusTcpRequests& queue,
    int inverter, int value);

}  // namespace granary
