#pragma once
// The priority queue of the Modbus TCP master ("ModbusTcpRequests"): texts of
// decimal byte values separated by "," as the request core frames them
// (fieldbus/modbus_request.h). The master's timer sends the first one as bytes
// on the socket of the controller whose 0-based index is the first value,
// before its poll requests.
#include <QStringList>

namespace granary {

struct ControllerTable;

struct ModbusTcpRequests
{
    QStringList Items;
};

// Every request of the station to a Modbus TCP controller addresses unit 1.
inline constexpr int ModbusTcpUnit = 1;

// Register of channel `channel` of slot `slot` of controller `controller` (all
// 1-based): the slot's Base + channel - 1. -1 for a zero or out-of-table
// address, a controller that is not on Modbus TCP, or a register beyond 16 bits.
int ModbusTcpRegister(const ControllerTable& controllers, int controller, int slot, int channel);

// Write of one register (function 6) to that register; false when nothing was
// queued (no such register, a value outside 0..65535).
bool QueueModbusTcpRegisterWrite(
    const ControllerTable& controllers, ModbusTcpRequests& queue, int controller, int slot, int channel, int value);

}  // namespace granary
