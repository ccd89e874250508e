// controllers.ini from arbitrary bytes, in memory: the reader must stop
// cleanly on any fault, and whatever it keeps must stay inside the tables it
// indexes.
#include "startup/controllers_ini.h"

#include <cstdlib>
#include <memory>

using namespace granary;

namespace {

// Feeds arbitrary bytes to the controllers.ini reader and checks the table it fills; a broken rule
// aborts, which the fuzzer records as a crash. Each input gets a fresh table, and the checks also
// run after a reported fault, so a partly filled table must satisfy them too.
void Require(bool ok)
{
    if (!ok)
        std::abort();
}

template <typename Map> void CheckMap(const Map& map)
{
    for (const IoMapRecord& entry : map)
        Require(entry.Controller < ControllerTableSize && entry.Slot < SlotTableSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto table = std::make_unique<ControllerTable>();
    const QString fault = ReadControllersIniBytes(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("controllers.ini"), *table);
    // An empty string means the file was accepted; any fault must carry the fixed message prefix.
    Require(fault.isEmpty() || fault.startsWith(QStringLiteral("Ошибка в файле ")));

    for (const ControllerRecord& rec : table->Entries) {
        Require(rec.IP_addr.isEmpty() || rec.IP_addr.size() == 15);
        for (const SlotRecord& slot : rec.Slots)
            Require(slot.Kind >= SlotNone && slot.Kind <= SlotAi);
    }
    for (int c = 0; c < ControllerTableSize; ++c) {
        CheckMap(table->ModbusDiMap[static_cast<size_t>(c)]);
        CheckMap(table->ModbusDoMap[static_cast<size_t>(c)]);
        CheckMap(table->ModbusAiMap[static_cast<size_t>(c)]);
    }
    CheckMap(table->OpcDiMap);
    CheckMap(table->OpcDoMap);
    CheckMap(table->OpcAoMap);
    CheckMap(table->OpcAiMap);
    // These are counts, not indexes, so being equal to the map size is allowed.
    Require(table->DiByteCount >= 0 && table->DiByteCount <= OpcDigitalMapSize);
    Require(table->DoByteCount >= 0 && table->DoByteCount <= OpcDigitalMapSize);
    return 0;
}
