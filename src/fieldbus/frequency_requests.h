#pragma once
// The read-back of the frequency inverters' registers over Modbus TCP. The
// read-back registers of inverters 1..n follow one another in the PLC, so one
// read of n registers from inverter 1's register fetches them all.
#include <QString>

namespace granary {

struct ControllerTable;
struct ModbusTcpRequests;

// Queues a read of `count` holding registers (function 3) from the register
// of (controller, card, channel), all 1-based. Nothing is queued for a zero
// address, a controller that is not on Modbus TCP, a register outside
// 0..65535 or a count that does not fit the request's quantity byte (1..255).
void QueueFrequencyRead(
    const ControllerTable& controllers, ModbusTcpRequests& queue, int controller, int card, int channel, int count);

// Reads the read-back address of `inverter` (keys ContolVELT, CardPlcVELT and
// ChanPlcVELT of its section in DATA/frequency.ini) and queues the read.
// Nothing without frequency.ini or with a value that is not a number 1..255.
void RequestFrequency(const QString& programFolder, const ControllerTable& controllers, ModbusTcpRequests& queue,
    int inverter, int count);

}  // namespace granary
