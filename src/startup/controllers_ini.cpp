/*
 * Turns the text of controllers.ini into a ControllerTable: network settings, slot records, and
 * the maps that lead from an input or output position back to its controller, slot and byte or
 * channel. LoadControllersIni gets a fault message from ReadControllersIni, which finds the file
 * and hands its bytes to ReadControllersIniBytes, where a ControllersIniReader makes the pass.
 * OPC_Enable splits that pass into a controller-network path and an OPC path, which meet again in
 * ReadSlots and ReadSlot. The running positions di_, do_, ai_ and ao_ carry the next unused map
 * entry from slot to slot. A false from a mandatory step travels straight up and becomes one
 * message naming the file.
 */
#include "startup/controllers_ini.h"

#include "util/atomic_file.h"
#include "util/ini_file.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace granary {

namespace {

// FixedIpAddr both cuts and pads to this width, so a stored address has exactly this many
// characters.
constexpr int IpAddrWidth = 15;

// One pass over the file. Every mandatory read either assigns its target or
// reports the fault; the first fault ends the pass and keeps what was assigned.
class ControllersIniReader
{
public:
    // The table is held by reference and filled in place, so it must outlive the reader and keeps
    // partial results after a fault.
    ControllersIniReader(const QByteArray& bytes, ControllerTable& table)
        : ini_(bytes)
        , t_(table)
    {
    }

    bool Read();

private:
    QString Get(const QString& section, const QString& key) { return ini_.GetIniString(section, key); }

    // Empty when either step refuses: ParseNumber for the text or CInt for the number.
    static std::optional<qint16> ToInt16(const QString& text)
    {
        const std::optional<double> v = ParseNumber(text);
        return v ? CInt(*v) : std::nullopt;
    }
    static std::optional<qint32> ToInt32(const QString& text)
    {
        const std::optional<double> v = ParseNumber(text);
        return v ? CLng(*v) : std::nullopt;
    }
    // Accepts the words True and False in any case with blanks around them, or else a number,
    // where 0 is false and anything else, such as -1, is true. Other text gives no value, which
    // makes a mandatory key a fault.
    static std::optional<bool> ToBool(const QString& text)
    {
        const QString s = text.trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        const std::optional<double> v = ParseNumber(s);
        if (!v)
            return std::nullopt;
        return *v != 0.0;
    }

    // A key's value converted into `out`; false, with `out` as it was, when
    // the key is missing or does not convert.
    template <typename T> bool Field(const QString& section, const QString& key, T& out,
        std::optional<T> (*convert)(const QString&))
    {
        const std::optional<T> v = convert(Get(section, key));
        if (v)
            out = *v;
        return v.has_value();
    }
    bool Int16(const QString& section, const QString& key, qint16& out) { return Field(section, key, out, ToInt16); }
    bool Int32(const QString& section, const QString& key, qint32& out) { return Field(section, key, out, ToInt32); }
    bool Bool(const QString& section, const QString& key, bool& out) { return Field(section, key, out, ToBool); }
    // Optional keys keep their default when missing or not a number.
    void OptionalInt16(const QString& section, const QString& key, qint16& out) { Int16(section, key, out); }

    // 16-bit counters of the record overflow into a fault, as the counts
    // were 16-bit Integers.
    static bool Add16(qint16& counter, qint16 amount)
    {
        // The sum is formed in int so that the range can be tested before narrowing: 32767 + 1 is
        // seen as 32768 and refused, and the counter stays at 32767.
        const int sum = int(counter) + int(amount);
        if (sum < -32768 || sum > 32767)
            return false;
        counter = static_cast<qint16>(sum);
        return true;
    }

    bool ReadCommonNetwork();
    bool ReadCommonOpc();
    bool ReadControllerNetwork(int c, bool& modbus);
    bool ReadControllerOpc(int c);
    bool ReadSlots(int c);
    bool ReadSlot(int c, int s, const QString& value);
    // Byte entries of a DI, DO or AO slot in `map` from position `pos`.
    template <size_t N>
    bool MapBytes(std::array<IoMapRecord, N>& map, int& pos, int c, int s, int bytes, bool withSlotBase);
    bool BuildModbusTemplates(ControllerRecord& rec);
    void FinishOpc();

