/*
 * Carries out the mimic's menu commands for gates, two-way flaps, taps and three-position flaps.
 * Each command takes the element number, checks it before touching the tables, and for movements
 * other than stops also refuses an element in repair. Work mode leads to the real drive commands,
 * with the travel time checked first for gates and flaps; demonstration mode changes simulated
 * outputs instead. Commands that open a window only return a request naming the window and the
 * element, which is empty when there is nothing to open. The code holds no state of its own:
 * repair, blocking and the start exemption live in the plant's state records.
 */
#include "commands/gate_menu.h"

#include "commands/command_frames.h"
#include "commands/demo_positions.h"
#include "commands/demo_switching.h"
#include "commands/equip_access.h"
#include "commands/equip_switching.h"
#include "commands/flap3_commands.h"
#include "commands/gate_commands.h"
#include "commands/gate_form.h"
#include "commands/operator_traces.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/gate_view.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "commands/gate_open_checks.h"

#include <optional>

namespace granary {

using commands_detail::LogRefused;
using commands_detail::Record;
using commands_detail::State;
using commands_detail::Valid;

namespace {

// The largest travel time (seconds) whose tenths fit the 16-bit signed time
// argument of the gate commands.
constexpr int MaxGateTravel = 3276;
constexpr int MaxFlap3Travel = 255;  // the three-position flap frame carries it in a byte

bool InRepair(PlantContext& plant, int index)
{
    return State(plant, index).InRepair != 0;
}

// The gate commands' time word, TimeParam x 10; nullopt (logged) when the
// travel time does not fit.
std::optional<int> GateTimeWord(const PlantContext& plant, const char* command, int index)
{
    const int travel = Record(plant, index).TimeParam;
    // 3276 s gives 32760, still below the signed limit of 32767, while 3277 s would give 32770 and
    // is refused. Zero is accepted.
    if (travel < 0 || travel > MaxGateTravel) {
        LogRefused(command, index, QStringLiteral("travel time %1 s does not fit 0..%2").arg(travel).arg(MaxGateTravel));
        return std::nullopt;
    }
    return travel * 10;
}

// Unlike GateTimeWord, this hands on the seconds unscaled: 255 passes as 255, and 256 is logged
// and refused.
std::optional<int> Flap3Time(const PlantContext& plant, const char* command, int index)
{
    const int travel = Record(plant, index).TimeParam;
    if (travel < 0 || travel > MaxFlap3Travel) {
        LogRefused(command, index, QStringLiteral("travel time %1 s does not fit 0..%2").arg(travel).arg(MaxFlap3Travel));
        return std::nullopt;
    }
    return travel;
}

MenuWindow PropertyWindow(GatePropertyDialog dialog)
{
    switch (dialog) {
    case GatePropertyDialog::GateMarker: return MenuWindow::frmProperty_GateMarker;
    case GatePropertyDialog::VentGateModb: return MenuWindow::prop_VentGateModb;
    case GatePropertyDialog::VentGate: break;
    }
    return MenuWindow::prop_VentGate;
}

// Callers have already checked the element and its repair state. The level is 255 for open and 0
// for closed in both modes; StartDelay is turned from seconds into milliseconds, 5 becoming 5000,
// and only work mode uses it.
void SwitchTap(PlantContext& plant, int index, bool open)
{
    const qint32 timeMs = qint32(Record(plant, index).StartDelay) * 1000;
    if (plant.settings.WorkMode) {
        SwitchEquipFromMenu(plant, index, open ? 255 : 0, timeMs);
    } else {
        MachineRunState(State(plant, index)).DemoFault() = 0;
        SetTapOutputs(plant, index, open ? 255 : 0);
    }
}

using Flap3Network = void (*)(PlantContext&, int, int);
using Flap3Demo = void (*)(PlantContext&, int);

// Shared path of the three flap moves. The command name serves only the log line of a refused
// travel time. A null demo function means that nothing happens in demonstration mode, whereas the
// network function is called without a test and must be given.
void MoveFlap3(PlantContext& plant, int element, const char* command, Flap3Network network, Flap3Demo demo)
{
    if (!Valid(plant, element) || InRepair(plant, element))
        return;
    if (plant.settings.WorkMode) {
        if (const std::optional<int> time = Flap3Time(plant, command, element))
            network(plant, element, *time);
    } else if (demo) {
        demo(plant, element);
    }
}

}  // namespace

void mnuGateOff_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element) || InRepair(plant, element))
        return;
    if (plant.settings.WorkMode) {
        // A travel time out of range leaves before the trace below, so the operator's record shows
        // no close that was never sent.
        const std::optional<int> time = GateTimeWord(plant, "mnuGateOff", element);
        if (!time)
            return;
        GateClose(plant, element, *time, GateMoveCode::Move);
    } else {
        StopEquipOutputs(plant, element);
    }
    TraceOperatorCommand(plant, element, CommandText::Close, OperatorEvent::Gate, OperatorEvent::Off);
}

