#include "fieldbus/modbus_gate_pipe_requests.h"

#include "fieldbus/modbus_rtu_requests.h"
#include "fieldbus/request_queue.h"
#include "link/checksums.h"
#include "model/equip_record.h"

namespace granary {

namespace {

constexpr quint8 WriteRegister = 6;
constexpr quint8 WriteRegisters = 16;
constexpr int GateCommandRegister = 519;
constexpr int GateTimeRegister = 520;
// High byte of a position written to the third pipe controller kind.
constexpr int StrongCoPositionFlag = 0x40;

bool IsDevice(int device)
{
    return device >= 1 && device <= 247;
}

// Addresses and values go out high byte first, the CRC low byte first.
void QueueWithCrc(ModbusRtuRequests& queue, QByteArray frame)
{
    quint8 high = 0;
    quint8 low = 0;
    ModbusCrc16(static_cast<int>(frame.size()) - 1, frame, high, low);
    frame.append(static_cast<char>(low));
    frame.append(static_cast<char>(high));
    QueueRequest(queue.Items, frame, "Modbus RTU queue");
}

QByteArray Header(int device, quint8 function, int address)
{
    QByteArray frame;
    frame.append(static_cast<char>(device));
    frame.append(static_cast<char>(function));
    frame.append(static_cast<char>(address >> 8 & 0xFF));
    frame.append(static_cast<char>(address & 0xFF));
    return frame;
}

void WriteOne(ModbusRtuRequests& queue, int device, int address, int value)
{
    if (!IsDevice(device) || address < 0 || address > 0xFFFF)
        return;
    QByteArray frame = Header(device, WriteRegister, address);
    frame.append(static_cast<char>(value >> 8 & 0xFF));
    frame.append(static_cast<char>(value & 0xFF));
    QueueWithCrc(queue, frame);
}

}  // namespace

void MBGate_OpenCloseStop(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 command)
{
    WriteOne(queue, equip.Chan[0].Controller, GateCommandRegister, command);
}

void MBGate_OpenCloseStopTime(ModbusRtuRequests& queue, const EquipRecord& equip, quint16 value)
{
    WriteOne(queue, equip.Chan[0].Controller, GateTimeRegister, value);
}

void MBTube_Pos(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position)
{
    WriteOne(queue, equip.Chan[0].Controller, equip.Chan[0].Card, position);
}

void MBTube_Pos_StrongCo(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position)
{
    const int device = equip.Chan[0].Controller;
    const int address = equip.Chan[0].Card;
    if (!IsDevice(device) || address < 0)
        return;
    QByteArray frame = Header(device, WriteRegisters, address);
    // One register, two data bytes.
    for (int b : { 0, 1, 2, StrongCoPositionFlag, position & 0x7F })
        frame.append(static_cast<char>(b));
    QueueWithCrc(queue, frame);
}

void MBTube_Pos_KVDVS(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 position)
{
    WriteOne(queue, equip.Chan[0].Controller, equip.Chan[0].Card, position & 0x7F);
}

}  // namespace granary
