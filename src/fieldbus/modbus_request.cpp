/*
 * Builds Modbus requests, frames them for the RTU or TCP line and puts the frames on the queue of
 * that line. A builder checks plain int arguments before narrowing them and returns an empty
 * optional on a misfit. The queue functions accept that empty optional, so a builder call can be
 * nested directly in them and one false covers both a refused value and a refused frame. Both
 * framers share Pdu() and differ just in what they put around it.
 */
#include "fieldbus/modbus_request.h"

#include "fieldbus/modbus_rtu_requests.h"
#include "fieldbus/modbus_tcp_requests.h"
#include "fieldbus/request_queue.h"
#include "link/checksums.h"

#include <QStringList>

namespace granary {

namespace {

// What one request can carry: reads of up to 2000 coils or inputs, 125
// registers; writes of up to 123 registers (the PDU's 253 bytes).
constexpr int MaxBitReadCount = 2000;
constexpr int MaxRegisterReadCount = 125;
// Function code, address, register count and byte count take 6 bytes, so 123 registers make 6 +
// 246 = 252 bytes; one more would pass 253.
constexpr int MaxRegisterWriteCount = 123;

// Takes an int so that the check comes before the cast; 65536 cast first would become address 0.
bool FitsWord(int value)
{
    return value >= 0 && value <= 0xFFFF;
}

bool FitsByte(int value)
{
    return value >= 0 && value <= 0xFF;
}

// High byte first: 519 (0x0207) is appended as 02 07.
void AppendWord(QByteArray& bytes, quint16 value)
{
    bytes.append(static_cast<char>(value >> 8 & 0xFF));
    bytes.append(static_cast<char>(value & 0xFF));
}

}  // namespace

QByteArray ModbusRequest::Pdu() const
{
    QByteArray pdu;
    pdu.append(static_cast<char>(Function));
    AppendWord(pdu, Address);
    switch (Function) {
    case modbus::ReadCoils:
    case modbus::ReadDiscreteInputs:
    case modbus::ReadHoldingRegisters:
    case modbus::ReadInputRegisters:
        AppendWord(pdu, Count);
        break;
    case modbus::WriteCoil:
    case modbus::WriteRegister:
        // value(0) yields 0 for an empty list, so a request filled in by hand without values
        // writes 0 instead of reading out of range.
        AppendWord(pdu, Values.value(0));
        break;
    case modbus::WriteRegisters:
        AppendWord(pdu, static_cast<quint16>(Values.size()));
        // The byte count is a single byte; the builder's limit of 123 registers keeps it at 246 or
        // less.
        pdu.append(static_cast<char>(Values.size() * 2));
        for (const quint16 v : Values)
            AppendWord(pdu, v);
        break;
    default:
        break;
    }
    return pdu;
}

std::optional<ModbusRequest> ModbusRead(int unit, int function, int address, int count)
{
    if (function < modbus::ReadCoils || function > modbus::ReadInputRegisters || !FitsByte(unit)
        || !FitsWord(address))
        return std::nullopt;
    // The codes of the two bit reads, 1 and 2, lie below those of the register reads, so one
    // comparison picks the limit for the count.
    const bool bits = function <= modbus::ReadDiscreteInputs;
    if (count < 1 || count > (bits ? MaxBitReadCount : MaxRegisterReadCount))
        return std::nullopt;
    ModbusRequest r;
    r.Unit = static_cast<quint8>(unit);
    r.Function = static_cast<quint8>(function);
    r.Address = static_cast<quint16>(address);
    r.Count = static_cast<quint16>(count);
    return r;
}

std::optional<ModbusRequest> ModbusWriteCoil(int unit, int address, bool on)
{
    if (!FitsByte(unit) || !FitsWord(address))
        return std::nullopt;
    ModbusRequest r;
    r.Unit = static_cast<quint8>(unit);
    r.Function = modbus::WriteCoil;
    r.Address = static_cast<quint16>(address);
    r.Values = { on ? modbus::CoilOn : quint16(0) };
    return r;
}

std::optional<ModbusRequest> ModbusWriteRegister(int unit, int address, int value)
{
    if (!FitsByte(unit) || !FitsWord(address) || !FitsWord(value))
        return std::nullopt;
    ModbusRequest r;
    r.Unit = static_cast<quint8>(unit);
    r.Function = modbus::WriteRegister;
    r.Address = static_cast<quint16>(address);
    r.Values = { static_cast<quint16>(value) };
    return r;
}

std::optional<ModbusRequest> ModbusWriteRegisters(int unit, int address, const QList<quint16>& values)
{
    if (!FitsByte(unit) || !FitsWord(address) || values.isEmpty() || values.size() > MaxRegisterWriteCount)
        return std::nullopt;
    ModbusRequest r;
    r.Unit = static_cast<quint8>(unit);
    r.Function = modbus::WriteRegisters;
    r.Address = static_cast<quint16>(address);
    r.Values = values;
    return r;
}

void AppendModbusCrc(QByteArray& frame)
{
    quint8 high = 0;
    quint8 low = 0;
    // ModbusCrc16 takes the index of the last byte to cover, not a length, and must run before the
    // CRC bytes are appended.
    ModbusCrc16(static_cast<int>(frame.size()) - 1, frame, high, low);
    frame.append(static_cast<char>(low));
    frame.append(static_cast<char>(high));
}

QByteArray FrameModbusRtu(const ModbusRequest& request)
{
    // Builders accept units 0..255; the narrower RTU range is enforced here because the TCP form
    // has no such limit.
    if (request.Unit < 1 || request.Unit > 247)
        return QByteArray();
    QByteArray frame;
    frame.append(static_cast<char>(request.Unit));
    frame.append(request.Pdu());
    AppendModbusCrc(frame);
    return frame;
}

QString FrameModbusTcpText(int controllerIndex, const ModbusRequest& request)
{
    // Example: controller 0, unit 1, value 1 to register 519 gives a 5-byte PDU, length 6 and the
    // text "0,0,0,0,0,6,1,6,2,7,0,1".
    if (!FitsByte(controllerIndex))
        return QString();
    const QByteArray pdu = request.Pdu();
    // The MBAP length counts the unit byte and the PDU.
    const int length = 1 + static_cast<int>(pdu.size());
    QStringList fields;
    for (const int v : { controllerIndex, 0, 0, 0, length >> 8, length & 0xFF, int(request.Unit) })
        fields.append(QString::number(v));
    for (const char b : pdu)
        fields.append(QString::number(static_cast<quint8>(b)));
    return fields.join(QLatin1Char(','));
}

// True means the frame was handed to the queue, not that it was sent or answered.
bool QueueModbusRtu(ModbusRtuRequests& queue, const std::optional<ModbusRequest>& request)
{
    if (!request)
        return false;
    QByteArray frame = FrameModbusRtu(*request);
    if (frame.isEmpty())
        return false;
    QueueRequest(queue.Items, std::move(frame), "Modbus RTU queue");
    return true;
}

bool QueueModbusTcp(ModbusTcpRequests& queue, int controllerIndex, const std::optional<ModbusRequest>& request)
{
    if (!request)
        return false;
    QString text = FrameModbusTcpText(controllerIndex, *request);
    if (text.isEmpty())
        return false;
    QueueRequest(queue.Items, std::move(text), "Modbus TCP queue");
    return true;
}

}  // namespace granary