// Works on a gate in repair as well, so a moving gate can still be halted. The fixed 1 is a time
// word of 100 ms, not the gate's own travel time, so no range check is needed.
void mnuGateStop_Click(PlantContext& plant, int element)
{
    if (Valid(plant, element) && plant.settings.WorkMode)
        GateStop(plant, element, 1);
}

// The route checks come before the mode is chosen and so apply to the demonstration too. False
// means that a check or the travel time stopped the opening; in that case no trace is written
// here.
bool mnuGateOn_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element) || InRepair(plant, element))
        return false;
    if (plant.settings.CropControlEnabled && !CheckGateRouteWork(plant, element))
        return false;
    if (!CheckGateInRoute(plant, element))
        return false;
    if (plant.settings.WorkMode) {
        const std::optional<int> time = GateTimeWord(plant, "mnuGateOn", element);
        if (!time)
            return false;
        GateOpen(plant, element, *time, GateMoveCode::Move);
    } else {
        StartEquipOutputs(plant, element);
    }
    TraceOperatorCommand(plant, element, CommandText::Open, OperatorEvent::Gate, OperatorEvent::On);
    return true;
}

// Sets the repair state and does not toggle it, so choosing it twice leaves the gate in repair and
// writes a second trace. Blocked is set along with InRepair, but the way out of repair clears only
// InRepair.
void mnuGateRepare_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return;
    TraceOperatorCommand(plant, element, CommandText::Repair, OperatorEvent::Machine, OperatorEvent::IntoRepair);
    EquipStateRecord& st = State(plant, element);
    st.InRepair = 1;
    st.Blocked = 1;
    ShowEquipState(plant, element, CommandPicture::GateRepair);
    StoreRepairMark(plant, element, true);
}

void mnuGateNoRepare_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return;
    // The gate's interlocks stay as they are: leaving repair does not restore them.
    State(plant, element).InRepair = 0;
    ShowEquipState(plant, element, CommandPicture::Norm);
    TraceOperatorCommand(
        plant, element, CommandText::GateOutOfRepair, OperatorEvent::Machine, OperatorEvent::OutOfRepair);
    StoreRepairMark(plant, element, false);
}

// Gives code outside this unit the same dialog-to-window mapping that mnuGateAddr_Click uses.
MenuWindow GatePropertyWindow(GatePropertyDialog dialog)
{
    return PropertyWindow(dialog);
}

MenuRequest mnuGateAddr_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { PropertyWindow(GatePropertyDialogFor(Record(plant, element))), element };
}

MenuRequest mnuGateHistory_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::frmArchStatus, element };
}

// Does nothing in work mode, so it changes only the simulated outputs.
void mnuAccidGate_Click(PlantContext& plant, int element)
{
    if (Valid(plant, element) && !plant.settings.WorkMode)
        SetBothOutputsOn(plant, element);
}

MenuRequest mnuGateAuto_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::frmGateAuto, element };
}

bool mnuStartFailure_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return false;
    double& exempt = GateState(State(plant, element)).StartExempt();
    // The field is a double used as a flag, where above zero means exempt. A value of 1 becomes 0
    // and returns false; 0 becomes 1 and returns true.
    exempt = exempt > 0 ? 0.0 : 1.0;
    return exempt > 0;
}

bool GateStartExempt(const PlantContext& plant, int element)
{
    // The range test must stay on the left of the &&, because the table is indexed directly on the
    // right.
    return Valid(plant, element) && GateState(plant.tables.EquipState[static_cast<size_t>(element)]).StartExempt() > 0;
}