    IniText ini_;
    ControllerTable& t_;
    // Running positions: per controller on the network path, over the whole
    // plant on the OPC path.
    int di_ = 0;
    int do_ = 0;
    int ai_ = 0;
    // Advances only on the OPC path, because ReadSlot returns before mapping an AO card on the
    // network path.
    int ao_ = 0;
};

const QString Common = QStringLiteral("COMMON");

// The order matters: the controller count decides whether anything else is needed, and OPC_Enable
// must be in the table before any slot is read, since ReadSlot picks its target maps by it.
bool ControllersIniReader::Read()
{
    if (!Int16(Common, QStringLiteral("NumControllers"), t_.NumControllers))
        return false;
    // No controllers is a valid setup, so the remaining keys are not required then.
    if (t_.NumControllers == 0)
        return true;
    // Optional: without a usable value the 1500 preset by ReadControllersIniBytes stays.
    if (const std::optional<qint32> v = ToInt32(Get(Common, QStringLiteral("TimeOut_SwOffMin"))))
        t_.TimeOut_SwOffMin = *v;
    if (!Int16(Common, QStringLiteral("MaxNumSlots"), t_.MaxNumSlots)
        || !Int16(Common, QStringLiteral("MaxNumChannInSlot"), t_.MaxNumChannInSlot))
        return false;
    // Cleared first and read through a local, so a faulty key leaves false in the table and not an
    // earlier value.
    t_.LitlEndian = false;
    bool litlEndian = false;
    if (!Bool(Common, QStringLiteral("LitlEndian"), litlEndian))
        return false;
    t_.LitlEndian = litlEndian;
    if (!Bool(Common, QStringLiteral("OPC_Enable"), t_.OPC_Enable))
        return false;
    return t_.OPC_Enable ? ReadCommonOpc() : ReadCommonNetwork();
}

bool ControllersIniReader::ReadCommonNetwork()
{
    if (!Int32(Common, QStringLiteral("Time_Read_Moto"), t_.Time_Read_Moto)
        || !Int32(Common, QStringLiteral("Time_Connect_PLC"), t_.Time_Connect_PLC))
        return false;
    // Each controller can only set this to true, so it ends up true if at least one of them uses
    // Modbus TCP. The table receives it only after all controllers were read without a fault.
    bool modbus = false;
    for (int n = 1; n <= t_.NumControllers; ++n) {
        if (!ReadControllerNetwork(n - 1, modbus))
            return false;
    }
    t_.ModbusTcpWanted = modbus;
    return true;
}

bool ControllersIniReader::ReadCommonOpc()
{
    if (!Int32(Common, QStringLiteral("Time_Read_Moto"), t_.Time_Read_Moto))
        return false;
    // The text keys on this path are taken as they come; unlike the numbers, a missing one does
    // not end the pass.
    t_.OPC_Name = Get(Common, QStringLiteral("OPC_Name"));
    t_.OPC_Connect_Name = Get(Common, QStringLiteral("OPC_Connect_Name"));
    if (!Int32(Common, QStringLiteral("OPC_Time_Delay"), t_.OPC_Time_Delay)
        || !Bool(Common, QStringLiteral("OPC_Tag_Array"), t_.OPC_Tag_Array))
        return false;
    t_.OPC_Tag_Connect_Read = Get(Common, QStringLiteral("OPC_Tag_Connect_Read"));
    t_.OPC_Tag_ConectWrite = Get(Common, QStringLiteral("OPC_Tag_ConectWrite"));
    if (!Int32(Common, QStringLiteral("Time_Connect_PLC"), t_.Time_Connect_PLC))
        return false;
    // Must be read before FinishOpc, which writes AnalogShift into the analog item name.
    OptionalInt16(Common, QStringLiteral("AnalogShift"), t_.AnalogShift);
    OptionalInt16(Common, QStringLiteral("GroupUpdateRate"), t_.GroupUpdateRate);
    OptionalInt16(Common, QStringLiteral("OPC_CallPeriod"), t_.OPC_CallPeriod);
    for (int n = 1; n <= t_.NumControllers; ++n) {
        if (!ReadControllerOpc(n - 1))
            return false;
    }
    // Only after the last controller do the positions and AiCount hold the totals of the whole
    // plant that the item names need.
    FinishOpc();
    return true;
}

// Sections count from 1 while indexes count from 0: index 0 reads Controller_1.
QString SectionName(int c)
{
    return QStringLiteral("Controller_") + QString::number(c + 1);
}

// Shorter text is filled with blanks on the right: 8 characters get 7 blanks, and empty text
// becomes 15 blanks.
QString FixedIpAddr(const QString& text)
{
    return text.trimmed().left(IpAddrWidth).leftJustified(IpAddrWidth, QLatin1Char(' '));
}

bool ControllersIniReader::ReadControllerNetwork(int c, bool& modbus)
{
    // NumControllers comes from the file unchecked, so this test is what keeps the index inside
    // Entries.
    if (c >= ControllerTableSize)
        return false;
    const QString section = SectionName(c);
    ControllerRecord& rec = t_.Entries[static_cast<size_t>(c)];
    // Only the exact word marks a controller as absent on this path.
    if (Get(section, QStringLiteral("Exist")) == QLatin1String("False"))
        return true;
    rec.Exist = true;
    if (!Int16(section, QStringLiteral("Communication"), rec.Communication)
        || !Int16(section, QStringLiteral("Protocol"), rec.Protocol))
        return false;
    rec.IP_addr = FixedIpAddr(Get(section, QStringLiteral("IP_addr")));
    if (!Int16(section, QStringLiteral("Port"), rec.Port)
        || !Bool(section, QStringLiteral("ConnecToPlc"), rec.ConnecToPlc))
        return false;
    if (rec.ConnecToPlc) {
        if (!Int16(section, QStringLiteral("ContolPlc"), rec.ContolPlc)
            || !Int16(section, QStringLiteral("CardPlc"), rec.CardPlc)
            || !Int16(section, QStringLiteral("ChanPlc"), rec.ChanPlc)
            || !Int16(section, QStringLiteral("ContolScada"), rec.ContolScada)
            || !Int16(section, QStringLiteral("CardScada"), rec.CardScada)
            || !Int16(section, QStringLiteral("ChanScada"), rec.ChanScada)
            || !Int16(section, QStringLiteral("AddrContr"), rec.AddrContr))
            return false;
    }
    // Each controller has its own Modbus maps, so positions start again at 0. Without this the
    // second controller's entries would begin where the first one's ended.
    di_ = do_ = ai_ = 0;
    if (!ReadSlots(c))
        return false;
    // The templates carry the channel totals, so they can be built only after ReadSlots has summed
    // them.
    if (rec.Protocol == ProtocolModbusTcp) {
        modbus = true;
        if (!BuildModbusTemplates(rec))
            return false;
    }
    return true;
}

bool ControllersIniReader::ReadControllerOpc(int c)
{
    if (c >= ControllerTableSize)
        return false;
    const QString section = SectionName(c);
    ControllerRecord& rec = t_.Entries[static_cast<size_t>(c)];
    const QString exist = Get(section, QStringLiteral("Exist"));
    // Here a missing or empty value also means absent, while the network path takes it as present.
    // The comparison is case-sensitive on both paths.
    if (exist.isEmpty() || exist == QLatin1String("False"))
        return true;
    rec.Exist = true;
    if (!Int16(section, QStringLiteral("Communication"), rec.Communication)
        || !Int16(section, QStringLiteral("Protocol"), rec.Protocol))
        return false;
    rec.IP_addr = FixedIpAddr(Get(section, QStringLiteral("IP_addr")));
    if (!Int16(section, QStringLiteral("AddrContr"), rec.AddrContr))
        return false;
    // The positions are not reset, because the OPC maps are shared by the plant: if the first
    // controller maps 4 DI bytes, the next one's start at entry 4.
    return ReadSlots(c);
}

bool ControllersIniReader::ReadSlots(int c)
{
    const QString section = SectionName(c);
    ControllerRecord& rec = t_.Entries[static_cast<size_t>(c)];
    if (!Int16(section, QStringLiteral("NumSlots"), rec.NumSlots))
        return false;
    // A controller without slots is not a fault; it is marked absent again, undoing the Exist set
    // by the caller.
    if (rec.NumSlots < 1) {
        rec.Exist = false;
        return true;
    }
    for (int k = 1; k <= rec.NumSlots; ++k) {
        // A NumSlots beyond the table still reads the slots that fit, then ends the pass before
        // indexing past Slots.
        if (k > SlotTableSize)
            return false;
        if (!ReadSlot(c, k - 1, Get(section, QStringLiteral("St_") + QString::number(k))))
            return false;
    }
    return true;
}

// Writes one entry per byte from `pos` and then moves `pos` past them: with pos 3 and 2 bytes,
// entries 3 and 4 get byte indexes 0 and 1, and pos becomes 5. N is deduced from the map, so the
// limit is that map's own size. On a fault pos stays, though entries already written remain.
template <size_t N>
bool ControllersIniReader::MapBytes(
    std::array<IoMapRecord, N>& map, int& pos, int c, int s, int bytes, bool withSlotBase)
{
    // A card without bytes takes no entries and leaves its SlotByteBase untouched.
    if (bytes <= 0)
        return true;
    for (int b = 0; b < bytes; ++b) {
        const int at = pos + b;
        // The index within the slot is a byte.
        if (at < 0 || at >= int(N) || b > 255)
            return false;
        map[static_cast<size_t>(at)] = { quint8(c), quint8(s), quint8(b) };
    }
    if (withSlotBase) {
        // The output layer finds a slot's bytes through this table, which
        // only holds the first 32 controllers.
        if (c >= SlotByteBaseControllers)
            return false;
        // Stored before pos advances, so it is this slot's first byte and not the next slot's.
        t_.SlotByteBase[static_cast<size_t>(c)][static_cast<size_t>(s)] = static_cast<qint16>(pos);
    }
    pos += bytes;
    return true;
}

// Takes a value such as DI_16, a type and a channel count split at the underscore; further parts
// are ignored. A missing or empty value splits into a single part and is therefore a fault, so an
// unused slot has to say NO.
bool ControllersIniReader::ReadSlot(int c, int s, const QString& value)
{
    ControllerRecord& rec = t_.Entries[static_cast<size_t>(c)];
    SlotRecord& slot = rec.Slots[static_cast<size_t>(s)];
    if (value == QLatin1String("NO")) {
        slot.Kind = SlotNone;
        return true;
    }
    const QStringList parts = value.split(QLatin1Char('_'));
    if (parts.size() < 2)
        return false;
    const std::optional<qint16> count = ToInt16(parts.at(1));
    if (!count)
        return false;
    slot.Channels = *count;
    // Bytes that hold every channel of the slot: a card of 4 or 12 inputs
    // still needs its last, partly used byte.
    const int bytes = *count > 0 ? (*count + 7) / 8 : 0;
    const QString& type = parts.at(0);
    const bool opc = t_.OPC_Enable;
    const size_t ci = static_cast<size_t>(c);

    if (type == QLatin1String("DO")) {
        slot.Kind = SlotDo;
        // Taken before the count is added, so it is the slot's first channel within its
        // controller: after a DO card of 16 channels, the next DO card has base 16.
        slot.Base = rec.DoChannels;
        if (!Add16(rec.DoSlots, 1) || !Add16(rec.DoChannels, *count))
            return false;
        return opc ? MapBytes(t_.OpcDoMap, do_, c, s, bytes, true)
                   : MapBytes(t_.ModbusDoMap[ci], do_, c, s, bytes, true);
    }
    if (type == QLatin1String("DI")) {
        slot.Kind = SlotDi;
        slot.Base = rec.DiChannels;
        if (!Add16(rec.DiSlots, 1) || !Add16(rec.DiChannels, *count))
            return false;
        return opc ? MapBytes(t_.OpcDiMap, di_, c, s, bytes, true)
                   : MapBytes(t_.ModbusDiMap[ci], di_, c, s, bytes, true);
    }
    if (type == QLatin1String("AO")) {
        // Analog outputs are served only through OPC; on the controller
        // network an AO card is left as it was.
        if (!opc)
            return true;
        slot.Kind = SlotAo;
        slot.Base = rec.AoChannels;
        if (!Add16(rec.AoSlots, 1) || !Add16(rec.AoChannels, *count))
            return false;
        // No slot base is recorded for analog outputs, as the false says.
        return MapBytes(t_.OpcAoMap, ao_, c, s, bytes, false);
    }
    if (type == QLatin1String("AI")) {
        slot.Kind = SlotAi;
        slot.Base = rec.AiChannels;
        // AiChannels counts within the controller, while AiCount runs on over all of them and
        // later sizes the OPC analog item.
        if (!Add16(rec.AiSlots, 1) || !Add16(rec.AiChannels, *count) || !Add16(t_.AiCount, *count))
            return false;
        // Analog inputs map one entry per channel instead of per byte: with ai_ at 8, a card of 4
        // fills entries 8 to 11 and leaves ai_ at 12. The parameter is generic because the OPC and
        // Modbus maps are separate tables that may differ in type.
        auto mapChannels = [&](auto& map) {
            const int size = int(map.size());
            for (int b = 0; b < *count; ++b) {
                const int at = ai_ + b;
                if (at < 0 || at >= size || b > 255)
                    return false;
                map[static_cast<size_t>(at)] = { quint8(c), quint8(s), quint8(b) };
            }
            ai_ += *count;
            return true;
        };
        return opc ? mapChannels(t_.OpcAiMap) : mapChannels(t_.ModbusAiMap[ci]);
    }
    return true;  // an unknown type keeps only its channel count
}

bool ControllersIniReader::BuildModbusTemplates(ControllerRecord& rec)
{
    // Unit 1, function, start address 0, quantity; big-endian as Modbus sends it.
    auto quantity = [](std::array<quint8, RequestTemplateSize>& req, quint8 function, qint16 count) {
        // The quantity is split into high and low byte: 300 channels give 1 and 44.
        const quint16 q = static_cast<quint16>(count);
        req = { 1, function, 0, 0, quint8(q >> 8), quint8(q & 0xFF), 0 };
    };
    // The function codes are those of Modbus: 2 reads discrete inputs, 1 reads coils and 4 reads
    // input registers. A kind without channels keeps its template as it was.
    if (rec.DiChannels > 0)
        quantity(rec.DiRequest, 2, rec.DiChannels);
    if (rec.DoChannels > 0)
        quantity(rec.DoRequest, 1, rec.DoChannels);
    if (rec.AiChannels > 0) {
        // The input-register quantity was kept in one byte.
        if (rec.AiChannels > 255)
            return false;
        quantity(rec.AiRequest, 4, rec.AiChannels);
    }
    return true;
}

// Empties the pending OPC writes and derives the block lengths and item names from the finished
// totals. A block with a total of 0 gets no name here.
void ControllersIniReader::FinishOpc()
{
    t_.OpcBitWrites.clear();
    t_.OpcMarkerWrites.clear();
    // The blocks are as long as the bytes mapped into them, so no card loses
    // the channels of a partly used last byte.
    t_.DiByteCount = static_cast<qint16>(di_);
    t_.DoByteCount = static_cast<qint16>(do_);
    const QString& prefix = t_.OPC_Connect_Name;
    // An exclamation mark in the prefix selects symbolic names, so X! gives X!DI1. Otherwise the
    // name is an address with a length: prefix X and 4 input bytes give XIB0,4.
    const bool named = prefix.contains(QLatin1Char('!'));
    if (t_.DiByteCount > 0)
        t_.OpcItemNames[0]
            = named ? prefix + QLatin1String("DI1") : prefix + QLatin1String("IB0,") + QString::number(t_.DiByteCount);
    if (t_.DoByteCount > 0)
        t_.OpcItemNames[2]
            = named ? prefix + QLatin1String("DO1") : prefix + QLatin1String("QB0,") + QString::number(t_.DoByteCount);
    // Counted in channels, not bytes: an AnalogShift of 64 and 8 inputs give IW64,8 after the
    // prefix.
    if (t_.AiCount > 0)
        t_.OpcItemNames[3] = named ? prefix + QLatin1String("AI1")
                                   : prefix + QLatin1String("IW") + QString::number(t_.AnalogShift) + QLatin1Char(',')
                + QString::number(t_.AiCount);
}

}  // namespace

