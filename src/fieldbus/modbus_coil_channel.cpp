#include "fieldbus/modbus_coil_channel.h"

#include "fieldbus/modbus_rtu_requests.h"
#include "fieldbus/request_queue.h"
#include "link/checksums.h"
#include "model/equip_record.h"

namespace granary {

void MotorCOIL_ON_OFF_Chann(ModbusRtuRequests& queue, const EquipRecord& equip, int row, quint8& command)
{
    if (command != 0)
        command = 255;
    if (row < 0 || row >= static_cast<int>(equip.Chan.size()))
        return;
    const ChanRecord& chan = equip.Chan[static_cast<size_t>(row)];
    const int coil = int(chan.Card) * 16 + BitIndex(chan.Channel);
    if (chan.Controller < 1 || chan.Controller > 247 || coil < 0 || coil > 0xFFFF)
        return;
    const int value = command != 0 ? 0xFF00 : 0;
    // Address and value go out high byte first, the CRC low byte first.
    QByteArray frame(8, '\0');
    frame[0] = static_cast<char>(chan.Controller);
    frame[1] = 5;
    frame[2] = static_cast<char>(coil >> 8 & 0xFF);
    frame[3] = static_cast<char>(coil & 0xFF);
    frame[4] = static_cast<char>(value >> 8 & 0xFF);
    frame[5] = static_cast<char>(value & 0xFF);
    quint8 high = 0;
    quint8 low = 0;
    ModbusCrc16(5, frame, high, low);
    frame[6] = static_cast<char>(low);
    frame[7] = static_cast<char>(high);
    QueueRequest(queue.Items, frame, "Modbus RTU queue");
}

}  // namespace granary
