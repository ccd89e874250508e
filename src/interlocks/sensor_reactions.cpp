/*
 * Decides from the sensor readings whether an item has tripped, and carries out what the tripped
 * sensor's flag word asks for. CheckRunSensors evaluates the slots and leaves the result in the
 * item's SensorTrip (slot + 1) and TripCode; SensorTripAction, ReportDeviceFailure and
 * CloseOnSensor look up the sensor, its text and its action bits from these, so they depend on an
 * evaluation having run before. SensorTrip2 remembers the trip already dealt with.
 * CheckSensorLevel is a second way to test one slot, without the actions, and shares the slot's
 * countdown with the evaluation.
 */
#include "interlocks/sensor_reactions.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "plant/output_readback.h"
#include "interlocks/sensor_evaluation.h"
#include "interlocks/start_permission.h"
#include "mimic/machine_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"
#include "util/text_trim.h"

namespace granary {

namespace {

constexpr int TripAlarmBellMs = 15000;
// The low three bits are zero, so masking a trip code with 7 gives state 0, whose flag word and
// text a binary sensor uses.
constexpr qint16 TripCodeBinary = 128;
constexpr qint16 SwitchedOffMark = 0x80;  // added to SensorTrip when the trip stopped the item
constexpr qint16 BeginOfRouteFlag = 0x0001;
constexpr qint16 MotorElementMode = 1;
// Scans an item must have run before a trip without switch-off is archived:
// the inputs settle after a start.
constexpr qint32 ArchiveAfterScans = 16;

// Used for the tripped item as well as for the begin machines of its routes, so both follow
// WorkMode in the same way.
void SwitchOffItem(PlantContext& plant, int index)
{
    if (plant.settings.WorkMode)
        plant.commandSlots.SwitchEquip(plant, index, 0, 1);
    else
        plant.commandSlots.WriteEquipCommand(plant, index, 0, 1500);
}

// Closes the marked begin gates and stops the marked begin machines of every
// route the item belongs to.
void CloseBeginGates(PlantContext& plant, const EquipStateRecord& st)
{
    Tables& t = plant.tables;
    // A route's position in the table is also its index in RouteMarks; the loop ends at the
    // shorter of the two.
    for (size_t r = 0; r < st.RouteMarks.size() && r < t.Routes.size(); ++r) {
        if (st.RouteMarks[r] <= 0)
            continue;
        const RouteListRecord& list = t.Routes[r].Equipment;
        for (int k = 0; k < list.ItemCount(); ++k) {
            // Routes list their equipment by code, and a code that leads to no valid index is
            // passed over.
            const int d = t.CodeIndex(list.Items[static_cast<size_t>(k)]);
            if (!IsEquipIndex(t, d))
                continue;
            const EquipRecord& item = t.Equip[static_cast<size_t>(d)];
            if ((item.Flags & BeginOfRouteFlag) == 0)
                continue;
            if (item.PictureType == PictureKind::Gate) {
                if (plant.settings.WorkMode)
                    plant.commandSlots.GateClose(plant, d, item.TimeParam * 10, GateMoveCode::Move);
                else
                    plant.commandSlots.StopEquipOutputs(plant, d);
            }
            if (item.Mode == MotorElementMode) {
                SwitchOffItem(plant, d);
                t.EquipState[static_cast<size_t>(d)].CmdFlag = 1;  // stopped by another item's sensor
            }
        }
    }
}

}  // namespace

// Returns 1 while the slot counts as tripped, otherwise 0. The keeper decides where the trip is
// remembered between calls: in SensorTrip, which holds one slot for the whole item, or in
// TripMarks, which holds each slot separately. SensorNormHigh is a second result: true for a
// binary sensor whose trip level is not 1, and set even when there is no reading.
qint16 CheckSensorLevel(PlantContext& plant, int index, int slot, TripKeeper keeper)
{
    Tables& t = plant.tables;
    SensorReactionState& reactions = plant.sensorReactions;
    reactions.SensorNormHigh = false;
    if (!IsEquipIndex(t, index) || slot < 0 || slot >= SensorSlots)
        return 0;
    const SensorRecord* record = t.Sensors.At(index, slot);
    if (record == nullptr)
        return 0;
    const SensorRecord cur = *record;
    if (cur.Kind == 2 || cur.Kind == 3) {
        // Combined sensors carry no level: they are read and left at rest.
        CombinedSensorCode(plant, index, cur);
        return 0;
    }
    if (!IsBinarySensor(cur))
        return 0;
    reactions.SensorNormHigh = true;
    const std::optional<int> value = ReadSensorAddr(plant, index, cur, 0);
    // Without a reading the mark and the countdown stay as they are, so a delay under way goes on
    // from the same point once readings return.
    if (!value)
        return 0;
    if ((cur.Flags[0] & SensorAction::PulseMonitor) != 0)
        return RunPulseMonitor(plant, index, slot, *value);
    const int tripLevel = BinaryTripLevel(cur);
    if (tripLevel == 1)
        reactions.SensorNormHigh = false;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    quint8& mark = st.Sensors.TripMarks[static_cast<size_t>(slot)];
    qint32& countdown = reactions.Item(index).Countdown[static_cast<size_t>(slot)];
    // At rest the remembered trip and the delay are both dropped, so the input must stay at its
    // trip level for the whole delay without a break. With the item as keeper this clears
    // SensorTrip whichever slot had set it.
    if (*value != tripLevel) {
        if (keeper == TripKeeper::Item)
            st.SensorTrip = 0;
        else
            mark = 0;
        countdown = 0;
        return 0;
    }
    // A known trip returns before the delay code: its countdown is back at 0, which would
    // otherwise be taken as a new delay to start.
    if (keeper == TripKeeper::Item ? st.SensorTrip == slot + 1 : mark == 1)
        return 1;
    const qint16 delay = SensorTripDelay(plant, index, slot);
    // The delay is in seconds, the countdown in milliseconds. With a delay of 3 and a cycle of 500
    // ms the first call loads 3000 and the sixth call after it reaches 0 and trips.
    if (delay > 0) {
        if (countdown == 0) {
            countdown = delay * 1000;
            return 0;
        }
        countdown -= plant.cycle.CycleTimeMs;
        if (countdown > 0)
            return 0;
    }
    countdown = 0;
    if (keeper == TripKeeper::Item)
        st.SensorTrip = static_cast<qint16>(slot + 1);
    else
        mark = 1;
    return 1;
}

// Returns 1 when the slot trips on this scan, having set SensorTrip and TripCode for it. These
// fields belong to the item, not the slot, so a sensor at rest clears what an earlier slot wrote;
// CheckRunSensors puts that right after its loop.
qint16 EvaluateSensor(PlantContext& plant, int index, int slot)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return 0;
    const SensorRecord* record = t.Sensors.At(index, slot);
    if (record == nullptr)
        return 0;
    const SensorRecord cur = *record;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    SensorItemState& run = plant.sensorReactions.Item(index);
    const size_t s = static_cast<size_t>(slot);
    // A negative first flag word marks a sensor in repair. For kind 1 this is tested before the
    // simulation branch, so its input is not driven there either.
    if (cur.Kind == 1 && cur.Flags[0] < 0) {
        st.SensorTrip = 0;
        return 0;
    }
    if (SensorsOff(plant)) {
        // The simulated plant keeps the input at its normal level.
        const ChanRecord& a = cur.Addr[0];
        // The address is checked before anything is written. A sensor that trips at 1 gets 0, any
        // other gets 1.
        if (IsBinarySensor(cur) && CheckSensorAddr(t.Controllers, a.Controller, a.Card, a.Channel, cur.Source) >= 0)
            plant.commandSlots.SetOutputBit(plant, a.Controller, a.Card, a.Channel, BinaryTripLevel(cur) == 1 ? 0 : 1,
                t.Equip[static_cast<size_t>(index)].Subnet);
        return 0;
    }
    if (IsBinarySensor(cur)) {
        if (cur.Flags[0] < 0) {
            st.SensorTrip = 0;
            return 0;
        }
        const std::optional<int> value = ReadSensorAddr(plant, index, cur, 0);
        if (!value)
            return 0;
        if ((cur.Flags[0] & SensorAction::PulseMonitor) != 0)
            return RunPulseMonitor(plant, index, slot, *value);
        qint32& countdown = run.Countdown[s];
        if (*value != BinaryTripLevel(cur)) {
            st.SensorTrip = 0;
            countdown = 0;
            // Shifting in a 0 makes the next trip differ from the previous code, so
            // SensorTripAction can tell it from one that never went away.
            run.PrevTripCode = run.TripCode;
            run.TripCode = 0;
            run.Latch[s] = false;
            return 0;
        }
        const qint16 delay = SensorTripDelay(plant, index, slot);
        if (delay > 0) {
            // After a trip the countdown is 0 again, so the next scan reloads it here and the
            // latch then holds it there. With a delay the trip is thus returned once, then 0 until
            // the input has been at rest; without a delay it is returned on every scan.
            if (countdown == 0) {
                countdown = delay * 1000;
                return 0;
            }
            // A reported trip holds the countdown until the input was back at
            // its normal level: one report per episode.
            if (!run.Latch[s])
                countdown -= plant.cycle.CycleTimeMs;
            if (countdown > 0)
                return 0;
        }
        countdown = 0;
        st.SensorTrip = static_cast<qint16>(slot + 1);
        run.PrevTripCode = run.TripCode;
        run.TripCode = TripCodeBinary;
        run.Latch[s] = true;
        return 1;
    }
    if (cur.Kind == 2 || cur.Kind == 3) {
        const std::optional<int> code = CombinedSensorCode(plant, index, cur);
        if (!code)
            return 0;
        // The last two codes of the slot are kept so that SensorTripAction can see whether the
        // state has changed since the previous scan.
        run.PrevSensorCodes[s] = run.SensorCodes[s];
        run.SensorCodes[s] = static_cast<quint8>(*code);
        // The code picks its own flag word: code 2 trips only if Flags[2] is a trip state, and the
        // report then takes its text from Texts[2].
        if (!IsTripStateWord(cur.Flags[static_cast<size_t>(*code)])) {
            st.SensorTrip = 0;
            run.TripCode = 0;
            return 0;
        }
        st.SensorTrip = static_cast<qint16>(slot + 1);
        run.TripCode = static_cast<qint16>(*code);
        return 1;
    }
    return 0;
}

