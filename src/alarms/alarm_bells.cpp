/*
 * Rings and silences the plant's bells for alarms, for warnings before routes start and for single
 * machines. The start functions note the signal in plant.bellSignals and then reach the hardware
 * by controller frames or direct output writes, depending on the work mode, the Modbus TCP and OPC
 * settings and whether the plant uses a bell list. Several signals can share that list, so routes
 * hold it by one bit each, next to the operator's bell and the machines' own bell timers. A hold
 * taken by a start function has to be given back by its stop or done counterpart, and the list
 * goes quiet only when no hold is left. StopBells is the exception: it drops the route and
 * operator holds and silences at once.
 */
#include "alarms/alarm_bells.h"
#include "plant/frame_send.h"

#include "plant/io_address.h"
#include "model/bell_tables.h"
#include "model/controller_record.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/sound_service.h"
#include "util/vb.h"

#include <algorithm>

namespace granary {

namespace {

// Set in the flags of a BellCollTable entry that a list line filled in; SetBellListOutputs skips
// entries without it.
constexpr quint8 ListedBell = 0x80;
constexpr quint8 BellOnFrameOption = 0x20;   // the item's alarm is a bell-on frame of bell 1
constexpr quint8 OwnBellOutputOption = 0x80;  // the item has its own bell output
constexpr int BellFrameType = 4;
constexpr int BellOutputFrameType = 7;
constexpr int BellOutputCommand = 16;
constexpr int AlarmPhaseMs = 1000;
constexpr int AlarmSoundRepeatMs = 3000;
constexpr int MultiBellOnMs = 10000;

// The three numbers that name one bell output, gathered so that bell 1 and bell 2 can pass through
// the same send functions.
struct BellAddress
{
    int contr;
    int card;
    int chan;
};

BellAddress Bell1(const AlarmBells& b)
{
    return { b.Bell1Contr, b.Bell1Card, b.Bell1Chan };
}

BellAddress Bell2(const AlarmBells& b)
{
    return { b.Bell2Contr, b.Bell2Card, b.Bell2Chan };
}

// Only a positive result of the address check counts as usable. Callers ask this for each bell
// separately, so a plant with just one configured bell still rings that one.
bool Valid(const PlantContext& plant, BellAddress a)
{
    return CheckIoAddress(plant, a.contr, a.card, a.chan, IoAddressKind::ControllerIo) > 0;
}

// Bell 2 answers as the controller's second bell when it shares bell 1's controller.
int Bell2Index(const AlarmBells& b)
{
    return b.Bell2Contr == b.Bell1Contr ? 1 : 0;
}

// Bell 1 on a Modbus TCP node is a plain coil switched by the timer.
bool Bell1OnModbusTcp(const PlantContext& plant)
{
    const int c = plant.bellSignals.Bell1Contr;
    // Controller numbers start at 1 while the table starts at 0. An unset or out-of-range number
    // must be turned away before the subtraction below, or it would index outside the table.
    if (c < 1 || c > ControllerTableSize)
        return false;
    return plant.tables.Controllers[static_cast<size_t>(c - 1)].Protocol == ProtocolModbusTcp;
}

bool OpcOutputs(const PlantContext& plant)
{
    return plant.tables.Controllers.OPC_Enable;
}

void Bell1Output(PlantContext& plant, int value)
{
    const BellAddress a = Bell1(plant.bellSignals);
    if (Valid(plant, a))
        plant.commandSlots.WriteOutput(plant, a.contr, a.card, a.chan, value, 0);
}

// Switches each extra bell that has any flag set; callers pass 255 for on and 0 for off.
// StartWarningBell and StopBells use it when OPC outputs are enabled.
void ExtraBells(PlantContext& plant, int value)
{
    for (const ByteAddrRecord& bell : plant.tables.Bells.BellExtra)
        if (bell.Flags != 0)
            plant.commandSlots.WriteOutput(plant, bell.Controller, bell.Card, bell.Channel, value, 0);
}

void SendBellFrame(PlantContext& plant, BellAddress a, int command, int index, std::initializer_list<int> tail)
{
    // The second value counts what follows the command: index, card and channel make 3, plus the
    // tail. A bell-on frame with its one duration value therefore carries 4, a pulse frame with
    // three values 6.
    std::vector<int> frame { a.contr, 3 + static_cast<int>(tail.size()), 0, BellFrameType, command, index, a.card,
        a.chan };
    frame.insert(frame.end(), tail.begin(), tail.end());
    // Without a sender installed the frame is dropped quietly, while the bell state set by the
    // caller stays.
    if (plant.sendFrame)
        plant.sendFrame(frame);
}

// Repeats the same frame, so that one lost on the line does not cost the signal; the duration is
// already in units of the caller's choosing, as BellDurationByte returned it.
void SendBellOn(PlantContext& plant, BellAddress a, int index, int duration, int times)
{
    for (int i = 0; i < times; ++i)
        SendBellFrame(plant, a, BellCommand::On, index, { duration });
}

void SendPulses(PlantContext& plant, BellAddress a, int index, int cycles, int times)
{
    for (int i = 0; i < times; ++i)
        SendBellFrame(plant, a, BellCommand::Pulses, index, { 5, 10, cycles });
}

// The item's own bell output: on time and off time little-endian, repeat count.
void SendItemBellOutput(PlantContext& plant, const ByteAddrRecord& out, int onTime, int offTime, int repeats)
{
    // The length 8 covers card, channel, two bytes each for on and off time, the repeat count and
    // a closing zero. An on time of 300 goes out as 44, 1, since 300 = 1 * 256 + 44.
    for (int i = 0; i < 2; ++i)
        plant.SendFrame({ out.Controller, 8, 0, BellOutputFrameType, BellOutputCommand, out.Card, out.Channel,
            onTime & 0xFF, (onTime >> 8) & 0xFF, offTime & 0xFF, (offTime >> 8) & 0xFF, repeats & 0xFF, 0 });
}

// Returns null for an index that names no machine, so callers must test it before reading flags.
// The pointer leads into the equipment table and is valid only while that table is not resized.
const ByteAddrRecord* ItemBellOut(const PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return nullptr;
    return &t.Equip[static_cast<size_t>(index)].BellOut;
}

void SendAlarmPulses(PlantContext& plant, qint32 ms)
{
    // One cycle stands for 1200 ms. An alarm of 5000 ms gives 4 cycles, while one of 1700 ms
    // rounds to 1 and sends nothing, because fewer than two cycles are refused.
    const int cycles = BellDurationByte(ms, 1200);
    if (cycles < 2 || !plant.settings.AlarmBellOutputs || !plant.settings.WorkMode)
        return;
    const AlarmBells& b = plant.bellSignals;
    if (Valid(plant, Bell1(b)))
        SendPulses(plant, Bell1(b), 0, cycles, 2);
    if (Valid(plant, Bell2(b)))
        SendPulses(plant, Bell2(b), Bell2Index(b), cycles, 2);
}

// Pulses the machine's own output instead of the common bells, and so does not depend on the
// AlarmBellOutputs setting. Work mode and a valid address are still required.
void SendEquipAlarmPulses(PlantContext& plant, qint32 ms, const ByteAddrRecord& out)
{
    const int cycles = BellDurationByte(ms, 1200);
    if (cycles < 2 || !plant.settings.WorkMode
        || CheckIoAddress(plant, out.Controller, out.Card, out.Channel, IoAddressKind::ControllerIo) <= 0)
        return;
    SendItemBellOutput(plant, out, 3, 6, cycles);
}

void SendAlarmPulses2(PlantContext& plant, qint32 ms)
{
    const int cycles = BellDurationByte(ms, 1200);
    const AlarmBells& b = plant.bellSignals;
    if (cycles < 2 || !plant.settings.AlarmBellOutputs || !Valid(plant, Bell2(b)))
        return;
    SendPulses(plant, Bell2(b), Bell2Index(b), cycles, 1);
}

// Alarm and warning share the one remaining time in Bell1Ms, so starting an alarm ends a warning
// on this bell. Phase and sound counters restart too, which means a repeated alarm begins its
// rhythm afresh.
void StartBell1Alarm(AlarmBells& b, qint32 ms, int index)
{
    b.Bell1Alarm = true;
    b.Bell1Ms = ms;
    b.Bell1Warning = false;
    b.Bell1Phase = 1;
    b.Bell1PhaseMs = AlarmPhaseMs;
    b.Bell1SoundMs = AlarmSoundRepeatMs;
    b.AlarmEquip = static_cast<qint16>(index);
}

// Index 0 stands for an alarm that belongs to no machine and always passes. Any other index must
// name a machine whose bell is armed; otherwise the alarm is ignored.
bool ItemBellConnected(const PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    return index == 0 || (IsEquipIndex(t, index) && t.EquipState[static_cast<size_t>(index)].BellArmed != 0);
}

// The multi-bell alarm runs on bell 1's state so that the bell timer times it.
void StartMultiBellAlarm(PlantContext& plant, qint32 ms, int index)
{
    if (!ItemBellConnected(plant, index))
        return;
    AlarmBells& b = plant.bellSignals;
    StartBell1Alarm(b, ms, index);
    const ByteAddrRecord* out = ItemBellOut(plant, index);
    const quint8 options = out ? out->Flags : 0;
    // The bell-on option wins over the other ways: with it set, only bell 1 is addressed and the
    // group frame is not sent, even outside work mode.
    if ((options & BellOnFrameOption) != 0) {
        if (plant.settings.WorkMode && Valid(plant, Bell1(b)))
            SendBellOn(plant, Bell1(b), 0, BellDurationByte(ms, 2000), 2);
    } else if ((options & OwnBellOutputOption) != 0 || plant.settings.AlarmBellOutputs) {
        SendBellGroupFrame(plant);
    }
    SetBellIndicator(b, true);
    PlayAlarmSound(plant);
}

// Routes 0 to 31 get a bit each, for example route 5 gets 32. For other numbers the result is 0,
// so taking or dropping a hold changes nothing and asking for one says no; shifting by 32 or more
// would be undefined.
quint32 RouteBit(int route)
{
    return route >= 0 && route < 32 ? 1u << route : 0u;
}

constexpr qint16 RouteStarting = 3;

// Whether a signal still rings the bell list: a route that warns before its
// preparation and still prepares, the operator's bell, a machine waiting out
// its own start bell, a route that warns before its start and still starts,
// whatever status it shows meanwhile (a failed route started again keeps its
// failure status while it starts): its sequencer still counts a step down.
// A hold left by a route that has since ended some other way counts for
// nothing; route sequencing lets go of such a hold each tick besides.
bool BellListHeld(const PlantContext& plant)
{
    const AlarmBells& b = plant.bellSignals;
    if (b.OperatorBell)
        return true;
    const Tables& t = plant.tables;
    // The smallest of the three bounds keeps the loop inside the vector even if RouteCount is
    // larger, and inside the 32 routes that have a hold bit.
    const int routes = std::min<int>({ int(t.RouteCount), int(t.Routes.size()), 32 });
    for (int k = 0; k < routes; ++k) {
        const RouteRecord& r = t.Routes[size_t(k)];
        if ((b.PrepareBellRoutes & RouteBit(k)) != 0 && r.PrepareDelay > 0)
            return true;
        // The timer is asked as well as the status: a restarted route that still shows a failure
        // but has Timer at 5 keeps its hold, and loses it once Timer is 0 and the status is not
        // starting.
        if ((b.StartBellRoutes & RouteBit(k)) != 0 && (r.Status == RouteStarting || r.Timer != 0))
            return true;
    }
    // StartEquipBell sets BellTimerOn to -1, so the test is for any nonzero value rather than for
    // 1.
    for (const EquipStateRecord& st : t.EquipState)
        if (st.BellTimerOn != 0)
            return true;
    return false;
}

void SwitchAllBells(PlantContext& plant, bool on)
{
    const BellTables& bells = plant.tables.Bells;
    // The bell list reader builds the frames from the listed bells: no frame, no list.
    const QByteArray& frame = on ? bells.BellFrameOn : bells.BellFrameOff;
    if (frame.isEmpty())
        return;
    // In work mode the controllers get the prepared frame, sent twice; otherwise the listed
    // outputs are set one by one.
    if (plant.settings.WorkMode) {
        SendTwice(plant, frame);
        return;
    }
    SetBellListOutputs(plant, on ? 1 : 0);
}

}  // namespace

// Turns milliseconds into a count of units that fits one frame byte. With a unit of 2000, 10000 ms
// gives 5, 5000 ms gives 2 because 2.5 rounds to the even neighbour, and 600000 ms would be 300
// and is cut to 255. Zero or negative input gives 0.
int BellDurationByte(qint32 ms, int unitMs)
{
    if (ms <= 0 || unitMs <= 0)
        return 0;
    // Callers pass 5 to 30 s; a longer signal is cut to what the byte holds
    // instead of wrapping to a short one.
    return static_cast<int>(std::min(255.0, RoundHalfEven(double(ms) / unitMs)));
}

// Needs both the setting and an installed sound service; without either it does nothing, so
// callers need not check.
void PlayAlarmSound(PlantContext& plant)
{
    if (plant.settings.AlarmSoundOn && plant.bellSignals.sound)
        plant.bellSignals.sound->Play(plant.settings.AlarmSoundFile);
}

// Starts an alarm on bell 1 for a machine, or for none with index 0. The state is set first, then
// the machine's flags choose one of three signals: a bell-on frame, the machine's own output, or
// pulses on the common bells. A plant with a bell list leaves for StartMultiBellAlarm before that
// choice.
void StartAlarmBell(PlantContext& plant, qint32 durationMs, int index)
{
    if (!plant.settings.BellPresent || !ItemBellConnected(plant, index))
        return;
    AlarmBells& b = plant.bellSignals;
    StartBell1Alarm(b, durationMs, index);
    if (plant.tables.Bells.MultiBell) {
        plant.commandSlots.StartSignalOff(plant);
        // Shows the indicator and plays the sound itself.
        StartMultiBellAlarm(plant, durationMs, index);
        return;
    }
    const ByteAddrRecord* out = ItemBellOut(plant, index);
    const quint8 options = out ? out->Flags : 0;
    if ((options & BellOnFrameOption) != 0) {
        if (plant.settings.WorkMode && Valid(plant, Bell1(b)))
            SendBellOn(plant, Bell1(b), 0, BellDurationByte(durationMs, 2000), 2);
    } else if ((options & OwnBellOutputOption) == 0) {
        SendAlarmPulses(plant, durationMs);
    } else {
        // The pointer cannot be null here: without a machine the options are 0, and that case has
        // already gone to the common pulses.
        SendEquipAlarmPulses(plant, durationMs, *out);
    }
    SetBellIndicator(b, true);
    PlayAlarmSound(plant);
}

// The bell 2 counterpart keeps its own time and phase, but writes the same AlarmEquip as bell 1,
// so the latest alarm on either bell names the machine. It does not ask whether the machine's bell
// is armed.
void StartAlarmBell2(PlantContext& plant, qint32 durationMs, int index)
{
    if (!plant.settings.BellPresent)
        return;
    AlarmBells& b = plant.bellSignals;
    b.Bell2Alarm = true;
    b.Bell2Ms = durationMs;
    b.Bell2Warning = false;
    b.Bell2Phase = 1;
    b.Bell2PhaseMs = AlarmPhaseMs;
    b.Bell2SoundMs = AlarmSoundRepeatMs;
    b.AlarmEquip = static_cast<qint16>(index);
    SendAlarmPulses2(plant, durationMs);
    PlayAlarmSound(plant);
}

void StartWarningBell(PlantContext& plant, int, qint32 durationMs)
{
    if (!plant.settings.BellPresent)
        return;
    const bool opc = OpcOutputs(plant);
    // A bell list rings as a whole, so this path leaves the warning flags and times of bells 1 and
    // 2 untouched. With OPC outputs enabled the list is passed over in favour of the extra bells.
    if (plant.tables.Bells.MultiBell && !opc) {
        AllBellsOn(plant, MultiBellOnMs);
        return;
    }
    AlarmBells& b = plant.bellSignals;
    // A warning already sounding runs to its own end; its frames go again.
    if (!b.Bell1Warning) {
        b.Bell1Warning = true;
        b.Bell1Alarm = false;
        b.Bell1Ms = durationMs;
        SetBellIndicator(b, true);
        // A coil on a Modbus TCP node takes no bell frame with a duration, so it is switched on
        // here and stays on until something writes 0, as StopBells does.
        if (Bell1OnModbusTcp(plant))
            Bell1Output(plant, 255);
        if (opc) {
            ExtraBells(plant, 255);
            return;
        }
    }
    if (!b.Bell2Warning) {
        b.Bell2Warning = true;
        b.Bell2Alarm = false;
        b.Bell2Ms = durationMs;
        SetBellIndicator(b, true);
    }
    const int duration = BellDurationByte(durationMs, 2000);
    if (!plant.settings.WorkMode)
        return;
    // The third value of the start-bell line: the bells are plain outputs.
    const bool asOutputs = plant.settings.StartBellEnabled;
    const BellAddress bells[] = { Bell1(b), Bell2(b) };
    const int indexes[] = { 0, Bell2Index(b) };
    for (int k = 0; k < 2; ++k) {
        // Each bell is addressed on its own, so an invalid address for one does not keep the other
        // silent. Both ways send twice.
        const BellAddress a = bells[k];
        if (!Valid(plant, a))
            continue;
        if (!asOutputs) {
            SendBellOn(plant, a, indexes[k], duration, 2);
        } else {
            plant.commandSlots.WriteOutput(plant, a.contr, a.card, a.chan, 255, 0);
            plant.commandSlots.WriteOutput(plant, a.contr, a.card, a.chan, 255, 0);
        }
    }
}

void StartPrepareBell(PlantContext& plant, int route, qint32 durationMs)
{
    StartWarningBell(plant, route, durationMs);
    // The hold is noted only where bells exist, as nothing rang otherwise. It keeps the bell list
    // on while the route's PrepareDelay runs, until StopPrepareBell gives it back.
    if (plant.settings.BellPresent)
        plant.bellSignals.PrepareBellRoutes |= RouteBit(route);
}

bool HoldsPrepareBell(const PlantContext& plant, int route)
{
    return (plant.bellSignals.PrepareBellRoutes & RouteBit(route)) != 0;
}

void StopPrepareBell(PlantContext& plant, int route)
{
    // The route's own bit must go before the list is released; otherwise this route could still
    // count as a holder and keep the bells ringing.
    plant.bellSignals.PrepareBellRoutes &= ~RouteBit(route);
    ReleaseBellList(plant);
}

// Rings the same warning as StartPrepareBell but takes a separate hold, so a route can end its
// preparation bell without losing its start bell.
void StartRouteBell(PlantContext& plant, int route, qint32 durationMs)
{
    StartWarningBell(plant, route, durationMs);
    if (plant.settings.BellPresent)
        plant.bellSignals.StartBellRoutes |= RouteBit(route);
}

// Gives back the start hold and silences the list if no other signal needs it. Calling it for a
// route that holds nothing still triggers the release check.
void StopRouteBell(PlantContext& plant, int route)
{
    plant.bellSignals.StartBellRoutes &= ~RouteBit(route);
    ReleaseBellList(plant);
}

bool HoldsRouteBell(const PlantContext& plant, int route)
{
    return (plant.bellSignals.StartBellRoutes & RouteBit(route)) != 0;
}

// Called when a route has finished with its start bells. If others still ring, the full stop is
// put off: with routes 2 and 5 holding, the bits go from 36 to 32, SilenceWhenReleased is set, and
// the later StopRouteBell for route 5 ends in StopBells through ReleaseBellList.
void RouteStartBellsDone(PlantContext& plant, int route)
{
    AlarmBells& b = plant.bellSignals;
    b.StartBellRoutes &= ~RouteBit(route);
    // Without this setting the bells were started with a duration in their frames, not as plain
    // outputs left on, so only the hold is dropped.
    if (!plant.settings.StartBellEnabled)
        return;
    if (BellListHeld(plant))
        b.SilenceWhenReleased = true;
    else
        StopBells(plant);
}

// Does nothing while any signal holds the list. Once free, a postponed stop clears all bell state
// through StopBells; otherwise only the list is switched off and warnings or alarms on bells 1 and
// 2 keep their state.
void ReleaseBellList(PlantContext& plant)
{
    if (BellListHeld(plant))
        return;
    if (plant.bellSignals.SilenceWhenReleased)
        StopBells(plant);
    else
        AllBellsOff(plant);
}

void StartWarningBell2(PlantContext& plant, qint32 durationMs)
{
    if (!plant.settings.BellPresent)
        return;
    AlarmBells& b = plant.bellSignals;
    // A warning already running keeps its remaining time, but the frame below is sent again on
    // each call.
    if (!b.Bell2Warning) {
        b.Bell2Warning = true;
        b.Bell2Alarm = false;
        b.Bell2Ms = durationMs;
        SetBellIndicator(b, true);
    }
    // The duration is counted here in units of 1000 ms, not 2000 as in StartWarningBell: 10000 ms
    // becomes 10. The frame goes out once.
    if (plant.settings.WorkMode && Valid(plant, Bell2(b)))
        SendBellOn(plant, Bell2(b), Bell2Index(b), BellDurationByte(durationMs, 1000), 1);
}

// Rings a single machine's bell ahead of its start. False means the machine has no own bell output
// or its address is not usable; in that case nothing was sent and no timer was set. True means the
// bell timer now runs.
bool StartEquipBell(PlantContext& plant, int index)
{
    const ByteAddrRecord* out = ItemBellOut(plant, index);
    if (out == nullptr || (out->Flags & OwnBellOutputOption) == 0)
        return false;
    if (CheckIoAddress(plant, out->Controller, out->Card, out->Channel, IoAddressKind::ControllerIo) <= 0)
        return false;
    const qint32 bellTime = plant.settings.EquipBellTime100ms;
    qint32 onTime = bellTime;
    if (plant.settings.StartBellEnabled) {
        // The output stays on over the item's run-up; a long run-up is held at
        // what the 16-bit on time carries instead of failing the start.
        onTime = std::min<qint32>(
            qint32(plant.tables.Equip[static_cast<size_t>(index)].StartDelay) * 10 + bellTime + 10, 32767);
    }
    // Outside work mode, or on a plant with a bell list, the whole list rings in place of the
    // machine's own output.
    if (!plant.settings.WorkMode || plant.tables.Bells.MultiBell)
        AllBellsOn(plant, MultiBellOnMs);
    else
        SendItemBellOutput(plant, *out, onTime, 1, 1);
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(index)];
    // The timer covers the bell time alone, in milliseconds, even when the output stays on longer
    // over the run-up: a setting of 50 gives 5000. While BellTimerOn is set, BellListHeld counts
    // this machine as a holder.
    st.BellTimer = bellTime * 100;
    st.BellTimerOn = -1;
    return true;
}

