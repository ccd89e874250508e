/*
 * Takes one equipment item through one scan step: DispatchEquip checks the index, runs the
 * start-warning countdown and then picks a processor by the item's Mode. Machine and Pulse items
 * need a second choice, made in DispatchMachine and DispatchPulseElement from picture type, flags,
 * site settings or name. Picks go through the ElementProcessors object passed in, whose base
 * methods forward to free functions, so an override changes the receiver but not the choice. The
 * countdown bypasses that object and works on the plant tables directly. Nothing is kept here
 * between scans; all state lives in PlantContext.
 */
#include "engine/dispatch.h"

#include "commands/equip_commands.h"
#include "commands/start_phase.h"
#include "plant/cycle_state.h"
#include "plant/element_modes.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "engine/processors/analog.h"
#include "engine/processors/counter_flow.h"
#include "engine/processors/device_state.h"
#include "engine/processors/fan.h"
#include "engine/processors/flaps.h"
#include "engine/processors/gate.h"
#include "engine/processors/group_switch.h"
#include "engine/processors/motor.h"
#include "engine/processors/pipes.h"
#include "engine/processors/platforms.h"
#include "engine/processors/regulators.h"
#include "engine/processors/status_elements.h"
#include "engine/processors/status_pictures.h"
#include "engine/processors/text_field.h"
#include "engine/processors/value_displays.h"
#include "mimic/element_display.h"
#include "model/bell_tables.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "sites/site_hooks.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <QStringList>

