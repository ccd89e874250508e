/*
 * Turns an on/off command for one channel row into a queued coil write.
 */
#include "fieldbus/modbus_coil_channel.h"

#include "fieldbus/modbus_request.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "link/checksums.h"
#include "model/equip_record.h"

namespace granary {

void MotorCOIL_ON_OFF_Chann(ModbusRtuRequests& queue, const EquipRecord& equip, int row, quint8& command)
{
    // Done before the row check, so the caller's command becomes 255 even when nothing is queued.
    if (command != 0)
        command = 255;
    if (row < 0 || row >= static_cast<int>(equip.Chan.size()))
        return;
    const ChanRecord& chan = equip.Chan[static_cast<size_t>(row)];
    // Card 2 starts at coil 32.
    const int coil = int(chan.Card) * 16 + BitIndex(chan.Channel);
    QueueModbusRtu(queue, ModbusWriteCoil(chan.Controller, coil, command != 0));
}

}  // namespace granary