void SendBellCode(PlantContext& plant, int code)
{
    // The code is sent one higher and wrapped to a byte: 0 goes out as 1, 255 as 0.
    const int value = (code + 1) & 0xFF;
    const AlarmBells& b = plant.bellSignals;
    if (Valid(plant, Bell1(b)))
        SendBellFrame(plant, Bell1(b), BellCommand::Code, 0, { value });
    if (Valid(plant, Bell2(b)))
        SendBellFrame(plant, Bell2(b), BellCommand::Code, Bell2Index(b), { value });
}

// Ends bell signals whoever started them. The state is cleared before any output is touched, so it
// is also reset on sites that return early below; machines' bell timers are left alone. Exactly
// one way of silencing is then taken, with OPC outputs first, then a Modbus TCP bell, then the
// bell list.
void StopBells(PlantContext& plant)
{
    AlarmBells& b = plant.bellSignals;
    b.Bell1Warning = b.Bell1Alarm = false;
    b.Bell2Warning = b.Bell2Alarm = false;
    b.PrepareBellRoutes = b.StartBellRoutes = 0;
    b.OperatorBell = false;
    b.SilenceWhenReleased = false;
    SetBellIndicator(b, false);
    if (plant.settings.Site.StopsBellsBySiteHook())
        return;
    if (OpcOutputs(plant)) {
        ExtraBells(plant, 0);
    } else if (Bell1OnModbusTcp(plant)) {
        Bell1Output(plant, 0);
    } else if (plant.tables.Bells.MultiBell) {
        AllBellsOff(plant);
    } else if (plant.settings.WorkMode) {
        for (const BellAddress a : { Bell1(b), Bell2(b) }) {
            if (!Valid(plant, a))
                continue;
            // The off frame carries no card or channel, hence its length of 0. The output writes
            // after it also drop a bell that was switched on as a plain output.
            plant.SendFrame({ a.contr, 0, 0, BellFrameType, BellCommand::Off });
            plant.commandSlots.WriteOutput(plant, a.contr, a.card, a.chan, 0, 0);
            plant.commandSlots.WriteOutput(plant, a.contr, a.card, a.chan, 0, 0);
        }
    } else {
        for (const BellAddress a : { Bell1(b), Bell2(b) })
            plant.commandSlots.SetOutputBit(plant, a.contr, a.card, a.chan, 0, 0);
    }
}

