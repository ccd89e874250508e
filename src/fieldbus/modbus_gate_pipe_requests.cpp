/*
 * Each function turns one gate or pipe command into a single Modbus write, taking the device from
 * channel 0 of the equipment record, and hands it to QueueModbusRtu, whose result is dropped, so
 * callers never learn that a request was refused.
 */
#include "fieldbus/modbus_gate_pipe_requests.h"

#include "fieldbus/modbus_request.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "model/equip_record.h"

namespace granary {

namespace {

constexpr int GateCommandRegister = 519;
constexpr int GateTimeRegister = 520;
// High byte of a position written to the third pipe controller kind.
constexpr int StrongCoPositionFlag = 0x40;

}  // namespace

void MBGate_OpenCloseStop(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 command)
{
    QueueModbusRtu(queue, ModbusWriteRegister(equip.Chan[0].Controller, GateCommandRegister, command));
}

void MBGate_OpenCloseStopTime(ModbusRtuRequests& queue, const EquipRecord& equip, quint16 value)
{
    QueueModbusRtu(queue, ModbusWriteRegister(equip.Chan[0].Controller, GateTimeRegister, value));
}

void MBTube_Pos(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position)
{
    QueueModbusRtu(queue, ModbusWriteRegister(equip.Chan[0].Controller, equip.Chan[0].Card, position));
}

void MBTube_Pos_StrongCo(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position)
{
    // The shift binds tighter than the OR: position 100 (0x64) gives 0x4064, and the mask turns
    // 200 (0xC8) into 0x4048.
    const quint16 value = static_cast<quint16>(StrongCoPositionFlag << 8 | (position & 0x7F));
    QueueModbusRtu(queue, ModbusWriteRegisters(equip.Chan[0].Controller, equip.Chan[0].Card, { value }));
}

void MBTube_Pos_KVDVS(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position)
{
    // The mask drops bit 7, so 128 goes out as 0.
    QueueModbusRtu(queue, ModbusWriteRegister(equip.Chan[0].Controller, equip.Chan[0].Card, position & 0x7F));
}

}  // namespace granary
