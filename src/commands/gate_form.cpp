/*
 * Keeps the state behind a gate's pop-up panel and turns its button presses into commands. Load or
 * Rebind stores the gate's index, and the handlers that touch the gate's records check that index
 * first. Close and open pass the repair check, opening also the route checks, and then go to the
 * plant in work mode or to the simulated outputs otherwise, followed by a log line and an archive
 * event. Repair changes the live state, the picture and a bit of the equipment record, which is
 * then saved to the plan. The widgets read the outcome from the view structure and the return
 * values.
 */
#include "commands/gate_form.h"

#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "commands/demo_switching.h"
#include "commands/equip_access.h"
#include "commands/gate_commands.h"
#include "model/equip_index.h"
#include "util/vb_color.h"
#include "mimic/element_display.h"
#include "model/equip_kinds.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "commands/gate_open_checks.h"
#include "util/file_lookup.h"
#include "util/vb_color.h"

namespace granary {

using namespace commands_detail;

namespace {

constexpr quint8 MarkerGateKind = 70;
constexpr quint8 CoilSource = 3;
constexpr qint16 RunStateOpen = 1;  // RunState of an open gate
constexpr int ShownClosed = 1;  // picture states of a gate
constexpr int ShownRepair = 5;
constexpr quint32 RepairBit = 0x80000000u;  // RepairMark: stored in repair

}  // namespace

GatePropertyDialog GatePropertyDialogFor(const EquipRecord& gate)
{
    // The kind is tested before the data source, so a marker gate with data source 3 still gets
    // the marker dialog.
    if (gate.PictureType == MarkerGateKind)
        return GatePropertyDialog::GateMarker;
    if (gate.DataSource == CoilSource)
        return GatePropertyDialog::VentGateModb;
    return GatePropertyDialog::VentGate;
}

GateFormView::GateFormView()
    : OpenColor(VbActiveBorder)
    , RepairColor(VbActiveBorder)
{
}

GateFormLogic::GateFormLogic(PlantContext& plant)
    : plant_(plant)
{
}

// Rebind keeps whatever index it is given, so the range is tested at each use and not once at
// binding.
bool GateFormLogic::Bound() const
{
    return IsEquipIndex(plant_.tables, index_);
}

void GateFormLogic::Load(int index)
{
    // Rebind must come first: the state below is read through index_. With an index outside the
    // tables the colours stay as they were.
    Rebind(index);
    if (!Bound())
        return;
    const EquipStateRecord& st = plant_.tables.EquipState[static_cast<size_t>(index_)];
    view_.RepairColor = st.InRepair == 1 ? VbHighlight : VbActiveBorder;
    view_.OpenColor = st.RunState == RunStateOpen ? VbGreen : VbActiveBorder;
}

void GateFormLogic::Rebind(int index)
{
    // Stored before the check, so a bad index unbinds the panel instead of leaving its buttons on
    // the previous gate. The caption and place then keep their old values.
    index_ = index;
    if (!Bound())
        return;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    view_.Caption = eq.Name;
    view_.LeftTwips = eq.PosLeft;
    view_.TopTwips = eq.PosTop;
}

// Reads the record without a check of its own, so callers must have tested Bound() already. The
// name and the command text are joined with nothing between them.
void GateFormLogic::LogCommand(const char* command)
{
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    WriteLogLine(plant_, eq.Name + QString::fromUtf8(command), 1);
}

bool GateFormLogic::lvGateButtonClose_Click()
{
    // The open mark goes even when the close is refused: the panel no longer
    // claims the gate open.
    view_.OpenColor = VbActiveBorder;
    return CloseSelectedGate();
}

// A click turned away by the binding or repair check returns before the log and the archive, so it
// leaves no entry in either.
bool GateFormLogic::CloseSelectedGate()
{
    if (!Bound())
        return false;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    if (plant_.tables.EquipState[static_cast<size_t>(index_)].InRepair != 0)
        return false;
    // TimeParam is in seconds and the command takes units of 100 ms: 30 s goes out as 300. The
    // demonstration branch uses no travel time.
    if (plant_.settings.WorkMode)
        GateClose(plant_, index_, eq.TimeParam * 10, GateMoveCode::Move);
    else
        StopEquipOutputs(plant_, index_);
    LogCommand("КОМАНДА:ЗАКРЫТЬ");
    ArchEquipEvent(plant_, index_, GateFormEvents::Command, GateFormEvents::CloseValue, NoValue, NoValue, 0);
    return true;
}

bool GateFormLogic::lvGateButtonOpen_Click()
{
    if (!OpenSelectedGate())
        return false;
    view_.OpenColor = VbGreen;
    return true;
}

bool GateFormLogic::OpenSelectedGate()
{
    if (!Bound())
        return false;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    if (plant_.tables.EquipState[static_cast<size_t>(index_)].InRepair != 0)
        return false;
    // The first route check runs only with crop control switched on, the second one on every
    // opening. Both stand before the choice of mode, so they hold in demonstration mode too.
    // Closing has neither.
    if (plant_.settings.CropControlEnabled && !CheckGateRouteWork(plant_, index_))
        return false;
    if (!CheckGateInRoute(plant_, index_))
        return false;
    if (plant_.settings.WorkMode)
        GateOpen(plant_, index_, eq.TimeParam * 10, GateMoveCode::Move);
    else
        StartEquipOutputs(plant_, index_);
    LogCommand("КОМАНДА:ОТКРЫТЬ");
    ArchEquipEvent(plant_, index_, GateFormEvents::Command, GateFormEvents::OpenValue, NoValue, NoValue, 0);
    return true;
}

// Repair does not hold a stop back, unlike open and close. The time word 1 stands for 100 ms, and
// nothing is logged or archived here.
void GateFormLogic::lvGateButtonStop_Click()
{
    if (Bound() && plant_.settings.WorkMode)
        GateStop(plant_, index_, 1);
}

void GateFormLogic::lvGateButtonRepeir_Click()
{
    if (!Bound()) {
        // Without a gate nothing goes into repair, but the button still turns.
        view_.RepairColor = VbHighlight;
        return;
    }
    // The direction of the toggle comes from the stored state and not from the button's colour,
    // which after a Rebind may still be that of the previous gate.
    if (plant_.tables.EquipState[static_cast<size_t>(index_)].InRepair != 0) {
        TakeGateOutOfRepair();
        view_.RepairColor = VbButtonFace;
    } else {
        PutGateInRepair();
        view_.RepairColor = VbHighlight;
    }
}

// Needs a bound gate, which the click handler has checked. The record is marked before
// SaveRepairMark, which reads it from the table.
void GateFormLogic::PutGateInRepair()
{
    LogCommand("КОМАНДА:РЕМОНТ");
    ArchEquipEvent(plant_, index_, 0, GateFormEvents::RepairOnValue, NoValue, NoValue, 0);
    EquipStateRecord& st = plant_.tables.EquipState[static_cast<size_t>(index_)];
    st.InRepair = 1;
    st.Blocked = 1;
    ShowEquipState(plant_, index_, ShownRepair);
    EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    // Only the top bit changes and the rest of the mark is kept: 5 becomes 0x80000005, and leaving
    // repair gives 5 again. The work is done unsigned because that bit is the sign bit of the
    // qint32 field.
    eq.RepairMark = static_cast<qint32>(static_cast<quint32>(eq.RepairMark) | RepairBit);
    SaveRepairMark();
}

void GateFormLogic::TakeGateOutOfRepair()
{
    // Blocked stays as it is: leaving repair does not release the gate's block.
    plant_.tables.EquipState[static_cast<size_t>(index_)].InRepair = 0;
    ShowEquipState(plant_, index_, ShownClosed);
    LogCommand("КОМАНДА:СНЯТЬ С РЕМОНТА");
    ArchEquipEvent(plant_, index_, 0, GateFormEvents::RepairOffValue, NoValue, NoValue, 0);
    EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    eq.RepairMark = static_cast<qint32>(static_cast<quint32>(eq.RepairMark) & ~RepairBit);
    SaveRepairMark();
}

void GateFormLogic::SaveRepairMark()
{
    // The repair mark is kept in the plan, so the gate is still in repair after a restart.
    if (plant_.settings.ProjectBase.isEmpty())
        return;
    // With no project base the function has already returned, and the mark lives only in memory.
    // The lookup ignores case, so a plan file whose name differs only in case is still found.
    const QString plan = FindFileCaseInsensitive(plant_.settings.ProjectBase + QStringLiteral(".pln11"));
    SaveEquipRecord(plant_.tables.Equip, plan, index_);
}

// Depends on the protocol number alone, so it answers even when no gate is bound.
std::optional<GateOpKind> GateFormLogic::lvButtonCloseOpen_Click(int protocolGate) const
{
    return GateOpKindFor(protocolGate);
}

bool GateFormLogic::lvGateButtonHistory_Click() const
{
    return Bound();
}

std::optional<GatePropertyDialog> GateFormLogic::lvGateButtonProperty_Click() const
{
    if (!Bound())
        return std::nullopt;
    return GatePropertyDialogFor(plant_.tables.Equip[static_cast<size_t>(index_)]);
}

}  // namespace granary
