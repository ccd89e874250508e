#include "sites/ob_baln.h"

#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "sites/site_convention.h"
#include "util/clock.h"

#include <QDateTime>
#include <array>

namespace granary {

namespace {

constexpr int Lead = 84;
constexpr int Follower = 18;
constexpr std::array<int, 4> Feeders = { 54, 69, 32, 33 };

constexpr qint32 InterlockPeriodMs = 180000;
constexpr qint32 FollowerCommandMs = 4000;

// Equipment event codes of a command given by logic.
constexpr int EventSwitchedOn = 16;
constexpr int EventSwitchedOff = 32;

// The pulse output: controller node 4, module 8, channel 5.
constexpr int PulseNode = 4;
constexpr int PulseModule = 8;
constexpr int PulseChannel = 5;
constexpr int OutputOn = 255;
constexpr int OutputOff = 0;

// Name of an item as the plan stores it: 32 characters, padded with blanks.
QString StoredName(const EquipRecord& eq)
{
    return eq.Name.leftJustified(32, QLatin1Char(' '), true);
}

void LogCommand(PlantContext& plant, int event, const char* text)
{
    const EquipRecord& eq = plant.tables.Equip[size_t(Follower)];
    WriteLogLine(plant, StoredName(eq) + QString::fromUtf8(text), 1);
    ArchEquipEvent(plant, Follower, 0, event, NoValue, NoValue, 0);
}

}  // namespace

void BalnSite::RunSiteInterlocks(PlantContext& plant)
{
    const SiteProfile& site = plant.settings.Site;
    if (!site.HasTimedOutputPulses())
        return;
    PulseTimedOutput(plant);
    if (!site.HasLeadFollowInterlock())
        return;
    Tables& t = plant.tables;
    if (!HasFixedItems(t, { Lead, Follower, Feeders[0], Feeders[1], Feeders[2], Feeders[3] }))
        return;
    leadState_ = t.EquipState[size_t(Lead)].RunState;
    followerState_ = t.EquipState[size_t(Follower)].RunState;
    // Item 84 in any state but 0 (2 included) keeps the start rule.
    if (leadState_ != 0)
        StartRule(plant);
    else
        StopRule(plant);
}

void BalnSite::StartRule(PlantContext& plant)
{
    Tables& t = plant.tables;
    if (interlockCountdown_ <= 0)
        interlockCountdown_ = InterlockPeriodMs;
    for (const int feeder : Feeders)
        if (!RunningWide(t.EquipState[size_t(feeder)].RunState))
            return;  // the countdown pauses until all four run
    if (interlockCountdown_ <= 0)
        return;
    interlockCountdown_ -= plant.cycle.CycleTimeMs;
    if (!plant.settings.WorkMode)
        plant.mainWindow.ShowCollection(QString::number(interlockCountdown_));
    if (interlockCountdown_ > 0)
        return;
    interlockCountdown_ = 0;
    EquipStateRecord& st = t.EquipState[size_t(Follower)];
    if (followerState_ != 0 && followerState_ != 2) {
        // Already running: only its interlocks are engaged again.
        st.Blocked = 0;
        return;
    }
    if (st.Countdown > 0)
        return;
    SiteSwitch(plant, Follower, true, FollowerCommandMs, FollowerCommandMs, true);
    LogCommand(plant, EventSwitchedOn, "КОМАНДА:ВКЛЮЧИТЬ ПО ЛОГИКЕ");
}

void BalnSite::StopRule(PlantContext& plant)
{
    EquipStateRecord& st = plant.tables.EquipState[size_t(Follower)];
    if (!RunningStrict(followerState_) || st.Countdown > 0)
        return;
    st.Blocked = 1;
    SiteSwitch(plant, Follower, false, FollowerCommandMs, FollowerCommandMs, true);
    LogCommand(plant, EventSwitchedOff, "КОМАНДА:ВЫКЛЮЧИТЬ ПО ЛОГИКЕ");
}

void BalnSite::PulseTimedOutput(PlantContext& plant)
{
    const QTime now = plant.clock.Now().time();
    const int h = now.hour();
    const int m = now.minute();
    const int s = now.second();
    const bool beforeHour = m == 59 && (h == 7 || h == 19);
    const bool onHour = m == 0 && (h == 8 || h == 20);
    struct Step
    {
        bool window;
        bool early;  // the first two seconds, else from the seventh on
        int value;
    };
    // A step whose window passes without a scan waits for the next half-day.
    const Step steps[4] = {
        { beforeHour, true, OutputOn },
        { beforeHour, false, OutputOff },
        { onHour, true, OutputOn },
        { onHour, false, OutputOff },
    };
    const Step& step = steps[pulseState_ & 3];
    if (!step.window || (step.early ? s >= 2 : s < 7))
        return;
    // The command layer's WriteOutput sends the controller frame twice in a
    // row itself, which is the pair of writes each change asks for.
    plant.commandSlots.WriteOutput(plant, PulseNode, PulseModule, PulseChannel, step.value, 0);
    pulseState_ = (pulseState_ + 1) & 3;
}

}  // namespace granary
