#include "engine/processors/status_pictures.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "interlocks/sensor_warn.h"
#include "mimic/level_picture.h"
#include "model/tables.h"
#include "fieldbus/field_bus_state.h"
#include "plant/status_element_view.h"

#include <algorithm>
#include <limits>

namespace granary {

namespace {

// Silence after which a field-bus device counts as lost, ms of cycle time.
constexpr qint32 LinkSilenceMs = 7000;
// Sensor slots a sensor element shows; slots 8..11 do not count.
constexpr int ShownSensorSlots = 8;

void ShowLevel(PlantContext& plant, int index, EquipStateRecord& st, int level)
{
    if (st.ShownState == level)
        return;
    ShowSiloLevel(plant, index, level);
    st.ShownState = static_cast<qint16>(level);
}

}  // namespace

void ShowLinkStateIndicator(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const int address = t.Equip[static_cast<size_t>(index)].Chan[0].Controller;
    if (address < 1 || address > FieldBusDevices)
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const qint16 replies = plant.fieldBus.BusReplyCount[static_cast<size_t>(address - 1)];
    if (replies == StatusElementState(st).RepliesSeen()) {
        // The silence keeps adding up while the lost picture is shown; it
        // stops at the type's ceiling instead of wrapping.
        const qint64 silent = qint64(st.Countdown) + plant.cycle.CycleTimeMs;
        st.Countdown = qint32(std::min<qint64>(silent, std::numeric_limits<qint32>::max()));
        if (st.Countdown > LinkSilenceMs && st.ShownState != 0) {
            ShowSiloLevel(plant, index, 0);
            st.ShownState = 0;
            st.Countdown = 0;
        }
    } else {
        st.Countdown = 0;
        ShowLevel(plant, index, st, 1);
    }
    StatusElementState(st).RepliesSeen() = replies;
}

void ShowSensorElementState(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    for (int slot = 0; slot < ShownSensorSlots; ++slot) {
        if (CheckSensorsWarn(plant, index, slot) > 0) {
            ShowLevel(plant, index, st, 0);
            return;
        }
    }
    ShowLevel(plant, index, st, 1);
}

}  // namespace granary
