#include "engine/processors/flaps.h"

#include "alarms/equip_event_archive.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "engine/processors/gate_drive.h"
#include "mimic/element_display.h"
#include "mimic/mnemo_lamps.h"
#include "mimic/position_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "sites/site_hooks.h"
#include "fieldbus/field_bus_state.h"

namespace granary {

namespace {

constexpr qint16 DirectOutputs = 128;
constexpr int RepairShown = 4;
// Node number that marks a flap on the Modbus ASCII link at the two plants
// whose flaps report through it.
constexpr int ModbusAscNode = 4;

// The sites with plant I/O on Modbus ASCII read a flap's position back over
// that link: after each move the link asks device 1 for the two drive
// channels on its next two ticks.
void QueueSiteRequest(PlantContext& plant, const EquipRecord& eq)
{
    if (!plant.settings.Site.HasModbusAscPlantIo())
        return;
    if (eq.Chan[0].Controller != ModbusAscNode)
        return;
    ModbusAscGateRequest& request = plant.fieldBus.MbAscGate;
    request.Addr = 1;
    request.Func = 1;
    request.Data = 4;
    request.Req1 = { 1, static_cast<quint8>(eq.Chan[0].Card), static_cast<quint8>(eq.Chan[0].Channel), 1 };
    request.Req2 = { 1, static_cast<quint8>(eq.Chan[1].Card), static_cast<quint8>(eq.Chan[1].Channel), 1 };
    request.State = 3;
}

// Three-position codes: 8 x InBits(4) + 4 x InBits(5) + 2 x InBits(6) + InBits(7).
constexpr int Flap3Left = 6;
constexpr int Flap3Right = 9;
constexpr int Flap3Down = 10;

}  // namespace

void ProcessFlap(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];

    // The first scan only marks flaps saved in repair.
    if (plant.cycle.FirstCycle) {
        if (eq.RepairMark < 0) {
            st.InRepair = 1;
            st.ShownState = RepairShown;
            ShowEquipState(plant, index, RepairShown);
        }
        return;
    }

    // A move under way completes also while the flap is in repair or local.
    if ((eq.Flags & DirectOutputs) != 0)
        DriveGateOutputs(plant, index);

    if (st.InRepair != 0 || eq.LocalControl != 0)
        return;

    // A negative flag word (bit 15) does not invert, unlike the gates.
    const int p1 = EndSwitchMade(st.InBits[2], eq.Chan[2].Flags > 0) ? 1 : 0;
    const int p2 = EndSwitchMade(st.InBits[3], eq.Chan[3].Flags > 0) ? 1 : 0;
    const qint16 code = static_cast<qint16>(p2 * 2 + p1);

    if (code != st.RunState) {
        st.RunState = code;
        if (plant.settings.Site.ColoursLinesByFlaps())
            ColorSiteLines(plant);
    }
    if (st.ShownState == code + 1)
        return;
    if (code == 1) {
        ArchEquipEvent(plant, index, 0x4000, 0, NoValue, NoValue, 0);
        QueueSiteRequest(plant, eq);
    } else if (code == 2) {
        ArchEquipEvent(plant, index, 0, 0, NoValue, NoValue, 0);
        QueueSiteRequest(plant, eq);
    }
    st.ShownState = static_cast<qint16>(code + 1);
    ShowFlapState(plant, index, code + 1);
}

void ProcessFlap3(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const auto& in = st.InBits;
    // The raw bytes, as read: an unconfigured input (255) gives no position.
    const int code = 8 * in[4] + 4 * in[5] + 2 * in[6] + in[7];
    ElementDisplayRecord* element = plant.mimic.Element(index);

    int position = -1;  // 0 left, 1 down, 2 right: the lamp lit and the widget pair shown
    if (code == Flap3Left)
        position = 0;
    else if (code == Flap3Down)
        position = 1;
    else if (code == Flap3Right)
        position = 2;

    if (position < 0) {
        if (st.RunState == 0)
            return;
        st.RunState = 0;
        // While the flap travels no position is shown at all.
        if (element)
            element->Flap3Visible = {};
        return;
    }
    if (st.RunState == code)
        return;
    st.RunState = static_cast<qint16>(code);
    if (element) {
        // Widget pairs in the order left, right, down.
        const int pair = position == 0 ? 0 : position == 2 ? 1 : 2;
        element->Flap3Visible = {};
        element->Flap3Visible[static_cast<size_t>(pair * 2)] = true;
        element->Flap3Visible[static_cast<size_t>(pair * 2 + 1)] = true;
    }
    if (plant.cycle.FirstCycle)
        return;
    for (int lamp = 0; lamp < 3; ++lamp)
        SetMnemoLamp(plant, index, lamp, lamp == position ? 2 : 0);
}

}  // namespace granary
