#pragma once
// Table-driven checksums of the field devices: the plant's CRC-8 (the
// Dallas/Maxim table with entry 0x3F changed to 0xE1; the devices compute with
// that table, so the altered entry is part of the protocol) and the Modbus RTU
// CRC-16. The tables are constants, so nothing has to build them at start-up.
#include <QByteArrayView>
#include <QtGlobal>
#include <array>

namespace granary {

namespace checksums_detail {

constexpr std::array<quint8, 256> MakeCrc8Table()
{
    std::array<quint8, 256> table {};
    for (int i = 0; i < 256; ++i) {
        unsigned v = static_cast<unsigned>(i);
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1U) ? (v >> 1) ^ 0x8CU : v >> 1;
        table[static_cast<std::size_t>(i)] = static_cast<quint8>(v);
    }
    table[0x3F] = 0xE1;
    return table;
}

constexpr std::array<quint16, 256> MakeModbusTable()
{
    std::array<quint16, 256> table {};
    for (int i = 0; i < 256; ++i) {
        unsigned v = static_cast<unsigned>(i);
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1U) ? (v >> 1) ^ 0xA001U : v >> 1;
        table[static_cast<std::size_t>(i)] = static_cast<quint16>(v);
    }
    return table;
}

constexpr std::array<quint8, 256> SplitModbusTable(bool high)
{
    const auto full = MakeModbusTable();
    std::array<quint8, 256> table {};
    for (std::size_t i = 0; i < 256; ++i)
        table[i] = static_cast<quint8>(high ? full[i] >> 8 : full[i] & 0xFF);
    return table;
}

}  // namespace checksums_detail

// One table serves every CRC-8 user (the receivers' check, the sensor record
// written to a controller and the hex ASCII frame builder).
inline constexpr std::array<quint8, 256> Crc8Table = checksums_detail::MakeCrc8Table();
inline constexpr std::array<quint8, 256> ModbusCrcLowTable = checksums_detail::SplitModbusTable(false);
inline constexpr std::array<quint8, 256> ModbusCrcHighTable = checksums_detail::SplitModbusTable(true);

// CRC-8 over the first `count` bytes (0..255) of data; bytes beyond the data are never read.
quint8 Crc8(QByteArrayView data, int count);
// One CRC-8 step: the table entry of (data byte XOR running CRC).
constexpr quint8 Crc8Step(quint8 dataByte, quint8 crc)
{
    return Crc8Table[static_cast<quint8>(dataByte ^ crc)];
}
// CRC-8 over data[0] .. data[lastIndex]; a last index below 0 gives 0.
quint8 ComputeCrc8(int lastIndex, QByteArrayView data);
constexpr quint8 FrameCrcLookup(quint8 index)
{
    return Crc8Table[index];
}

// Modbus CRC-16 over data[0] .. data[lastIndex]. Modbus RTU sends `low` first.
void ModbusCrc16(int lastIndex, QByteArrayView data, quint8& high, quint8& low);

// Number of the single set bit of a 16-bit mask (0x8000 gives 15); 0 for a
// value that is not a single bit.
qint16 BitIndex(qint16 value);

}  // namespace granary