namespace granary {

void ElementProcessors::ShowLinkStateIndicator(PlantContext& f, int i)
{
    // The granary:: qualifier is essential here and in each forwarder below: an unqualified call
    // would find the member of the same name first and recurse without end.
    granary::ShowLinkStateIndicator(f, i);
}
void ElementProcessors::ProcessBellCheck(PlantContext& f, int i)
{
    granary::ProcessBellCheck(f, i);
}
void ElementProcessors::ShowValveState(PlantContext& f, int i)
{
    granary::ShowValveState(f, i);
}
void ElementProcessors::ProcessSensorPanel(PlantContext& f, int i)
{
    granary::ProcessSensorPanel(f, i);
}
void ElementProcessors::ShowSensorElementState(PlantContext& f, int i)
{
    granary::ShowSensorElementState(f, i);
}
void ElementProcessors::ShowScaleGatePicture(PlantContext& f, int i)
{
    granary::ShowScaleGatePicture(f, i);
}
void ElementProcessors::ProcessFlapPicture(PlantContext& f, int i)
{
    granary::ProcessFlapPicture(f, i);
}
void ElementProcessors::ProcessMotor(PlantContext& f, int i)
{
    granary::ProcessMotor(f, i);
}
void ElementProcessors::ProcessPlatform(PlantContext& f, int i)
{
    granary::ProcessPlatform(f, i);
}
void ElementProcessors::ShowPlatformTip(PlantContext& f, int i)
{
    granary::ShowPlatformTip(f, i);
}
void ElementProcessors::SuperviseCounterFlow(PlantContext& f, int i)
{
    granary::SuperviseCounterFlow(f, i);
}
void ElementProcessors::ProcessFlap(PlantContext& f, int i)
{
    granary::ProcessFlap(f, i);
}
void ElementProcessors::ProcessGate(PlantContext& f, int i)
{
    granary::ProcessGate(f, i);
}
void ElementProcessors::ProcessFan(PlantContext& f, int i)
{
    granary::ProcessFan(f, i);
}
void ElementProcessors::ProcessTubePosition(PlantContext& f, int i)
{
    granary::ProcessTubePosition(f, i);
}
void ElementProcessors::ProcessFlap3(PlantContext& f, int i)
{
    granary::ProcessFlap3(f, i);
}
void ElementProcessors::ProcessAnalogChannel(PlantContext& f, int i)
{
    granary::ProcessAnalogChannel(f, i);
}
void ElementProcessors::ProcessGateTubePosition(PlantContext& f, int i)
{
    granary::ProcessGateTubePosition(f, i);
}
void ElementProcessors::ProcessTextField(PlantContext& f, int i)
{
    granary::ProcessTextField(f, i);
}
void ElementProcessors::ProcessPulseButton(PlantContext& f, int i)
{
    granary::ProcessPulseButton(f, i);
}
void ElementProcessors::ProcessRegulator(PlantContext& f, int i)
{
    granary::ProcessRegulator(f, i);
}
void ElementProcessors::RegisterInverter(PlantContext& f, int i, int n)
{
    // The extra argument is the number that DispatchPulseElement parsed from the item's name; it
    // is passed on unchanged and is separate from the table index i.
    granary::RegisterInverter(f, i, n);
}
void ElementProcessors::ShowScaleTotal(PlantContext& f, int i)
{
    granary::ShowScaleTotal(f, i);
}
void ElementProcessors::ProcessGroupSwitch(PlantContext& f, int i)
{
    granary::ProcessGroupSwitch(f, i);
}
void ElementProcessors::ShowDosingSum(PlantContext& f, int i)
{
    granary::ShowDosingSum(f, i);
}
void ElementProcessors::UpdateDeviceEquipState(PlantContext& f, int i)
{
    granary::UpdateDeviceEquipState(f, i);
}

namespace {

// Combined mask 0x300. DispatchMachine tests it for non-zero, so either bit alone is enough: flags
// of 0x200 give 0x200 and match.
constexpr qint16 ScaleGateFlags = 0x100 | 0x200;

// The equipment's start warning has rung long enough: start it as a route or
// the operator asked, through the command layer or, in demonstration, through
// its own inputs.
void BellBeforeStart(PlantContext& plant, int i)
{
    // Indexed without a check of its own; DispatchEquip has already proved that i fits both Equip
    // and EquipState.
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(i)];
    // With no countdown running the function leaves at once, so StartPhase keeps whatever value it
    // had; nothing here resets it.
    if (st.BellTimerOn == 0)
        return;
    CountDown(st.BellTimer, plant.cycle.CycleTimeMs);
    // Tests for zero or below, because the remaining time need not be a whole multiple of the
    // cycle time.
    if (st.BellTimer <= 0) {
        const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(i)];
        // Switching the timer off makes the next scan return at the top, so one expired countdown
        // issues one start. It is done before the command calls below, so it cannot overwrite a
        // flag they might set.
        st.BellTimerOn = VbFalse;
        ShowEquipState(plant, i, 1);
        // The start delay is scaled by 1000 to milliseconds: a StartDelay of 5 gives 5000. Both
        // branches below pass the same value on.
        const qint32 runUpMs = qint32(eq.StartDelay) * 1000;
        if (!plant.tables.Bells.StartSignalSerial) {
            // A controller without a start phase yields null; the item then skips this step but is
            // still started below.
            if (CStartPhase* phase = plant.startPhases.ForController(eq.Chan[0].Controller))
                OnPh(plant, *phase, i);
        }
        if (plant.settings.WorkMode) {
            SwitchEquip(plant, i, 255, runUpMs);
        } else {
            // The simulated fault is cleared before the start command is written, so the
            // demonstration start does not begin with an old one.
            MachineRunState(st).DemoFault() = 0;
            WriteEquipCommand(plant, i, 255, runUpMs);
        }
    }
    // Set on each scan while the countdown runs, including the one that issues the start. As the
    // countdown precedes the processors, they find the mark already set in the same scan.
    MachineRunState(st).StartPhase() = VbTrue;
}

// Mode 12: sampler button, regulators, and the frequency converters that name
// themselves "Частотник <number>".
void DispatchPulseElement(PlantContext& plant, ElementProcessors& p, int i)
{
    EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(i)];
    if (eq.PictureType == PictureKind::Sampler)
        p.ProcessPulseButton(plant, i);
    if (eq.PictureType == PictureKind::NetworkRegulator || eq.PictureType == PictureKind::StandaloneRegulator)
        p.ProcessRegulator(plant, i);

    // The name is kept left-justified in its 32 characters.
    const QString trimmed = Trim(eq.Name);
    // The final true also truncates, so the stored name has exactly 32 characters whether the
    // trimmed one was shorter or longer. This applies to Pulse items of any picture type, not just
    // inverters.
    const QString stored = trimmed.leftJustified(32, QLatin1Char(' '), true);
    if (stored != eq.Name)
        eq.Name = stored;
    if (eq.PictureType != PictureKind::FrequencyInverter)
        return;
    // Works on the trimmed name, since padding would add empty words. "Частотник 7" splits into
    // two words and registers number 7; words after the second are ignored.
    const QStringList words = trimmed.split(QLatin1Char(' '));
    if (words.size() < 2 || words[0] != QStringLiteral("Частотник") || !IsNumeric(words[1]))
        return;
    // Either conversion can come back empty, and then the inverter is not registered for this
    // scan.
    const auto value = ParseNumber(words[1]);
    const auto number = value ? CInt(*value) : std::nullopt;
    if (number)
        p.RegisterInverter(plant, i, *number);
}

