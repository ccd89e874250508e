/*
 * Looks elements up by index, by name or by controller address, reading the tables without
 * changing them. The optional number from SearchNumber can go straight into SearchIndexEquip,
 * whose result IndexSearchMessage turns into text. The two list searches walk up from 1 and end at
 * the first index that IsEquipIndex rejects.
 */
#include "commands/equip_search.h"

#include "model/equip_index.h"
#include "model/sensor_table.h"
#include "model/tables.h"
#include "util/text_trim.h"
#include "util/vb.h"

namespace granary {

namespace {

constexpr int AddressSlots = 12;

bool Matches(const ChanRecord& a, qint16 controller, qint16 card, qint16 channel)
{
    return a.Controller == controller && a.Card == card && a.Channel == channel;
}

}  // namespace

std::optional<qint16> SearchNumber(const QString& text)
{
    const std::optional<double> value = ParseNumber(text);
    if (!value)
        return std::nullopt;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return CInt(*value);
}

IndexSearch SearchIndexEquip(const Tables& tables, std::optional<qint16> index)
{
    // A missing number is answered like an index out of range; this test has to precede the access
    // to Equip.
    if (!index || !IsEquipIndex(tables, *index))
        return IndexSearch::NoSuchIndex;
    if (TrimPlanText(tables.Equip[static_cast<size_t>(*index)].Name).isEmpty())
        return IndexSearch::Unused;
    return IndexSearch::Found;
}

QString IndexSearchMessage(IndexSearch result)
{
    switch (result) {
    case IndexSearch::Found: return {};
    case IndexSearch::NoSuchIndex: return EquipSearchText::NoSuchIndex;
    case IndexSearch::Unused: return EquipSearchText::IndexUnused;
    }
    return {};
}

std::vector<int> SearchNameEquip(const Tables& tables, const QString& word)
{
    std::vector<int> found;
    const QString w = Trim(word);
    for (int j = 1; j <= tables.EquipCount; ++j) {
        if (!IsEquipIndex(tables, j))
            break;
        // An empty word is contained in every name, so it lists all the slots walked, unnamed ones
        // included.
        if (Trim(tables.Equip[static_cast<size_t>(j)].Name).contains(w, Qt::CaseSensitive))
            found.push_back(j);
    }
    return found;
}

std::vector<int> SearchAdressEquip(const Tables& tables, qint16 controller, qint16 card, qint16 channel)
{
    std::vector<int> found;
    for (int i = 1; i <= tables.EquipCount; ++i) {
        if (!IsEquipIndex(tables, i))
            break;
        const EquipRecord& eq = tables.Equip[static_cast<size_t>(i)];
        for (int j = 0; j < AddressSlots; ++j) {
            // The loops go on after a match: an element using the address in channel 0 and in one
            // sensor address is listed twice.
            if (Matches(eq.Chan[static_cast<size_t>(j)], controller, card, channel))
                found.push_back(i);
            const SensorRecord* sensor = tables.Sensors.At(i, j);
            if (!sensor)
                continue;
            for (const ChanRecord& addr : sensor->Addr) {
                if (Matches(addr, controller, card, channel))
                    found.push_back(i);
            }
        }
    }
    return found;
}

}  // namespace granary