MenuRequest mnuGateOp_Click(PlantContext& plant, int element, int protocolGate)
{
    if (!Valid(plant, element))
        return {};
    // The site setting wins over the protocol number: with it on, even a protocol value that has
    // no window below opens the flap switch.
    if (plant.settings.Site.OpensFlapSwitchForGates())
        return { MenuWindow::frmFlapSwitch, element };
    switch (protocolGate) {
    case 0: return { MenuWindow::frmGateOpBelm, element };
    case 4: return { MenuWindow::frmGateOp, element };
    case 6: return { MenuWindow::frmGateOpOPC, element };
    default: return {};
    }
}

// Left is the closing direction, as in GateMove for items under local control. The demonstration
// branch returns before the travel time is looked at, so a value such as 4000 s blocks only the
// work mode command.
void ExecFlapLeft(PlantContext& plant, int index)
{
    if (!Valid(plant, index) || InRepair(plant, index))
        return;
    if (!plant.settings.WorkMode) {
        FlapLeft(plant, index);
        return;
    }
    if (const std::optional<int> time = GateTimeWord(plant, "ExecFlapLeft", index))
        GateClose(plant, index, *time, GateMoveCode::Move);
}

// Right is the opening direction, the mirror of ExecFlapLeft with the same order of checks.
void ExecFlapRight(PlantContext& plant, int index)
{
    if (!Valid(plant, index) || InRepair(plant, index))
        return;
    if (!plant.settings.WorkMode) {
        FlapRight(plant, index);
        return;
    }
    if (const std::optional<int> time = GateTimeWord(plant, "ExecFlapRight", index))
        GateOpen(plant, index, *time, GateMoveCode::Move);
}

// The trace is written in both modes and carries the machine event, not the gate event used by
// mnuGateOn_Click.
void TapOpen(PlantContext& plant, int index)
{
    if (!Valid(plant, index) || InRepair(plant, index))
        return;
    SwitchTap(plant, index, true);
    TraceOperatorCommand(plant, index, CommandText::Open, OperatorEvent::Machine, OperatorEvent::On);
}

void mnuTapClose_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element) || InRepair(plant, element))
        return;
    SwitchTap(plant, element, false);
    // A close is archived as a close (state 1), so the archive tells it from an opening.
    TraceOperatorCommand(plant, element, CommandText::Close, OperatorEvent::Machine, OperatorEvent::Off);
}

MenuRequest mnuTapAddr_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::prop_BMP, element };
}

void mnuFlap3LEFT_Click(PlantContext& plant, int element)
{
    MoveFlap3(plant, element, "mnuFlap3LEFT", Flap3CmdLeft, Flap3Left);
}

void mnuFlap3Right_Click(PlantContext& plant, int element)
{
    MoveFlap3(plant, element, "mnuFlap3Right", Flap3CmdRight, Flap3Right);
}

void mnuFlap3Down_Click(PlantContext& plant, int element)
{
    // Refused in repair like the other two moves: a flap in repair must not move.
    MoveFlap3(plant, element, "mnuFlap3Down", Flap3CmdDown, Flap3Down);
}

// Repair does not hold back the stop, unlike the three moves. It passes the flap's own travel
// time, where the gate stop passes a fixed 1, so the 0..255 limit applies here too.
void mnuFlap3Stop_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element) || !plant.settings.WorkMode)
        return;
    if (const std::optional<int> time = Flap3Time(plant, "mnuFlap3Stop", element))
        Flap3CmdStop(plant, element, *time);
}

// Lighter than the gate's version: Blocked is left alone and no operator trace is written. The
// stored mark is set as well, so the live state and the record agree.
void mnuFlap3Repare_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return;
    State(plant, element).InRepair = 1;
    ShowEquipState(plant, element, CommandPicture::Repair);
    StoreRepairMark(plant, element, true);
}

void mnuFlap3NoRepare_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return;
    // Clears the live state before the picture is redrawn, and then the stored mark, undoing the
    // steps of mnuFlap3Repare_Click.
    State(plant, element).InRepair = 0;
    ShowEquipState(plant, element, CommandPicture::Norm);
    StoreRepairMark(plant, element, false);
}

MenuRequest mnuFlap3Addr_Click(PlantContext& plant, int element)
{
    if (!Valid(plant, element))
        return {};
    return { MenuWindow::prop_Flap3, element };
}

}  // namespace granary