// Looks for a tripped slot and leaves the trip fields describing it. A binary sensor with
// switch-off wins over earlier slots; failing that, the lowest tripped slot is kept.
qint16 CheckRunSensors(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return 0;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    SensorItemState& run = plant.sensorReactions.Item(index);
    int first = -1;
    qint16 tripCode = 0;
    qint16 prevTripCode = 0;
    for (int slot = 0; slot < SensorSlots; ++slot) {
        const SensorRecord* sensor = t.Sensors.At(index, slot);
        if (sensor == nullptr || sensor->Kind == 0 || EvaluateSensor(plant, index, slot) <= 0)
            continue;
        // The trip fields are left as the evaluation of this slot set them. Later slots are not
        // evaluated on this scan, so their countdowns stand still.
        if (IsBinarySensor(*sensor) && (sensor->Flags[0] & SensorAction::SwitchOff) != 0)
            return 1;
        if (first < 0) {
            first = slot;
            tripCode = run.TripCode;
            prevTripCode = run.PrevTripCode;
        }
    }
    if (first < 0)
        return 0;
    // Later sensors at rest have overwritten the trip fields.
    st.SensorTrip = static_cast<qint16>(first + 1);
    run.TripCode = tripCode;
    run.PrevTripCode = prevTripCode;
    return 1;
}

