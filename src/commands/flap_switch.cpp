/*
 * Holds the logic of two gate windows: one drives a gate for a chosen time, the other edits its
 * automatic opening. Both keep what is displayed in a view and write the user's choices into the
 * plant tables at once. In the first, Load sets the spinner's limit before any value is clamped to
 * it, Drive locks the controls and starts a wait, and TimerGate_Timer counts that wait down until
 * EndWait unlocks them. In the second, a loading flag keeps the filling of the fields from
 * counting as an edit.
 */
#include "commands/flap_switch.h"

#include "commands/element_record_save.h"
#include "commands/gate_commands.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <algorithm>

namespace granary {

namespace {

constexpr int WordMax = 65535;  // the drive frame's 16-bit time field

}  // namespace

FlapSwitchLogic::FlapSwitchLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

bool FlapSwitchLogic::Valid() const
{
    return IsEquipIndex(plant_.tables, index_);
}

// A setting of 0 would make every step empty; one 100-ms unit is the least.
int FlapSwitchLogic::Step() const
{
    return std::max<int>(1, plant_.settings.GateStep100ms);
}

void FlapSwitchLogic::Load()
{
    timerEnabled_ = true;
    if (!Valid())
        return;
    EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    EquipStateRecord& st = plant_.tables.EquipState[static_cast<size_t>(index_)];
    if (GateState(st).ChosenTravelSteps() < 1)
        GateState(st).ChosenTravelSteps() = 1;
    const QString name = Trim(eq.Name);
    view_.OpenCaption = QStringLiteral("ОТКРЫВАТЬ ") + name;
    view_.CloseCaption = QStringLiteral("ЗАКРЫВАТЬ ") + name;
    view_.Caption = eq.Name;
    // Seconds become units of 100 ms and then whole steps, the remainder dropped: TimeParam 25
    // with a step of 4 gives 250 / 4 = 62. A negative TimeParam counts as 0.
    view_.SpinnerMax = std::max(0, int(eq.TimeParam)) * 10 / Step();
    if (view_.SpinnerMax < GateState(st).ChosenTravelSteps())
        GateState(st).ChosenTravelSteps() = static_cast<qint16>(view_.SpinnerMax);
    // Going through the change handler gives the stored value the same limits and time text as one
    // the user sets.
    UpDnGate_Change(GateState(st).ChosenTravelSteps());
}

void FlapSwitchLogic::UpDnGate_Change(int value)
{
    int v = std::clamp(value, 0, std::max(0, view_.SpinnerMax));
    // The top value itself is not kept: with a maximum of 62, a request for 62 becomes 61. With a
    // maximum of 0 or 1 the result is 0, and Drive then sends nothing.
    if (v == view_.SpinnerMax)
        v = std::max(0, v - 1);
    view_.SpinnerValue = v;
    // 61 steps of 4 units are 244 units, shown as 24.4 seconds.
    view_.TimeOpen = FormatNumber(RoundHalfEven(double(v) * Step() / 10.0, 3)) + QStringLiteral(" c");
    if (Valid())
        GateState(plant_.tables.EquipState[static_cast<size_t>(index_)]).ChosenTravelSteps() = static_cast<qint16>(v);
}

void FlapSwitchLogic::Drive(bool open)
{
    const int value = view_.SpinnerValue;
    if (value == 0 || !Valid())
        return;
    const int units = value * Step();
    // The spinner's maximum keeps a command within the gate's travel; a
    // travel beyond the frame's field is not sent at all.
    if (units > WordMax)
        return;
    (open ? view_.OpenColor : view_.CloseColor) = FlapSwitchColors::Running;
    // The window waits as long as the drive runs: units of 100 ms.
    (open ? openRemaining_ : closeRemaining_) = float(units) * 100.0f;
    // Both buttons are locked whichever way the gate moves, so that only one of the two waits runs
    // at a time.
    view_.OpenEnabled = false;
    view_.CloseEnabled = false;
    view_.SpinnerEnabled = false;
    commandUnits_ = units;
    if (open)
        GateOpen(plant_, index_, units, GateMoveCode::Timed);
    else
        GateClose(plant_, index_, units, GateMoveCode::Timed);
}

void FlapSwitchLogic::cmdOpenT_Click()
{
    Drive(true);
}

void FlapSwitchLogic::cmdCloseT_Click()
{
    Drive(false);
}

// The caller passes the colour of the button that was running; the other one still has its idle
// colour.
void FlapSwitchLogic::EndWait(qint32& buttonColor)
{
    openRemaining_ = 0;
    closeRemaining_ = 0;
    buttonColor = FlapSwitchColors::Idle;
    view_.OpenEnabled = true;
    view_.CloseEnabled = true;
    view_.SpinnerEnabled = true;
}

void FlapSwitchLogic::TimerGate_Timer()
{
    if (openRemaining_ > 0) {
        // Each call takes off one interval, so the timer must run at TimerGateIntervalMs. A drive
        // of 244 units starts at 24400 ms, and the wait ends on the first tick that brings it to 0
        // or below.
        openRemaining_ -= TimerGateIntervalMs;
        if (openRemaining_ <= 0)
            EndWait(view_.OpenColor);
    } else if (closeRemaining_ > 0) {
        closeRemaining_ -= TimerGateIntervalMs;
        if (closeRemaining_ <= 0)
            EndWait(view_.CloseColor);
    }
}

void FlapSwitchLogic::Unload()
{
    // Only the timer flag changes; no stop command goes to the gate.
    timerEnabled_ = false;
}

GateAutoLogic::GateAutoLogic(PlantContext& plant, int index)
    : plant_(plant)
    , index_(index)
{
}

bool GateAutoLogic::Valid() const
{
    return IsEquipIndex(plant_.tables, index_);
}

void GateAutoLogic::Load()
{
    if (!Valid())
        return;
    // Without this flag, merely opening the window would write the clamped step count over a
    // stored value outside StepsMin..StepsMax. The default of 2 for a stored 0 is written directly
    // instead.
    loading_ = true;
    EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    EquipStateRecord& st = plant_.tables.EquipState[static_cast<size_t>(index_)];
    if (GateView(eq).AutoOpenSteps() == 0)
        GateView(eq).AutoOpenSteps() = 2;
    UpDown1_Change(GateView(eq).AutoOpenSteps());
    view_.chkLogicOn = GateView(eq).AutoOff() == 1;
    view_.chkFact = GateState(st).AutoOpened() > 0;
    loading_ = false;
}

void GateAutoLogic::UpDown1_Change(int value)
{
    const int v = std::clamp(value, StepsMin, StepsMax);
    view_.UpDown1 = v;
    // Three steps at a setting of 5 give 15 units, shown as 1.5 seconds.
    view_.txtTon = FormatNumber(RoundHalfEven(double(v) * plant_.settings.GateStep100ms / 10.0, 2));
    if (!loading_ && Valid())
        GateView(plant_.tables.Equip[static_cast<size_t>(index_)]).AutoOpenSteps() = static_cast<qint16>(v);
}

void GateAutoLogic::chkLogicOn_Click(bool ticked)
{
    view_.chkLogicOn = ticked;
    if (loading_ || !Valid())
        return;
    EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    if (ticked) {
        GateView(eq).AutoOff() = 1;
        // Ticking and clearing again re-arms one automatic opening.
        GateState(plant_.tables.EquipState[static_cast<size_t>(index_)]).AutoOpened() = 0;
    } else {
        GateView(eq).AutoOff() = 0;
    }
}

void GateAutoLogic::Save()
{
    // The edits already stand in the tables, so this only hands the element's record on to be
    // saved.
    SaveElementRecord(plant_, index_);
}

}  // namespace granary
