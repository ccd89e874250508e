#pragma once
// Requests of the Modbus RTU master that switch a machine: function 6 (write
// one register) and function 5 (write one coil), each built by the request
// core (fieldbus/modbus_request.h) and queued as a complete frame with its
// CRC. The master's timer sends them in order. A device outside 1..247 queues
// nothing.
#include <QByteArray>
#include <QList>

namespace granary {

struct EquipRecord;

struct ModbusRtuRequests
{
    QList<QByteArray> Items;
};

// Drive controller on the bus: register 304 of device Chan(0).Controller gets
// 1 for on (255) and 2 for off (0); other command values go out unchanged.
// `command` is left holding the value sent.
void MBNor_OnOff(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command);
// Coil Chan(0).Card x 16 + the bit number of the mask Chan(0).Channel of device
// Chan(0).Controller: FF 00 for any non-zero command (which becomes 255), 00 00 for 0.
void MotorCOIL_ON_OFF(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command);
// Coil `reg` x 16 + the bit number of `mask` of device `addrContr`: FF 00 for
// a positive command, 00 00 for 0. A negative command, a device outside
// 1..247 or a coil beyond 16 bits queues nothing and returns false.
bool COIL_ON_OFF(ModbusRtuRequests& queue, int addrContr, int reg, int mask, int command);
// Reversible drive: register 304 (Chan(0).Card 307) or 320 (Card 323) gets 1,
// or 4 with `rev` set, for on (255) and 2 for off. Other cards have no register.
void MBEquip_OnOffRev(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 command, quint8 rev);

}  // namespace granary
