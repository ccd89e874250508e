#include "engine/processors/gate.h"

#include "alarms/equip_event_archive.h"
#include "commands/demo_switching.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "engine/processors/gate_drive.h"
#include "plant/output_readback.h"
#include "interlocks/sensor_reactions.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/position_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/vb.h"

#include <optional>

namespace granary {

namespace {

namespace GateFlag {
inline constexpr qint16 OutputsAsFeedback = 8;  // position from the gate's own outputs
inline constexpr qint16 Hidden = 32;
inline constexpr qint16 DirectOutputs = 128;
}  // namespace GateFlag

constexpr quint8 CoilSource = 3;  // direct outputs are Modbus RTU coils
constexpr qint32 ScanCountLimit = 32768;
constexpr qint32 ScanCountRestart = 1024;
// Scans a gate waits after start-up before it paints and archives a
// position: the inputs settle first, so the start-up colours stay meanwhile.
constexpr qint32 SettleScans = 16;

// Position codes of RunState and the shown states and events that go with them.
constexpr qint16 Closed = 0;
constexpr qint16 Open = 1;
constexpr qint16 Between = 2;
constexpr qint16 Fault = 3;
constexpr int RepairShown = 5;

void Archive(PlantContext& plant, int index, int event)
{
    ArchEquipEvent(plant, index, event, 0, NoValue, NoValue, 0);
}

void Hide(PlantContext& plant, int index)
{
    if (ElementDisplayRecord* element = plant.mimic.Element(index))
        element->Hidden = true;
    if (plant.mimic.Layout)
        if (MimicElementRecord* created = plant.mimic.Layout->Element(index))
            created->Visible = false;
}

// One output read as feedback: nothing when node, card or channel is 0.
std::optional<bool> ReadOutputState(const PlantContext& plant, const ChanRecord& chan)
{
    const int node = chan.Controller & 0xFF;
    const int card = chan.Card & 0xFF;
    const int channel = chan.Channel & 0xFF;
    if (node == 0 || card == 0 || channel == 0)
        return std::nullopt;
    // The image holds nodes 1..32, cards 1..64, channels 1..32; an address
    // beyond reads as off.
    return plant.tables.Images.OutputImage.At(node - 1, card - 1, channel - 1) != 0;
}

qint16 PositionCode(bool closed, bool open)
{
    if (closed)
        return open ? Fault : Closed;
    return open ? Open : Between;
}

// Shows a position reached or travelled and archives it, after the settle
// scans; a running sensor trip closes the gate first, once per trip.
void ShowPosition(PlantContext& plant, int index, qint16 trip, int shown, int event)
{
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    if (st.ScanCount <= SettleScans)
        return;
    if (trip > 0 && st.FailReported == 0) {
        st.FailReported = VbTrue;
        CloseOnSensor(plant, index);
    }
    if (st.ShownState != shown) {
        ShowGateState(plant, index, shown);
        Archive(plant, index, event);
    }
}

}  // namespace

void ProcessGate(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const bool firstScan = plant.cycle.FirstCycle;

    ++st.ScanCount;
    if (st.ScanCount > ScanCountLimit)
        st.ScanCount = ScanCountRestart;

    if (firstScan) {
        if (eq.BellNum != 0)
            st.BellArmed = VbTrue;
        if ((eq.Flags & GateFlag::Hidden) != 0) {
            Hide(plant, index);
            if (eq.Chan[5].Flags > 0)
                Hide(plant, eq.Chan[5].Flags);
        }
    }

    if (st.InRepair != 0) {
        st.Countdown = 0;
        return;
    }

    if (firstScan) {
        if (eq.Deblock != 0)
            st.Blocked = 1;
        if (eq.RepairMark < 0) {
            st.InRepair = 1;
            st.Blocked = 1;
            st.ShownState = RepairShown;
            ShowEquipState(plant, index, RepairShown);
            StopEquipOutputs(plant, index);
            return;
        }
    }

    const bool feedbackFromOutputs = (eq.Flags & GateFlag::OutputsAsFeedback) != 0;
    const bool directOutputs = !feedbackFromOutputs && (eq.Flags & GateFlag::DirectOutputs) != 0;
    // A running direct-output sequence counts its own countdown down; taking
    // the cycle time off here as well would halve the changeover pause and
    // the travel time.
    const bool driveRunning = directOutputs && GateState(st).DriveStep() >= 1 && GateState(st).DriveStep() <= 4;
    if (!driveRunning) {
        if (st.Countdown < 1)
            st.Countdown = 0;
        else
            CountDown(st.Countdown, plant.cycle.CycleTimeMs);
    }

    const qint16 trip = CheckRunSensors(plant, index);
    if (trip == 0) {
        st.SensorTrip2 = 0;
        st.FailReported = 0;
    }

    const qint16 old = st.RunState;
    bool closed = false;
    bool open = false;
    if (!feedbackFromOutputs) {
        closed = EndSwitchMade(st.InBits[2], eq.Chan[2].Flags != 0);
        open = EndSwitchMade(st.InBits[3], eq.Chan[3].Flags != 0);
        if (directOutputs) {
            if (eq.DataSource == CoilSource)
                DriveGateOutputs(plant, index);
            else
                StepGateOutputs(plant, index, GateOutputPath::ControllerOutputs, closed, open);
        }
    } else if (const auto closedOut = ReadOutputState(plant, eq.Chan[2])) {
        closed = *closedOut;
        if (const auto openOut = ReadOutputState(plant, eq.Chan[3])) {
            open = *openOut;
            if (plant.settings.WorkMode)
                RequestOutputReadBack(plant, eq.Chan[3].Controller & 0xFF);
        }
    }

    const qint16 code = PositionCode(closed, open);
    if (code != old) {
        st.RunState = code;
        st.SensorTrip2 = 0;
        GateState(st).AutoOpened() = 0;
    }

    // The mimic and the archive follow the code as it stood before this scan,
    // so a new position shows on the scan after it is first seen.
    switch (old) {
    case Closed:
        if (st.ScanCount > SettleScans && st.ShownState != 1) {
            ShowGateState(plant, index, 1);
            Archive(plant, index, 0);
        }
        break;
    case Open:
        ShowPosition(plant, index, trip, 2, 0x4000);
        break;
    case Between:
        ShowPosition(plant, index, trip, 3, 0x100);
        break;
    case Fault:
    case 4:
        // Both end switches made: shown at once, nothing archived.
        if (st.ShownState != 4)
            ShowGateState(plant, index, 4);
        break;
    default:
        break;
    }
}

}  // namespace granary
