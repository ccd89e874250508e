/*
 * Finds and removes one recent message, and builds snapshot lists from the tables for the small
 * windows, keeping no state between calls. Text and index lists are filled in step, so line n of a
 * list belongs to entry n of its index list. Equipment indices are held within the real size of
 * the table before it is read.
 */
#include "alarms/list_views.h"

#include "model/tables.h"
#include "util/text_trim.h"

#include <algorithm>

namespace granary {

bool DeleteShownAlarm(QStringList& recent, int line, const QString& shownText)
{
    if (line < 0)
        return false;
    for (int k = line; k < recent.size(); ++k) {
        if (recent[k] == shownText) {
            recent.removeAt(k);
            return true;
        }
    }
    return false;
}

RepairLists BuildRepairLists(const Tables& tables)
{
    RepairLists lists;
    // The size is cast before the subtraction, so an empty table gives -1 and both loops are
    // skipped instead of wrapping round.
    const int last = std::min<int>(tables.EquipCount, int(tables.Equip.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        if (tables.Equip[size_t(i)].InUse == 0)
            continue;
        if (size_t(i) < tables.EquipState.size() && tables.EquipState[size_t(i)].InRepair != 0) {
            lists.equipLines.append(tables.Equip[size_t(i)].Name);
            lists.equipIndices.push_back(qint16(i));
        }
    }
    // The item's own repair mark plays no part here; an item with three marked sensors puts its
    // index in the list three times.
    for (int i = 1; i <= last; ++i) {
        const EquipRecord& item = tables.Equip[size_t(i)];
        if (item.InUse == 0)
            continue;
        for (int slot = 0; slot < SensorSlots; ++slot) {
            const SensorRecord* sensor = tables.Sensors.At(i, slot);
            // The repair mark is the sign bit of the first action word.
            if (!sensor || sensor->Kind == 0 || sensor->Flags[0] >= 0)
                continue;
            // Only the item name's padding goes: blanks it starts with are
            // the operator's text, kept as given.
            lists.sensorLines.append(TrimPlanTextEnd(item.Name) + QStringLiteral(" (") + TrimPlanText(sensor->Name)
                + QLatin1Char(')'));
            lists.sensorIndices.push_back(qint16(i));
        }
    }
    return lists;
}

std::vector<RouteEquipmentEntry> RouteEquipmentList(const Tables& tables, int routeIndex)
{
    std::vector<RouteEquipmentEntry> entries;
    if (routeIndex < 0 || size_t(routeIndex) >= tables.Routes.size())
        return entries;
    const RouteListRecord& list = tables.Routes[size_t(routeIndex)].Equipment;
    for (int j = 0; j < list.ItemCount(); ++j) {
        const int i = tables.CodeIndex(list.Items[size_t(j)]);
        if (i < 0 || size_t(i) >= tables.Equip.size())
            continue;
        entries.push_back({ qint16(i), tables.Equip[size_t(i)].Name });
    }
    return entries;
}

}  // namespace granary