QString ReadControllersIni(const QString& programFolder, ControllerTable& table)
{
    // Set before the file is looked up, so the table holds these defaults even when the file is
    // missing.
    table.NumControllers = 31;
    table.MaxNumSlots = 8;
    table.MaxNumChannInSlot = 8;
    const QString path = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/controllers.ini"));
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Отсутствует  файл ") + path + QStringLiteral("  РАБОТА НЕВОЗМОЖНА!");
    // A file that cannot be read has no keys, so its first key is missing.
    QFile file(path);
    return ReadControllersIniBytes(OpenPlainFile(file) ? file.readAll() : QByteArray(), path, table);
}

// Sets the defaults itself, since it can be called with bytes directly. `path` is used only in the
// message; an empty result means success.
QString ReadControllersIniBytes(const QByteArray& bytes, const QString& path, ControllerTable& table)
{
    table.NumControllers = 31;
    table.MaxNumSlots = 8;
    table.MaxNumChannInSlot = 8;
    table.TimeOut_SwOffMin = 1500;
    ControllersIniReader reader(bytes, table);
    if (!reader.Read())
        return QStringLiteral("Ошибка в файле ") + path;
    return {};
}

// Shows the fault and returns normally; the caller gets no result, and the table keeps whatever
// was assigned before the fault.
void LoadControllersIni(const QString& programFolder, ControllerTable& table, DialogService& dialogs)
{
    const QString fault = ReadControllersIni(programFolder, table);
    if (!fault.isEmpty())
        dialogs.Notify(fault);
}

}  // namespace granary
