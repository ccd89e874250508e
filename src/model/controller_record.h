#pragma once
// The plant's field controllers and their I/O cards, as controllers.ini
// describes them, with the maps that place each byte and channel of the
// Modbus TCP and OPC data blocks on (controller, slot, index).
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace granary {

inline constexpr int ControllerTableSize = 64;  // controller n lives in entry n - 1
inline constexpr int SlotTableSize = 64;  // slot k of a controller lives in entry k - 1
inline constexpr int ModbusMapSize = 257;  // positions 0..256 per controller
inline constexpr int OpcDigitalMapSize = 384;  // DI and DO bytes of the whole plant
inline constexpr int OpcAnalogMapSize = 256;  // AI channels and AO bytes of the whole plant
inline constexpr int SlotByteBaseControllers = 32;
inline constexpr int SlotByteBaseSlots = 65;
inline constexpr int RequestTemplateSize = 7;

// The one protocol value the station tells apart from the controllers' own.
inline constexpr qint16 ProtocolModbusTcp = 4;

enum SlotKind : qint16 { SlotNone = 0, SlotDo = 1, SlotDi = 2, SlotAo = 3, SlotAi = 4 };

struct SlotRecord
{
    qint16 Kind = SlotNone;
    qint16 Channels = 0;
    // Channels of the same kind on the controller's earlier slots: Base plus the
    // channel number minus 1 is the channel's position among all of that kind
    // (the Modbus coil address of an output).
    qint16 Base = 0;
};

struct ControllerRecord
{
    bool Exist = false;
    qint16 Communication = 0;  // stored, not interpreted
    qint16 Protocol = 0;
    QString IP_addr;  // trimmed, then exactly 15 characters (cut or blank padded)
    qint16 Port = 0;
    bool ConnecToPlc = false;  // heartbeat supervision of the link
    // Heartbeat input the controller toggles, and the output the station echoes it on.
    qint16 ContolPlc = 0;
    qint16 CardPlc = 0;
    qint16 ChanPlc = 0;
    qint16 ContolScada = 0;
    qint16 CardScada = 0;
    qint16 ChanScada = 0;
    // Link state, kept up to date by the Modbus TCP link.
    qint16 SocketIndex = 0;
    bool HeartbeatSeen = false;
    qint32 WatchdogMs = 0;
    qint16 HeartbeatState = 0;
    qint16 AddrContr = 0;  // stored, not interpreted
    qint16 NumSlots = 0;
    qint16 DiSlots = 0;
    qint16 DiChannels = 0;
    qint16 DoSlots = 0;
    qint16 DoChannels = 0;
    qint16 AoSlots = 0;
    qint16 AoChannels = 0;
    qint16 AiSlots = 0;
    qint16 AiChannels = 0;
    std::array<SlotRecord, SlotTableSize> Slots {};
    // Modbus request bodies: unit 1, function, start address and quantity big-endian;
    // the seventh byte stays 0. All zero while not built.
    std::array<quint8, RequestTemplateSize> DiRequest {};
    std::array<quint8, RequestTemplateSize> DoRequest {};
    std::array<quint8, RequestTemplateSize> AiRequest {};
};

struct IoMapRecord
{
    quint8 Controller = 0;  // table index 0..63
    quint8 Slot = 0;  // slot index 0..63
    quint8 Index = 0;  // byte in the slot (DI, DO, AO) or channel in the slot (AI)

    bool operator==(const IoMapRecord&) const = default;
};

using ModbusMap = std::array<IoMapRecord, ModbusMapSize>;

// The controller table with the settings and maps read along with it. Filled
// once at start-up; afterwards only the link-state members of the records and
// the OPC write queues change.
struct ControllerTable
{
    ControllerTable();

    // Controller number n in entry n - 1.
    std::array<ControllerRecord, ControllerTableSize> Entries;
    ControllerRecord& operator[](size_t index) { return Entries[index]; }
    const ControllerRecord& operator[](size_t index) const { return Entries[index]; }

    // Presets hold when controllers.ini is missing or stops early.
    qint16 NumControllers = 31;
    qint16 MaxNumSlots = 8;
    qint16 MaxNumChannInSlot = 8;
    bool LitlEndian = false;
    bool OPC_Enable = false;
    qint32 TimeOut_SwOffMin = 1500;  // ms, shortest switch-off time-out of a machine
    qint32 Time_Read_Moto = 0;  // minutes between run-time exports, 0 or less = off
    qint32 Time_Connect_PLC = 0;  // ms without a heartbeat change until a link counts as lost
    QString OPC_Name;
    QString OPC_Connect_Name;
    qint32 OPC_Time_Delay = 0;  // ms
    bool OPC_Tag_Array = false;
    QString OPC_Tag_Connect_Read;
    QString OPC_Tag_ConectWrite;
    qint16 AnalogShift = 256;
    qint16 GroupUpdateRate = 50;
    qint16 OPC_CallPeriod = 100;  // ms

    // OPC blocks of the whole plant.
    qint16 DiByteCount = 0;
    qint16 DoByteCount = 0;
    qint16 AiCount = 0;
    std::array<QString, 4> OpcItemNames;  // 0 DI block, 2 DO block, 3 AI block; 1 unused
    QStringList OpcBitWrites;
    QStringList OpcMarkerWrites;

    // Per controller (table index), positions 0..256.
    std::vector<ModbusMap> ModbusDiMap;
    std::vector<ModbusMap> ModbusDoMap;
    std::vector<ModbusMap> ModbusAiMap;
    std::array<IoMapRecord, OpcDigitalMapSize> OpcDiMap {};
    std::array<IoMapRecord, OpcDigitalMapSize> OpcDoMap {};
    std::array<IoMapRecord, OpcAnalogMapSize> OpcAoMap {};
    std::array<IoMapRecord, OpcAnalogMapSize> OpcAiMap {};
    // First map position of a DI or DO slot, (controller index 0..31, slot index 0..64).
    std::array<std::array<qint16, SlotByteBaseSlots>, SlotByteBaseControllers> SlotByteBase {};

    // At least one controller section asked for Modbus TCP: the start-up opens
    // the Modbus TCP link window once.
    bool ModbusTcpWanted = false;

    // Entry of controller number n (1..64), or nullptr outside the table.
    ControllerRecord* Controller(int number);
    const ControllerRecord* Controller(int number) const;
};

}  // namespace granary