// Works on the same SensorTrip and countdown as EvaluateSensor; running both on one slot in a scan
// would take the cycle time off a pending delay twice.
qint16 CheckSensorsNorm(PlantContext& plant, int index, int slot)
{
    return CheckSensorLevel(plant, index, slot, TripKeeper::Item);
}

// A countdown of 0 means not started, so a pending delay in slots 0 to 7 begins again in full.
// Trips and latches are not touched.
void ClearSensorCountdowns(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    SensorItemState& run = plant.sensorReactions.Item(index);
    for (int slot = 0; slot < 8; ++slot)
        run.Countdown[static_cast<size_t>(slot)] = 0;
}

void SensorTripAction(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    SensorItemState& run = plant.sensorReactions.Item(index);
    // The count falls back to 1024 rather than 0, so it stays above ArchiveAfterScans on a long
    // run.
    st.ScanCount = st.ScanCount + 1 > 32768 ? 1024 : st.ScanCount + 1;
    if (st.SensorTrip2 == st.SensorTrip)
        return;
    // The route side and the site hooks look for a new trip here.
    st.RouteFlag = -1;
    // A bunker skips the once-only memory below, so its message and bell can come again on later
    // calls, and it is not switched off here.
    const bool bunker = eq.PictureType == PictureKind::Bunker;
    const int slot = TrippedSlot(st);
    bool newlyShown = false;
    if (!bunker) {
        // Each sensor is reported once until the item is switched again.
        st.SensorTrip2 = st.SensorTrip;
        if (st.ShownState != SensorTripState) {
            ShowSensorTripState(plant, index);
            newlyShown = true;
        }
        // The scan cleared the report but the sensor still stands in the
        // state reported before: nothing new to say.
        if (slot >= 0 && run.PrevSensorCodes[static_cast<size_t>(slot)] == run.SensorCodes[static_cast<size_t>(slot)]
            && run.PrevTripCode == run.TripCode)
            return;
    }
    const SensorRecord* sensor = slot >= 0 ? t.Sensors.At(index, slot) : nullptr;
    if (sensor == nullptr)
        return;
    // One state number selects both the action word and the text: 0 for a binary sensor, the code
    // itself for a combined one.
    const int state = IsBinarySensor(*sensor) ? 0 : (run.TripCode & 0x7F) & 7;
    const qint16 action = sensor->Flags[static_cast<size_t>(state)];
    const bool switchOff = (action & SensorAction::SwitchOff) != 0;
    // Slots 0 to 11 give -32767 to -32756, which fits the 16-bit event number.
    const qint16 event = static_cast<qint16>(slot - 32767);

    // One site keeps quiet about bunkers outside its routes.
    bool suppressed = false;
    if (bunker && plant.settings.Site.MutesBunkersOffRoute()) {
        suppressed = true;
        // A single positive mark is enough to let the bunker report.
        for (const qint16 mark : st.RouteMarks)
            suppressed = suppressed && mark <= 0;
    }
    if ((action & SensorAction::Message) != 0) {
        const QString text = TrimPlanText(sensor->Texts[static_cast<size_t>(state)]);
        plant.sensorReactions.SensorMsg = text;
        run.TripText = text;
        run.TripEvent = event;
        if (st.RouteState < 7 || !switchOff) {
            if (!suppressed) {
                const QString message = TrimPlanText(eq.Name) + QStringLiteral("  (АВАРИЯ:") + text + QLatin1Char(')');
                // A sensor in repair is logged, not shown.
                if (sensor->Flags[0] >= 0) {
                    ShowFailureMsg(plant, message);
                    AddJournalMsg(plant, message);
                }
                WriteLogLine(plant, message, 1);
            }
            // A trip with switch-off is archived further down instead, so it does not get two
            // entries.
            if (!switchOff && st.ScanCount > ArchiveAfterScans)
                ArchEquipEvent(plant, index, event, 0, NoValue, NoValue, state);
        }
    }
    if ((action & SensorAction::Bell) != 0 && !suppressed) {
        if (eq.BellNum == 1)
            StartAlarmBell(plant, TripAlarmBellMs, index);
        else if (eq.BellNum == 2)
            StartAlarmBell2(plant, TripAlarmBellMs, index);
    }
    // Only a running item is stopped. The marks and StopFlag are set before the command goes out.
    if (switchOff && !bunker && st.RunState != 0) {
        st.SensorTrip = static_cast<qint16>(st.SensorTrip | SwitchedOffMark);
        st.StopFlag = -1;
        MarkRoutesOfEquip(plant, index);
        SwitchOffItem(plant, index);
        // Archived only by the call that brought up the trip state, not when the item was already
        // shown tripped.
        if (newlyShown)
            ArchEquipEvent(plant, index, event, 0, NoValue, NoValue, state);
        ShowSensorTripState(plant, index);
        run.SensorAlarm = 1;
    }
    // Independent of the switch-off above, so it also applies to bunkers and to items that are not
    // running. RouteMarks is read after MarkRoutesOfEquip has run.
    if ((action & SensorAction::CloseBeginGate) != 0)
        CloseBeginGates(plant, st);
}

