#include "fieldbus/modbus_rtu_requests.h"

#include "fieldbus/request_queue.h"
#include "link/checksums.h"
#include "model/equip_record.h"

namespace granary {

namespace {

constexpr quint8 WriteCoil = 5;
constexpr quint8 WriteRegister = 6;
constexpr int DriveCommandRegister = 304;

// Device addresses of a Modbus RTU line; 0 is the broadcast no drive answers.
bool IsDevice(int device)
{
    return device >= 1 && device <= 247;
}


}  // namespace

void MBNor_OnOff(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command)
{
    if (command == 255)
        command = 1;
    else if (command == 0)
        command = 2;
    const int device = equip.Chan[0].Controller;
    if (IsDevice(device))
        QueueModbusRtuWrite(queue, device, WriteRegister, DriveCommandRegister, command);
}

void MotorCOIL_ON_OFF(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command)
{
    if (command != 0)
        command = 255;
    const ChanRecord& chan = equip.Chan[0];
    const qint16 bit = BitIndex(chan.Channel);
    const int coil = int(chan.Card) * 16 + bit;
    if (!IsDevice(chan.Controller) || coil < 0 || coil > 0xFFFF)
        return;
    QueueModbusRtuWrite(queue, chan.Controller, WriteCoil, coil, command != 0 ? 0xFF00 : 0);
}

void MBEquip_OnOffRev(ModbusRtuRequests& queue, const EquipRecord& equip, quint8 command, quint8 rev)
{
    const ChanRecord& chan = equip.Chan[0];
    int reg = 0;
    if (chan.Card == 307)
        reg = 304;
    else if (chan.Card == 323)
        reg = 320;
    if (reg == 0 || !IsDevice(chan.Controller))
        return;
    int value = command;
    if (command == 255)
        value = rev == 0 ? 1 : 4;
    else if (command == 0)
        value = 2;
    QueueModbusRtuWrite(queue, chan.Controller, WriteRegister, reg, value);
}

void QueueModbusRtuWrite(ModbusRtuRequests& queue, int device, quint8 function, int address, int value)
{
    QByteArray frame(8, '\0');
    frame[0] = static_cast<char>(device);
    frame[1] = static_cast<char>(function);
    frame[2] = static_cast<char>(address >> 8 & 0xFF);
    frame[3] = static_cast<char>(address & 0xFF);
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
