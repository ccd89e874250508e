#pragma once
// Requests of the Modbus RTU master that switch a machine: function 6 (write
// one register) and function 5 (write one coil), each a complete frame with
// its CRC. The master's timer sends them in order.
#include <QByteArray>
#include <QList>

namespace granary {

struct EquipRecord;

struct ModbusRtuRequests
{
    QList<QByteArray> Items;
};

// Queues one write request (function 5 or 6) to `device`: address and value go
// out high byte first, the CRC low byte first.
void QueueModbusRtuWrite(ModbusRtuRequests& queue, int device, quint8 function, int address, int value);

// Drive controller on the bus: register 304 of device Chan(0).Controller gets
// 1 for on (255) and 2 for off (0); other command values go out unchanged.
// `command` is left holding the value sent.
void MBNor_OnOff(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command);
// Coil Chan(0).Card x 16 + the bit number of the mask Chan(0).Channel of device
// Chan(0).Controller: FF 00 for any non-zero command (which becomes 255), 00 00 for 0.
void MotorCOIL_ON_OFF(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command);
// Reversible drive: register 304 (Chan(0).Card 307) or 320 (Card 323) gets 1,
// or 4 with `rev` set, for on (255) and 2 for off. Other cards have no register.
void MBEquip_OnOffRev(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 command, quint8 rev);

}  // namespace granary
