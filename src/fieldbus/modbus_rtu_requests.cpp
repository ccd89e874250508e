#include "fieldbus/modbus_rtu_requests.h"

#include "fieldbus/modbus_request.h"
#include "link/checksums.h"
#include "model/equip_record.h"

namespace granary {

namespace {

constexpr int DriveCommandRegister = 304;

}  // namespace

void MBNor_OnOff(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command)
{
    if (command == 255)
        command = 1;
    else if (command == 0)
        command = 2;
    QueueModbusRtu(queue, ModbusWriteRegister(equip.Chan[0].Controller, DriveCommandRegister, command));
}

void MotorCOIL_ON_OFF(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command)
{
    if (command != 0)
        command = 255;
    const ChanRecord& chan = equip.Chan[0];
    const int coil = int(chan.Card) * 16 + BitIndex(chan.Channel);
    QueueModbusRtu(queue, ModbusWriteCoil(chan.Controller, coil, command != 0));
}

bool COIL_ON_OFF(ModbusRtuRequests& queue, int addrContr, int reg, int mask, int command)
{
    // The start signal and the bells pass 1 for on, 0 for off; a negative
    // command is a caller's fault and sends nothing.
    if (command < 0 || reg < 0)
        return false;
    const int coil = reg * 16 + BitIndex(qint16(mask));
    return QueueModbusRtu(queue, ModbusWriteCoil(addrContr, coil, command > 0));
}

void MBEquip_OnOffRev(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 command, quint8 rev)
{
    const ChanRecord& chan = equip.Chan[0];
    int reg = 0;
    if (chan.Card == 307)
        reg = 304;
    else if (chan.Card == 323)
        reg = 320;
    if (reg == 0)
        return;
    int value = command;
    if (command == 255)
        value = rev == 0 ? 1 : 4;
    else if (command == 0)
        value = 2;
    QueueModbusRtu(queue, ModbusWriteRegister(chan.Controller, reg, value));
}

}  // namespace granary
