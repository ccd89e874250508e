/*
 * Qt timers turn one shared PlantContext into a running station. After Start, each main tick polls
 * the controllers and then, while CycleEnabled is set, stores the tick length in CycleState and
 * runs the route cycle, which does nothing until a plan is loaded. The first route cycle with a
 * plan starts the 800 ms timer, whose handler feeds the failure boards and, in second 0, does the
 * minute and hour work. The handlers run one after another in the event loop of the engine's
 * thread, so ctx_ and the accumulators need no locks.
 */
#include "engine/engine.h"

#include "alarms/bell_ticks.h"
#include "alarms/status_history_save.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "engine/scan_cycle.h"
#include "link/controller_link.h"
#include "link/display_board_link.h"
#include "model/settings.h"
#include "model/tables.h"
#include "routes/sequencing/route_cycle.h"
#include "sites/site_hooks.h"
#include "model/main_window_display.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/vb.h"

#include <QFile>
#include <algorithm>

namespace granary {

namespace {

constexpr qint16 MillRoute = 1;
constexpr qint16 RouteRunning = 4;
constexpr qint16 RouteFree = 0;
constexpr qint32 RouteGreen = VbRgb(0, 255, 0);
constexpr qint32 RouteGrey = VbRgb(128, 128, 128);

// The hour counter is entry 2 of AuxParams of slot EquipCount - 1; AuxParams
// starts at byte 186 of a slot's 636-byte plan record.
constexpr int HourCounterOffset = 186 + 2 * 2;

// Holds the millisecond accumulators at the 16-bit limit: 32700 plus 100 gives 32767, where a
// wrapped sum would turn negative and delay the next event.
qint16 AddSaturated(qint16 value, qint64 by)
{
    return static_cast<qint16>(std::clamp<qint64>(value + by, -32768, 32767));
}

qint32 Clamp32(qint64 value)
{
    return static_cast<qint32>(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

}  // namespace

Engine::Engine(PlantContext context, QObject* parent)
    : QObject(parent)
    , ctx_(std::move(context))
{
    timer2_.setInterval(Timer2IntervalMs);
    timerBell_.setInterval(BellIntervalMs);
    rxTimer_.setInterval(RxIntervalMs);
    txTimer_.setInterval(TxIntervalMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(&timer2_, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connect(&timerBell_, &QTimer::timeout, this, [this] { Timer_Bell_Timer(); });
    connect(&rxTimer_, &QTimer::timeout, this, [this] { T_RS232Rx_Timer(); });
    connect(&txTimer_, &QTimer::timeout, this, [this] { T_RS232Tx_Timer(); });
}

// Clearing CycleEnabled matters besides stopping timer1_: a direct call of Timer1_Timer still
// polls but then skips the route cycle. The two serial timers are left as they are.
void Engine::StopTimers()
{
    timer1_.stop();
    ctx_.cycle.CycleEnabled = false;
    timerBell_.stop();
    timer2_.stop();
    timer2Enabled_ = false;
}

void Engine::Start()
{
    // An interval of 0 is a stopped timer, as a project without a tick has.
    timer1_.setInterval(ctx_.settings.MainTickMs);
    // A started QTimer with interval 0 fires on every pass of the event loop, so that value must
    // not reach start().
    if (timer1_.interval() > 0)
        timer1_.start();
    ctx_.cycle.CycleEnabled = true;
    timerBell_.start();
    timer2_.stop();
    timer2Enabled_ = false;
    rxTimer_.start();
    txTimer_.start();
}

void Engine::Timer1Exec()
{
    poll_.Timer1Exec(ctx_, timer1_.interval());
}

void Engine::Timer1_Timer()
{
    CycleState& cycle = ctx_.cycle;
    const int interval = timer1_.interval();
    Timer1Exec();
    cycle.TimerInterval = interval;
    if (cycle.CycleEnabled) {
        // Demonstration runs every countdown faster by the speed factor; the
        // route cycle still runs once per tick.
        const qint64 factor = ctx_.settings.WorkMode ? 1 : ctx_.settings.SpeedFactor;
        cycleAccumMs_ = AddSaturated(cycleAccumMs_, factor * interval);
        // Has to be set before RouteCycleTick, whose countdowns use it. With a 100 ms tick and a
        // speed factor of 5 they are given 500 ms, while the accumulator reaches 500, passes the
        // test below once and is cleared.
        cycle.CycleTimeMs = Clamp32(factor * cycle.TimerInterval);
        if (cycleAccumMs_ >= cycle.TimerInterval) {
            RouteCycleTick();
            cycleAccumMs_ = 0;
        }
    }
    blinkAccumMs_ = AddSaturated(blinkAccumMs_, interval);
    // The test is strict: at a 100 ms tick the fifth tick reaches 500 and waits, the sixth reaches
    // 600 and blinks.
    if (blinkAccumMs_ > BlinkPeriodMs) {
        BlinkRouteLabels();
        blinkAccumMs_ = 0;
    }
}

void Engine::RouteCycleTick()
{
    CycleState& cycle = ctx_.cycle;
    if (!cycle.PlanLoaded)
        return;
    RunScanCycle(ctx_, *processors_);
    SuperviseRoutes(ctx_);
    if (!timer2Enabled_) {
        timer2Enabled_ = true;
        timer2_.start();
    }

    Tables& t = ctx_.tables;
    const int routes = std::min<int>(t.RouteCount, static_cast<int>(t.Routes.size()));
    for (int i = 0; i < routes; ++i) {
        RouteRecord& r = t.Routes[static_cast<size_t>(i)];
        if (r.Kind == MillRoute) {
            RouteCycleState& rc = ctx_.routeCycle;
            // State is read afresh for each test, so a change made by one call is acted on in the
            // same tick: a route that TickStartDelay moved from -1 to 1 would go straight on to
            // StepSequenceStart.
            if (rc.Seq(i).State == -1)
                TickStartDelay(ctx_, i);
            if (rc.Seq(i).State == -2)
                TickStopDelay(ctx_, i);
            if (const qint16 state = rc.Seq(i).State; state > 0 && state < 3)
                StepSequenceStart(ctx_, i);
            continue;
        }
        if (r.PrepareDelay > 0) {
            CountDown(r.TimerPrepare, cycle.CycleTimeMs);
            if (r.TimerPrepare <= 0)
                PrepareRouteStep(ctx_, i + 1);
        }
        if (r.Timer != 0)
            RouteStep(ctx_, i);
        // Joint 3 ends in 1 and joint 2 in 0, so a route leaving 3 is not caught by the test for 2
        // in the same tick. Both need a timer below 0; at exactly 0 the route waits another tick,
        // unlike TimerPrepare.
        if (r.Joint == 3) {
            CountDown(r.JointTimer, cycle.CycleTimeMs);
            if (r.JointTimer < 0) {
                r.Joint = 1;
                DrawRoute(ctx_, i, 1, 3, 1, DrawRouteEquipment);
            }
        }
        if (r.Joint == 2) {
            CountDown(r.JointTimer, cycle.CycleTimeMs);
            if (r.JointTimer < 0) {
                r.Joint = 0;
                DrawRoute(ctx_, i, 7, 7, 1, DrawRouteEquipment);
                // The hand-over ends: each diverter flap of the route's list
                // is now held in this route's position, and the route that
                // gave it up keeps its own as the wanted one.
                for (int k = 0; k < r.Flaps.ItemCount(); ++k) {
                    const qint32 index = t.CodeIndex(r.Flaps.Items[static_cast<size_t>(k)]);
                    if (IsEquipIndex(t, index)) {
                        EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
                        // A second swap would undo the first, so a flap has to stand in the list
                        // once. Codes without an item fail the index test.
                        std::swap(st.SensorWarn, st.SensorWarn2);
                    }
                }
            }
        }
    }
}

void Engine::BlinkRouteLabels()
{
    Tables& t = ctx_.tables;
    MainWindowDisplay& win = ctx_.mainWindow;
    const bool filterSite = ctx_.settings.Site.IsFiltrationPlant();
    const int routes = std::min<int>(t.RouteCount, static_cast<int>(t.Routes.size()));

    blinkPhase_ = !blinkPhase_;
    if (blinkPhase_) {
        if (t.RouteCount == 0)
            return;
        // Waiting routes blink at half the blink rate.
        for (int i = 0; i < routes; ++i) {
            const RouteRecord& r = t.Routes[static_cast<size_t>(i)];
            if (r.Kind == 0 && r.FlagPanel == 2) {
                RouteLabelState& label = win.RouteLabel(i + 1);
                label.Enabled = !label.Enabled;
            }
        }
    }
    for (int i = 0; i < routes; ++i) {
        const RouteRecord& r = t.Routes[static_cast<size_t>(i)];
        if (r.Kind != 0)
            continue;
        RouteLabelState& label = win.RouteLabel(i + 1);
        if (r.Status == RouteRunning && label.BackColor != RouteGreen)
            label.BackColor = RouteGreen;
        if (!filterSite && r.Status == RouteFree && label.BackColor != RouteGrey)
            label.BackColor = RouteGrey;
    }
    if (filterSite)
        TickFilterCycle(ctx_);
    // A pending request is served once for the running routes and then cleared, so several
    // requests between two blinks cost one redraw.
    if (ctx_.routeCycle.RouteRedrawPending) {
        for (int i = 0; i < routes; ++i) {
            if (t.Routes[static_cast<size_t>(i)].Status == RouteRunning)
                DrawRoute(ctx_, i, 7, 7, 1, DrawRouteEquipment);
        }
        ctx_.routeCycle.RouteRedrawPending = false;
    }
}

void Engine::Timer_Bell_Timer()
{
    ctx_.mainWindow.lblTime = FormatTime(ctx_.clock.Now().time());
    BellTimerTick(ctx_);
    Bell2TimerTick(ctx_);
}

void Engine::Timer2_Timer()
{
    const SiteProfile& site = ctx_.settings.Site;
    MainWindowDisplay& win = ctx_.mainWindow;
    DisplayBoardLink& board = ctx_.displayBoard;
    const QDateTime now = ctx_.clock.Now();

    if (site.DrivesFailureBoard()) {
        if (board.DisplayTextReceived) {
            win.FailureMsg = board.DisplayTextIn;
            board.DisplayTextReceived = false;
            win.DisplayMsgPending = false;
            SendDisplayMessage(ctx_, 0, win.FailureMsg);
        }
        if (win.DisplayMsgPending && win.FailureMsgShown > 0) {
            SendDisplayMessage(ctx_, 0, win.FailureMsg);
            win.DisplayMsgPending = false;
        } else if (now.time().second() % 30 == 0) {
            // The board is refreshed twice a minute.
            SendDisplayMessage(ctx_, 0, win.FailureMsg);
        }
    }
    if (site.SendsFailureTextToBoardStation() && win.DisplayMsgPending && win.FailureMsgShown > 0) {
        if (board.SocketConnected && board.sendSocketText)
            board.sendSocketText(win.FailureMsg);
        win.DisplayMsgPending = false;
    }
    // The 800 ms period is shorter than a second, so second 0 is normally met at least once, which
    // the minute work relies on.
    MinuteAndHourWork(now);
}

void Engine::MinuteAndHourWork(const QDateTime& now)
{
    const QTime time = now.time();
    if (time.second() != 0)
        return;
    // A running minute number over all days, so the same time tomorrow counts as new; 14:00 adds
    // 840 to the day's part. As 1440 is a multiple of 60, dividing by 60 gives an equally distinct
    // hour number.
    const qint64 minute = now.date().toJulianDay() * 1440 + time.hour() * 60 + time.minute();
    if (minute != minuteDone_) {
        minuteDone_ = minute;
        SaveStatusHistory(ctx_);
    }
    const qint64 hour = minute / 60;
    if (time.minute() == 0 && hour != hourDone_) {
        hourDone_ = hour;
        RaiseHourCounter();
    }
}

void Engine::RaiseHourCounter()
{
    Tables& t = ctx_.tables;
    const int slot = t.EquipCount - 1;
    // Slot 0's record is the plan header; a plan that small has no counter.
    if (slot < 1 || static_cast<size_t>(slot) >= t.Equip.size())
        return;
    // Memory is raised before the file is tried, and the file receives this value rather than its
    // own plus one. An hour whose write failed is therefore made up by the next write that
    // succeeds.
    qint16& counter = t.Equip[static_cast<size_t>(slot)].AuxParams[2];
    counter = WrapInt16(qint64(counter) + 1);

    // Only the counter goes to the file: the slot's other members stay as the
    // file holds them, whatever has been changed in memory and not saved.
    const QString path = FindFileCaseInsensitive(ctx_.settings.ProjectBase + QStringLiteral(".pln11"));
    QFile plan(path);
    if (!OpenPlainFile(plan))
        return;
    // Slot 3 begins at byte 3 * 636 = 1908, which puts its counter at bytes 2098 and 2099 of the
    // file.
    const qint64 offset = qint64(slot) * PlanRecordSize;
    if (!plan.seek(offset))
        return;
    QByteArray record = plan.read(PlanRecordSize);
    if (record.size() != PlanRecordSize)
        return;
    // Low byte first: 300 is 0x012C and is stored as 0x2C, 0x01. The quint16 cast keeps sign bits
    // out of the shift.
    record[HourCounterOffset] = static_cast<char>(quint16(counter) & 0xFF);
    record[HourCounterOffset + 1] = static_cast<char>(quint16(counter) >> 8);
    plan.close();
    WriteFileParts(path, { { offset, record } });
}

void Engine::T_RS232Rx_Timer()
{
    if (ctx_.link)
        ctx_.link->RxTimerTick(rxTimer_.interval());
}

void Engine::T_RS232Tx_Timer()
{
    if (ctx_.link)
        ctx_.link->TxTimerTick();
}

}  // namespace granary
