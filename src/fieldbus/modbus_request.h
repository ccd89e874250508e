#pragma once
// One Modbus request, built once and framed by the backend of the line it goes
// out on: RTU puts the unit address before the protocol data and a CRC-16
// after it; TCP (the Modbus TCP master's priority queue) carries the request
// as the text of its twelve-or-more decimal byte values behind a transaction
// header whose first byte names the controller. Builders check every field
// against what the frame can carry and return nothing for a value that does
// not fit, so no caller sends a truncated address.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace granary {

struct ModbusRtuRequests;
struct ModbusTcpRequests;

namespace modbus {
inline constexpr quint8 ReadCoils = 1;
inline constexpr quint8 ReadDiscreteInputs = 2;
inline constexpr quint8 ReadHoldingRegisters = 3;
inline constexpr quint8 ReadInputRegisters = 4;
inline constexpr quint8 WriteCoil = 5;
inline constexpr quint8 WriteRegister = 6;
inline constexpr quint8 WriteRegisters = 16;
// A coil written on is FF 00, off 00 00.
inline constexpr quint16 CoilOn = 0xFF00;
}  // namespace modbus

struct ModbusRequest
{
    quint8 Unit = 0;
    quint8 Function = 0;
    quint16 Address = 0;
    // Reads: how many coils, inputs or registers.
    quint16 Count = 0;
    // Writes: the coil word (function 5) or the register values (6 and 16).
    QList<quint16> Values;

    // The protocol data unit: function code and its fields, high byte first.
    QByteArray Pdu() const;
};

// Read of `count` items (functions 1..4).
std::optional<ModbusRequest> ModbusRead(int unit, int function, int address, int count);
// Write of one coil (function 5).
std::optional<ModbusRequest> ModbusWriteCoil(int unit, int address, bool on);
// Write of one register (function 6).
std::optional<ModbusRequest> ModbusWriteRegister(int unit, int address, int value);
// Write of several registers (function 16), at most 123 of them.
std::optional<ModbusRequest> ModbusWriteRegisters(int unit, int address, const QList<quint16>& values);

// Appends the Modbus CRC-16 of `frame`, low byte first, as the RTU line carries it.
void AppendModbusCrc(QByteArray& frame);

// RTU backend: unit, PDU, then the CRC-16 low byte first. Units outside
// 1..247 (0 is the broadcast no device answers) frame nothing.
QByteArray FrameModbusRtu(const ModbusRequest& request);
// TCP backend: "<controller index>,0,0,0,<length hi>,<length lo>,<unit>,<PDU
// bytes>" in decimal, the form the Modbus TCP link turns back into bytes. The
// controller index (0-based) rides in the transaction's high byte so the link
// knows the socket; outside 0..255 frames nothing.
QString FrameModbusTcpText(int controllerIndex, const ModbusRequest& request);

// The two queues. A request whose frame is empty is not queued; the return
// says whether it was.
bool QueueModbusRtu(ModbusRtuRequests& queue, const std::optional<ModbusRequest>& request);
bool QueueModbusTcp(ModbusTcpRequests& queue, int controllerIndex, const std::optional<ModbusRequest>& request);

}  // namespace granary
