/*
 * Maps a controller, slot and channel to a Modbus register and queues a write to it, passing on
 * false when no register fits.
 */
#include "fieldbus/modbus_tcp_requests.h"

#include "fieldbus/modbus_request.h"
#include "model/controller_record.h"

namespace granary {

int ModbusTcpRegister(const ControllerTable& controllers, int controller, int slot, int channel)
{
    if (controller == 0 || slot == 0 || channel == 0)
        return -1;
    const ControllerRecord* record = controllers.Controller(controller);
    if (record == nullptr || record->Protocol != ProtocolModbusTcp || slot < 1 || slot > SlotTableSize || channel < 1)
        return -1;
    // Channel 3 of a slot with Base 100 is register 102.
    const int reg = record->Slots[static_cast<size_t>(slot - 1)].Base + channel - 1;
    return reg >= 0 && reg <= 0xFFFF ? reg : -1;
}

bool QueueModbusTcpRegisterWrite(
    const ControllerTable& controllers, ModbusTcpRequests& queue, int controller, int slot, int channel, int value)
{
    const int reg = ModbusTcpRegister(controllers, controller, slot, channel);
    if (reg < 0)
        return false;
    // The queue names controllers from 0, the callers from 1.
    return QueueModbusTcp(queue, controller - 1, ModbusWriteRegister(ModbusTcpUnit, reg, value));
}

}  // namespace granary
