#pragma once
// Requests of the Modbus RTU master that move gates and rotary pipes on the
// bus: the gate controller's command and travel-time registers, and the
// position register of the three kinds of pipe controller. Each is a complete
// frame with its CRC on the master's queue. A device outside 1..247 or a
// register beyond 16 bits queues nothing.
#include <QtGlobal>

namespace granary {

struct EquipRecord;
struct ModbusRtuRequests;

// Gate controller of device Chan(0).Controller: register 519 gets the command,
// 0 close, 1 open, 2 stop.
void MBGate_OpenCloseStop(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 command);
// Register 520 of the same device gets the travel time, high byte first.
void MBGate_OpenCloseStopTime(ModbusRtuRequests& queue, const EquipRecord& equip, quint16 value);

// Pipe controllers of device Chan(0).Controller, command register Chan(0).Card:
// the position as it is (function 6),
void MBTube_Pos(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position);
// 0x40 in the high byte and the position's low seven bits (function 16, one register),
void MBTube_Pos_StrongCo(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position);
// the position's low seven bits (function 6).
void MBTube_Pos_KVDVS(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position);

}  // namespace granary