void StopMultiBells(PlantContext& plant, int unused)
{
    // On a plant without a bell list this does nothing, so callers need not know which kind they
    // have.
    if (plant.tables.Bells.MultiBell)
        AllBellsOff(plant, unused);
}

// The duration argument has no effect here. With no prepared frame there is no list, and the
// function leaves before sending anything.
void AllBellsOn(PlantContext& plant, int)
{
    if (plant.tables.Bells.BellFrameOn.isEmpty())
        return;
    // A bell left on by a lost frame would not take the new signal.
    if (plant.settings.WorkMode)
        AllBellsOff(plant);
    SwitchAllBells(plant, true);
}

void AllBellsOff(PlantContext& plant, int)
{
    SwitchAllBells(plant, false);
}

void SendBellGroupFrame(PlantContext& plant, int)
{
    SendTwice(plant, plant.tables.Bells.BellFrame3);
}

// Switches listed bells through output bits, which SwitchAllBells uses outside work mode with 1
// for on and 0 for off.
void SetBellListOutputs(PlantContext& plant, int value)
{
    // The list holds 24 bells; each entry a list line set is switched once,
    // however many lines the file had.
    for (const ByteAddrRecord& bell : plant.tables.Bells.BellCollTable)
        if ((bell.Flags & ListedBell) != 0)
            plant.commandSlots.SetOutputBit(plant, bell.Controller, bell.Card, bell.Channel, value, 0);
}

}  // namespace granary