// Reports on every call: neither SensorTrip2 nor the action bits are consulted. With no tripped
// slot the message still goes out, with nothing between the brackets and no archive entry.
void ReportDeviceFailure(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    SensorItemState& run = plant.sensorReactions.Item(index);
    if (st.ShownState != SensorTripState)
        ShowSensorTripState(plant, index);
    const int slot = TrippedSlot(st);
    const SensorRecord* sensor = slot >= 0 ? t.Sensors.At(index, slot) : nullptr;
    const int state = sensor == nullptr || IsBinarySensor(*sensor) ? 0 : run.TripCode & 7;
    const QString text = sensor ? TrimPlanText(sensor->Texts[static_cast<size_t>(state)]) : QString();
    run.SensorAlarm = 1;
    plant.sensorReactions.SensorMsg = text;
    const QString message = QStringLiteral("АВАРИЯ УСТРОЙСТВА:") + QStringLiteral("  ") + TrimPlanText(eq.Name)
        + QLatin1Char('(') + text + QStringLiteral(")!");
    if (slot >= 0) {
        // TripEvent carries the event only for the duration of the archive call and is 0
        // afterwards.
        run.TripEvent = static_cast<qint16>(slot - 32767);
        ArchEquipEvent(plant, index, run.TripEvent, 0, NoValue, NoValue, state);
        run.TripEvent = 0;
    }
    ShowFailureMsg(plant, message);
    AddJournalMsg(plant, message);
    WriteLogLine(plant, message, 1);
    ShowSensorTripState(plant, index);
}

// Closes the item itself when its tripped sensor asks for switch-off. It shares SensorTrip2 with
// SensorTripAction, so a trip recorded there is passed over here as long as SensorTrip has not
// changed.
void CloseOnSensor(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    if (st.SensorTrip2 == st.SensorTrip)
        return;
    // Recorded before the sensor and its action are looked at, so a trip without switch-off is
    // also used up and not examined again.
    st.SensorTrip2 = st.SensorTrip;
    const int slot = TrippedSlot(st);
    const SensorRecord* sensor = slot >= 0 ? t.Sensors.At(index, slot) : nullptr;
    if (sensor == nullptr)
        return;
    // A binary trip (128) uses state 0.
    const qint16 code = plant.sensorReactions.Item(index).TripCode;
    const int state = code > 7 ? code & 7 : code;
    if ((sensor->Flags[static_cast<size_t>(state)] & SensorAction::SwitchOff) == 0)
        return;
    if (plant.settings.WorkMode)
        plant.commandSlots.GateClose(plant, index, t.Equip[static_cast<size_t>(index)].TimeParam * 10, GateMoveCode::Move);
    else
        plant.commandSlots.StopEquipOutputs(plant, index);
}

}  // namespace granary
