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

// Number of queued requests, as the link reports it.
qint16 SendsInQueue(const ModbusRtuRequests& queue);

// Inverter frequency set-point of device `addr`: holding register 1 gets
// `fVal` / 70 x 20000 (70 Hz is full scale), halves rounded to even.
bool FormFreq(ModbusRtuRequests& queue, int addr, int fVal);
// Read of one register of device Chan(0).Controller with `funct` (3 or 4).
bool Modb_RegisterRead(ModbusRtuRequests& queue, const EquipRecord& equip, int funct, int reg);
// Read of `numReg` registers (1..255: the link decodes at most a byte's worth)
// of device `addr`.
bool Modb_RegistersMultRead(ModbusRtuRequests& queue, int addr, int funct, int reg, int numReg);
// Write of one register (function `funct`, 6 in use) of device
// Chan(0).Controller, or of device `adr`.
bool Modb_RegisterWrite(ModbusRtuRequests& queue, const EquipRecord& equip, int funct, int reg, int value);
bool Modb_RegisterWriteDir(ModbusRtuRequests& queue, int adr, int funct, int reg, int value);
// Register `reg` of the fixed device 16 (the terminal numbering device) gets
// `terminalEnd`.
bool NumTerminalSet(ModbusRtuRequests& queue, int reg, int terminalEnd);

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