// The order of the tests is the priority: the first match returns, and only items that match none
// of them reach ProcessMotor.
void DispatchMachine(PlantContext& plant, ElementProcessors& p, int i)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(i)];
    const quint8 kind = eq.PictureType;
    if (kind == PictureKind::ModbusRtuNetIndicator)
        return p.ShowLinkStateIndicator(plant, i);
    if (kind == PictureKind::MonitorChannel)
        return p.ProcessBellCheck(plant, i);
    // A site-wide switch that overrides the later tests: on such a site only the two kinds tested
    // above escape the valve display, so sensors, bunkers and motors all go there.
    if (plant.settings.Site.ShowsMachinesAsValves())
        return p.ShowValveState(plant, i);
    if (kind == PictureKind::Bunker)
        return p.ProcessSensorPanel(plant, i);
    if (kind == PictureKind::Sensor)
        return p.ShowSensorElementState(plant, i);
    // This kind ends here on purpose of the order: without the return it would fall through to the
    // motor processing.
    if (kind == PictureKind::GrainRegulatorView)
        return;
    // Tested before the pneumatic gate, so a pneumatic gate carrying one of these flags gets the
    // scale gate picture instead.
    if ((eq.Flags & ScaleGateFlags) != 0)
        return p.ShowScaleGatePicture(plant, i);
    if (kind == PictureKind::PneumaticGate)
        return p.ProcessFlapPicture(plant, i);

    // Barcode readers, truck unloaders and scales are processed as motors first and then get one
    // further step. That choice uses the kind copied at the top, so it does not depend on what the
    // motor step does to the record.
    p.ProcessMotor(plant, i);
    if (kind == PictureKind::BarcodeReader)
        p.ProcessPlatform(plant, i);
    else if (kind == PictureKind::TruckUnloader)
        p.ShowPlatformTip(plant, i);
    else if (kind == PictureKind::Scale)
        p.SuperviseCounterFlow(plant, i);
}

}  // namespace

void DispatchEquip(PlantContext& plant, ElementProcessors& p, int i)
{
    Tables& t = plant.tables;
    // The negative test comes first because a cast to size_t would turn -1 into a huge index.
    // EquipCount itself is accepted: with a count of 10, slots 0 to 10 pass if both tables hold at
    // least 11 entries. Other indices are silently ignored.
    if (i < 0 || i > t.EquipCount || static_cast<size_t>(i) >= t.Equip.size()
        || static_cast<size_t>(i) >= t.EquipState.size())
        return;

    // Runs ahead of the switch and for every mode, so items that have no processor can still
    // finish their warning and be started.
    BellBeforeStart(plant, i);

    switch (t.Equip[static_cast<size_t>(i)].Mode) {
    case ElementMode::Machine:
        DispatchMachine(plant, p, i);
        break;
    case ElementMode::Flap1:
    case ElementMode::Flap:
        p.ProcessFlap(plant, i);
        break;
    case ElementMode::Gate:
        p.ProcessGate(plant, i);
        break;
    case ElementMode::Fan:
        p.ProcessFan(plant, i);
        break;
    case ElementMode::Tube:
        p.ProcessTubePosition(plant, i);
        break;
    case ElementMode::Flap3:
        p.ProcessFlap3(plant, i);
        break;
    case ElementMode::Analog:
        p.ProcessAnalogChannel(plant, i);
        break;
    case ElementMode::TubeG:
        p.ProcessGateTubePosition(plant, i);
        break;
    case ElementMode::Text:
        p.ProcessTextField(plant, i);
        break;
    case ElementMode::Pulse:
        DispatchPulseElement(plant, p, i);
        break;
    case ElementMode::ScaleTotal:
        p.ShowScaleTotal(plant, i);
        break;
    case ElementMode::OnOff:
        p.ProcessGroupSwitch(plant, i);
        break;
    case ElementMode::DosingSum:
        p.ShowDosingSum(plant, i);
        break;
    case ElementMode::GrainRegulator:
    case ElementMode::Humidifier:
        p.UpdateDeviceEquipState(plant, i);
        break;
    default:
        // Silos, value outputs, grain tanks, control buttons, silo selections:
        // nothing to evaluate beyond the start countdown.
        break;
    }
}

}  // namespace granary
