/*
 * Turns machine commands into Modbus frames on the RTU queue, which the master's timer empties
 * from the front. Most functions map a command byte or a register and mask to a register or coil,
 * then pass a built request to QueueModbusRtu. Range checks are layered: those here cover limits
 * of the command itself, and the builders and the framer refuse what the frame cannot carry.
 */
#include "fieldbus/modbus_rtu_requests.h"

#include "fieldbus/modbus_request.h"
#include "link/checksums.h"
#include "model/equip_record.h"
#include "util/vb.h"

#include <algorithm>
#include <optional>

namespace granary {

namespace {

constexpr int DriveCommandRegister = 304;
constexpr int FrequencyRegister = 1;
constexpr int TerminalDevice = 16;
// The link decodes a reply against a quantity of one byte.
constexpr int MaxDecodedQuantity = 255;

// ModbusRead applies its own limit of 125 registers afterwards, so a count of 200 passes the check
// here and still yields no request.
std::optional<ModbusRequest> ReadOf(int device, int function, int reg, int count)
{
    if (function != modbus::ReadHoldingRegisters && function != modbus::ReadInputRegisters)
        return std::nullopt;
    if (count > MaxDecodedQuantity)
        return std::nullopt;
    return ModbusRead(device, function, reg, count);
}

std::optional<ModbusRequest> RegisterWriteOf(int device, int function, int reg, int value)
{
    // Only the single-register write has this frame; its value is 16 bits,
    // negative values go out as their two's complement as the device reads them.
    if (function != modbus::WriteRegister || value < -0x8000 || value > 0xFFFF)
        return std::nullopt;
    // The mask is needed because ModbusWriteRegister refuses negative values: -2 becomes 0xFFFE
    // (65534).
    return ModbusWriteRegister(device, reg, value & 0xFFFF);
}

}  // namespace

qint16 SendsInQueue(const ModbusRtuRequests& queue)
{
    // Capped so that a very long queue cannot wrap to a negative count.
    return static_cast<qint16>(std::min<qsizetype>(queue.Items.size(), 0x7FFF));
}

bool FormFreq(ModbusRtuRequests& queue, int addr, int fVal)
{
    if (fVal < 0 || fVal > 255)
        return false;
    // Single precision as the drive's scaling was worked out.
    const float v = static_cast<float>(fVal) / 70.0f * 20000.0f;
    // 50 gives 14285.71 and so 14286. 229 gives 65429, the last to fit a register; from 230
    // (65714) the builder refuses the value and false is returned.
    const int value = static_cast<int>(RoundHalfEven(static_cast<double>(v)));
    return QueueModbusRtu(queue, ModbusWriteRegister(addr, FrequencyRegister, value));
}

bool Modb_RegisterRead(ModbusRtuRequests& queue, const EquipRecord& equip, int funct, int reg)
{
    return QueueModbusRtu(queue, ReadOf(equip.Chan[0].Controller, funct, reg, 1));
}

bool Modb_RegistersMultRead(ModbusRtuRequests& queue, int addr, int funct, int reg, int numReg)
{
    return QueueModbusRtu(queue, ReadOf(addr, funct, reg, numReg));
}

bool Modb_RegisterWrite(ModbusRtuRequests& queue, const EquipRecord& equip, int funct, int reg, int value)
{
    return QueueModbusRtu(queue, RegisterWriteOf(equip.Chan[0].Controller, funct, reg, value));
}

bool Modb_RegisterWriteDir(ModbusRtuRequests& queue, int adr, int funct, int reg, int value)
{
    return QueueModbusRtu(queue, RegisterWriteOf(adr, funct, reg, value));
}

bool NumTerminalSet(ModbusRtuRequests& queue, int reg, int terminalEnd)
{
    if (reg < 0 || reg > 255 || terminalEnd < 0 || terminalEnd > 255)
        return false;
    return QueueModbusRtu(queue, ModbusWriteRegister(TerminalDevice, reg, terminalEnd));
}

void MBNor_OnOff(ModbusRtuRequests& queue, const EquipRecord& equip, quint8& command)
{
    // The else matters little for the values but the result does: 1 and 2 pass through unchanged,
    // so calling again with the same variable repeats the command.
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
    // Sixteen coils to a card: Card 3 with bit 5 is coil 3 * 16 + 5 = 53.
    const int coil = int(chan.Card) * 16 + BitIndex(chan.Channel);
    QueueModbusRtu(queue, ModbusWriteCoil(chan.Controller, coil, command != 0));
}

bool COIL_ON_OFF(ModbusRtuRequests& queue, int addrContr, int reg, int mask, int command)
{
    // The start signal and the bells pass 1 for on, 0 for off; a negative
    // command is a caller's fault and sends nothing.
    if (command < 0 || reg < 0)
        return false;
    // Register 2 with bit 3 is coil 35. The builder checks the upper end of the address, while a
    // negative reg is refused above.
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
    // An unknown Card must stop here, since register 0 is a valid address and would be written.
    if (reg == 0)
        return;
    int value = command;
    // rev counts only for command 255; off is 2 in both directions, and other commands go out
    // unchanged.
    if (command == 255)
        value = rev == 0 ? 1 : 4;
    else if (command == 0)
        value = 2;
    QueueModbusRtu(queue, ModbusWriteRegister(chan.Controller, reg, value));
}

}  // namespace granary
