/*
 * Runs each mill route's machine list as a small state machine over one millisecond timer.
 * Starting sets a bell countdown; when it runs out, the timer is reloaded with sequence time and
 * state 1 begins, in which each step starts the machines whose delay has passed. A planned stop
 * sets state 2, which the same step function hands to the stopping step, while an immediate stop
 * bypasses the timer. The outcome is left in the state: 0 when a start or stop has ended, 4 when a
 * start failed. The route label follows these changes.
 */
#include "routes/sequencing/mill_sequences.h"

#include "alarms/alarm_bells.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "plant/io_address.h"
#include "mimic/line_colours.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "util/file_lookup.h"
#include "util/text_lines.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace granary {

namespace {

// The sequence of route `route`, or null for an index the table does not
// hold; never grows the table, since only the start-up decides which routes
// have a sequence.
StartStopSeqRecord* SeqAt(PlantContext& plant, int route)
{
    // Both the route count and the table size are checked, as the table may be empty when no route
    // has a sequence.
    std::vector<StartStopSeqRecord>& seqs = plant.routeCycle.StartStopSeq;
    if (route < 0 || route >= plant.tables.RouteCount || size_t(route) >= seqs.size())
        return nullptr;
    return &seqs[size_t(route)];
}

// Labels are numbered from 1 and routes from 0, so route 0 uses label 1.
RouteLabelState& Label(PlantContext& plant, int route)
{
    return plant.mainWindow.RouteLabel(route + 1);
}

void SetLabel(PlantContext& plant, int route, qint32 color, const QString& caption)
{
    RouteLabelState& label = Label(plant, route);
    label.BackColor = color;
    label.Caption = caption;
}

// Whole seconds of a millisecond timer, as the label shows them.
qint64 Seconds(qint32 ms)
{
    // Rounds down on both sides of zero: 1999 gives 1 and -1500 gives -2. The widening to 64 bits
    // lets the smallest 32-bit value be negated without overflow.
    return ms >= 0 ? ms / 1000 : -((-qint64(ms) + 999) / 1000);
}

// Rewrites only the caption, so the colour set at the change of state stays. A timer of 7500 with
// a total of 22 under "ПУСК" shows "ПУСК  7/22".
void ShowProgress(PlantContext& plant, int route, const StartStopSeqRecord& seq, qint32 totalS)
{
    Label(plant, route).Caption = seq.StateText.trimmed() + QStringLiteral("  ") + QString::number(Seconds(seq.Timer))
        + QLatin1Char('/') + QString::number(totalS);
}

// Start (on) or stop of one machine with its run-up time, through the
// controllers or, in demonstration, the simulated outputs.
void Switch(PlantContext& plant, int e, bool on, qint32 ms)
{
    if (plant.settings.WorkMode)
        SwitchEquip(plant, e, on ? 255 : 0, ms);
    else
        WriteEquipCommand(plant, e, on ? 255 : 0, ms);
}

// StartDelay is held in seconds. The index is not checked here, so callers test it with
// IsEquipIndex first.
qint32 RunUpMs(const Tables& t, int e)
{
    return qint32(t.Equip[size_t(e)].StartDelay) * 1000;
}

// Changes only the state and the label; machines already started get no command from here. State 4
// does not bar a new StartSequence.
void StartFailed(PlantContext& plant, int route, StartStopSeqRecord& seq)
{
    seq.State = 4;
    SetLabel(plant, route, VbRgb(255, 0, 0), QStringLiteral("АВАРИЯ(пуск)"));
}

// Loads the countdown that precedes machine starts. The bell is asked to ring 2 seconds longer
// than the countdown, so a setting of 10000 gives a 10000 ms wait and a 12000 ms bell. With the
// bell switched off, a fixed 2 second wait remains.
void RestartBell(PlantContext& plant, int route, StartStopSeqRecord& seq)
{
    if (plant.routeCycle.StartBellOff) {
        seq.Timer = 2000;
        return;
    }
    seq.Timer = plant.settings.StartBellDuration;
    StartWarningBell(plant, route, plant.settings.StartBellDuration + 2000);
}

// Converts a field in seconds, with the product formed in 64 bits so that the range test sees the
// true value: 12 gives 12000, while 2147484 gives 2147484000, which is past the 32-bit limit and
// yields nothing.
std::optional<qint32> Milliseconds(const QString& field)
{
    const std::optional<qint32> seconds = CLng(Val(field));
    if (!seconds)
        return std::nullopt;
    const qint64 ms = qint64(*seconds) * 1000;
    if (ms < std::numeric_limits<qint32>::min() || ms > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(ms);
}

}  // namespace

// Appends to whatever the sequences already hold, without clearing them, so a second call on the
// same state would add the machines again. A line "x;5;30;12;1" adds equipment 12 to the first
// sequence with a start delay of 5000 ms and a stop delay of 30000 ms.
void LoadStartStopLists(const Tables& tables, const Settings& settings, RouteCycleState& routeCycle)
{
    if (routeCycle.StartStopSeq.empty() || settings.ProjectBase.isEmpty())
        return;
    std::optional<TextLines> lines
        = TextLines::Open(FindFileCaseInsensitive(settings.ProjectBase + QStringLiteral("_strtst.txt")));
    if (!lines)
        return;
    while (!lines->AtEnd()) {
        const QStringList f = lines->Read().split(QLatin1Char(';'));
        if (f.size() < 5)
            continue;
        const std::optional<qint32> startMs = Milliseconds(f[1]);
        const std::optional<qint32> stopMs = Milliseconds(f[2]);
        const std::optional<qint16> equip = CInt(Val(f[3]));
        const std::optional<qint16> number = CInt(Val(f[4]));
        if (!startMs || !stopMs || !equip || !number || !IsEquipIndex(tables, *equip))
            continue;
        // The number counts from 1, so it may equal the table size; the subtraction below then
        // gives the last entry.
        if (*number < 1 || *number > tables.RouteCount || size_t(*number) > routeCycle.StartStopSeq.size())
            continue;
        StartStopSeqRecord& seq = routeCycle.StartStopSeq[size_t(*number - 1)];
        if (seq.Items.size() >= size_t(MaxSequenceItems))
            continue;
        seq.Items.push_back(StartStopSeqItem { *equip, 0, 0, *startMs, *stopMs });
    }
}

// Arms the bell countdown and works out the timer's first value and the length of the start. It
// does nothing while a countdown (-1) or a start (1) is in progress. With delays of 5 and 20
// seconds in work mode and both machines off, the timer begins at 5000 and the start lasts 22
// seconds.
void StartSequence(PlantContext& plant, int route)
{
    StartStopSeqRecord* seq = SeqAt(plant, route);
    if (!seq || seq->State == -1 || seq->State == 1 || seq->Items.empty())
        return;
    RestartBell(plant, route, *seq);
    // A paused start goes on where it stopped.
    if (seq->State == 5) {
        seq->State = -2;
        return;
    }
    seq->State = -1;
    Tables& t = plant.tables;
    // Stays at this value when no machine is both off and free of repair. The timer then normally
    // begins past the end of the start, so the first step completes it at once.
    qint32 first = 1000000;
    qint32 last = 0;
    for (StartStopSeqItem& item : seq->Items) {
        item.Started = 0;
        if (IsEquipIndex(t, item.Equip)) {
            EquipStateRecord& st = t.EquipState[size_t(item.Equip)];
            st.InBits[7] = 0;
            if (st.RunState == 0 || st.RunState == 2) {
                // A failure left from an earlier run is reset to off; otherwise the first start
                // step would see state 2 and fail the new start.
                st.RunState = 0;
                item.Skipped = 0;
                if (st.InRepair == 0)
                    first = std::min(first, item.StartDelayMs);
            }
        }
        last = std::max(last, item.StartDelayMs);
    }
    // The timer starts at the first machine's delay, so that machine starts
    // in the tick the bell countdown ends.
    seq->StartIntervalMs = first;
    // The 2 added seconds keep the last machine's delay inside the start; demonstration adds the
    // speed factor as further seconds.
    seq->StartDurationS = last / 1000 + 2 + (plant.settings.WorkMode ? 0 : plant.settings.SpeedFactor);
    seq->StateText = QStringLiteral("ПУСК");
    SetLabel(plant, route, VbRgb(255, 255, 255), seq->StateText);
}

// Restarts the timer from zero for the stop delays, whatever state the sequence was in. A longest
// delay of 30000 gives a duration of 31001 ms, shown as 31 seconds, which leaves about a second of
// steps after the last delay falls due.
void StopSequence(PlantContext& plant, int route)
{
    StartStopSeqRecord* seq = SeqAt(plant, route);
    if (!seq || seq->Items.empty())
        return;
    seq->State = 2;
    seq->Timer = 0;
    qint32 last = 0;
    for (const StartStopSeqItem& item : seq->Items)
        last = std::max(last, item.StopDelayMs);
    seq->StopDurationMs = last + 1001;
    seq->StopDurationS = seq->StopDurationMs / 1000;
    seq->StateText = QStringLiteral("СТОП");
    SetLabel(plant, route, VbRgb(255, 255, 255), seq->StateText);
}

// Ignores the stop delays and addresses all the machines in one call. State 0 is set in both
// modes, which also ends a start or planned stop in progress.
void EmergencyStopSequence(PlantContext& plant, int route)
{
    StartStopSeqRecord* seq = SeqAt(plant, route);
    if (!seq || seq->Items.empty())
        return;
    if (plant.settings.WorkMode) {
        SendSequenceStop(plant, route);
    } else {
        for (const StartStopSeqItem& item : seq->Items)
            WriteEquipCommand(plant, item.Equip, 0, 2000);
    }
    seq->State = 0;
    SetLabel(plant, route, VbRgb(255, 255, 255), QStringLiteral("ОСТАНОВЛ."));
}

// The Blocked field reads opposite to its name: 1 means deblocked and 0 blocked. Any nonzero
// argument is stored as 1, and the sequence keeps the same value for itself.
void BlockSequence(PlantContext& plant, int route, int deblock)
{
    StartStopSeqRecord* seq = SeqAt(plant, route);
    if (!seq || seq->Items.empty())
        return;
    const quint8 flag = deblock != 0 ? 1 : 0;
    for (const StartStopSeqItem& item : seq->Items) {
        const qint32 e = plant.tables.CodeIndex(item.Equip);
        if (IsEquipIndex(plant.tables, e))
            plant.tables.EquipState[size_t(e)].Blocked = flag;
    }
    seq->Deblocked = flag;
}

namespace {

// Counts a delay state down; when it runs out the sequence starts (state 1)
// with its timer taken from `next`.
void TickDelay(PlantContext& plant, int route, qint32 StartStopSeqRecord::*next)
{
    StartStopSeqRecord* seq = SeqAt(plant, route);
    if (!seq)
        return;
    seq->Timer -= plant.cycle.CycleTimeMs;
    if (seq->Timer > 0)
        return;
    // The timer changes meaning here, from time left to time elapsed in the sequence. A countdown
    // of 10000 with a 500 ms cycle reaches this line on the twentieth tick.
    seq->Timer = seq->*next;
    seq->State = 1;
}

}  // namespace

// Continues from the smallest start delay that StartSequence stored.
void TickStartDelay(PlantContext& plant, int route)
{
    TickDelay(plant, route, &StartStopSeqRecord::StartIntervalMs);
}

// Continues from the timer value saved at a pause, so delays already served are not waited for
// again.
void TickStopDelay(PlantContext& plant, int route)
{
    TickDelay(plant, route, &StartStopSeqRecord::PausedTimer);
}

// One tick of a start, in three parts: look for failures and machines still running up, advance
// the timer and switch on what is due, then finish once the duration is reached. The checks come
// before the timer moves, so a return from them freezes sequence time, and the delays of later
// machines shift by the length of the run-up.
void StepSequenceStart(PlantContext& plant, int route)
{
    StartStopSeqRecord* seq = SeqAt(plant, route);
    if (!seq)
        return;
    if (seq->State == 2) {
        StepSequenceStop(plant, route);
        return;
    }
    if (seq->Items.empty())
        return;
    ShowProgress(plant, route, *seq, seq->StartDurationS);
    Tables& t = plant.tables;
    for (const StartStopSeqItem& item : seq->Items) {
        if (!IsEquipIndex(t, item.Equip))
            continue;
        const EquipRecord& eq = t.Equip[size_t(item.Equip)];
        EquipStateRecord& st = t.EquipState[size_t(item.Equip)];
        // Pneumatic gates are exempt from this test, and NoStopOnFailure lifts it for the whole
        // sequence.
        if (eq.PictureType != PictureKind::PneumaticGate && seq->NoStopOnFailure == 0 && st.RunState == 2) {
            StartFailed(plant, route, *seq);
            return;
        }
        if (st.RunState == 0 && st.InRepair == 0 && item.Started == 1) {
            // A started machine still running up holds the timer; one whose
            // countdown ended while it stayed off did not start.
            if (st.Countdown > 0)
                return;
            if (st.Countdown == 0) {
                StartFailed(plant, route, *seq);
                return;
            }
        }
        if (st.RunState == 3 && seq->ClearRunningDeblock > 0)
            st.Blocked = 0;
    }
    seq->Timer += plant.cycle.CycleTimeMs;
    if (qint64(seq->Timer) < qint64(seq->StartDurationS) * 1000) {
        // A failed machine reaching this loop is one the checks above let pass. It is marked as
        // skipped, so the sequence does not try it again during this start.
        for (StartStopSeqItem& item : seq->Items) {
            if (item.Skipped >= 1 || !IsEquipIndex(t, item.Equip))
                continue;
            EquipStateRecord& st = t.EquipState[size_t(item.Equip)];
            if (st.RunState == 2) {
                // Stays set until StartSequence finds the machine off or failed and clears it.
                item.Skipped = 1;
            } else if (st.InRepair == 0 && st.RunState == 0 && seq->Timer >= item.StartDelayMs && st.Countdown < 1) {
                // Deblocks the machine before it is switched on; the flag returns to 0 when the
                // whole start completes. Started lets the next steps tell a machine that failed to
                // come on from one not yet commanded.
                st.Blocked = 1;
                item.Started = 1;
                Switch(plant, item.Equip, true, RunUpMs(t, item.Equip));
            }
        }
        return;
    }
    seq->State = 0;
    SetLabel(plant, route, VbRgb(0, 255, 0), QStringLiteral("РАБОТА"));
    std::vector<qint16> equips;
    equips.reserve(seq->Items.size());
    for (const StartStopSeqItem& item : seq->Items) {
        if (IsEquipIndex(t, item.Equip))
            t.EquipState[size_t(item.Equip)].Blocked = 0;
        equips.push_back(item.Equip);
    }
    ColorSequenceLines(plant, equips);
}

// One tick of a planned stop. The timer moves first, and the sequence ends by time alone, without
// checking that the machines are really off.
void StepSequenceStop(PlantContext& plant, int route)
{
    StartStopSeqRecord* seq = SeqAt(plant, route);
    if (!seq || seq->Items.empty())
        return;
    seq->Timer += plant.cycle.CycleTimeMs;
    ShowProgress(plant, route, *seq, seq->StopDurationS);
    if (seq->StopDurationMs < seq->Timer) {
        seq->State = 0;
        SetLabel(plant, route, VbRgb(255, 255, 255), QStringLiteral("ОСТАНОВЛ."));
        return;
    }
    Tables& t = plant.tables;
    for (const StartStopSeqItem& item : seq->Items) {
        if (seq->Timer < item.StopDelayMs || !IsEquipIndex(t, item.Equip))
            continue;
        const EquipStateRecord& st = t.EquipState[size_t(item.Equip)];
        const bool tap = t.Equip[size_t(item.Equip)].PictureType == PictureKind::PneumaticGate;
        // A running machine is commanded again on later ticks once its countdown is over, so a
        // stop without effect is repeated until the duration ends. Pneumatic gates are commanded
        // whatever their run state.
        if ((tap || st.RunState == 3) && st.Countdown < 1)
            Switch(plant, item.Equip, false, RunUpMs(t, item.Equip));
    }
}

// Gathers the outputs of all the machines into one mask byte per node and card, so machines
// sharing a node go out in the same frame.
void SendSequenceStop(PlantContext& plant, int route)
{
    StartStopSeqRecord* seq = SeqAt(plant, route);
    if (!seq)
        return;
    Tables& t = plant.tables;
    std::array<std::array<quint8, SequenceStopCards>, SequenceStopNodes> masks {};
    std::array<bool, SequenceStopNodes> used {};
    for (const StartStopSeqItem& item : seq->Items) {
        const qint32 e = t.CodeIndex(item.Equip);
        if (!IsEquipIndex(t, e))
            continue;
        const EquipRecord& eq = t.Equip[size_t(e)];
        const ChanRecord& out = eq.Chan[0];
        // The mask table has room for nodes 1..32 and eight cards of eight
        // channels; an output outside it cannot be reached by this frame.
        if (out.Controller < 1 || out.Controller > SequenceStopNodes || out.Card < 1
            || out.Card > SequenceStopCards || out.Channel < 1 || out.Channel > 8
            || CheckIoAddress(plant, out.Controller, out.Card, out.Channel, IoAddressKind::ControllerIo) < 0)
            continue;
        EquipStateRecord& st = t.EquipState[size_t(e)];
        // The equipment state is updated even when no frame sender is set. A stop delay of 0 is
        // replaced by a 2 second countdown.
        st.CmdFlag = 0;
        st.Countdown = eq.StopDelay != 0 ? qint32(eq.StopDelay) * 1000 : 2000;
        // Channel 1 is the mask's high bit.
        masks[size_t(out.Controller - 1)][size_t(out.Card - 1)] |= quint8(0x80 >> (out.Channel - 1));
        // Only nodes marked here get a frame. Channel 3, for example, adds 0x80 shifted by 2,
        // which is 0x20.
        used[size_t(out.Controller - 1)] = true;
    }
    if (!plant.sendFrame)
        return;
    for (int node = 1; node <= SequenceStopNodes; ++node) {
        if (!used[size_t(node - 1)])
            continue;
        std::array<int, 5 + SequenceStopCards> frame { node, 8, 0, 4, 14 };
        for (int card = 0; card < SequenceStopCards; ++card)
            frame[size_t(5 + card)] = masks[size_t(node - 1)][size_t(card)];
        // Sent twice: a stop lost on the line would leave the mill running.
        plant.sendFrame(frame);
        plant.sendFrame(frame);
    }
}

}  // namespace granary
