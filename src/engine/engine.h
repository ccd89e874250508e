#pragma once
// The clock of the station: the timers of the start-up window that drive
// everything after start-up. The main timer runs one poll step and, once
// start-up is done, one route-cycle tick (scan, route supervision, the route
// countdowns); the blink phase recolours the route labels; the bell timer
// shows the clock and steps the bells; the minute timer saves the status
// history and counts the hours; the serial timers pace the controller line
// (the link's own timers then stay off).
#include "engine/dispatch.h"
#include "plant/plant_context.h"
#include "engine/poll_cycle.h"

#include <QObject>
#include <QTimer>

namespace granary {

class Engine : public QObject
{
    Q_OBJECT
public:
    static constexpr int Timer2IntervalMs = 800;
    static constexpr int BellIntervalMs = 500;
    static constexpr int RxIntervalMs = 100;
    static constexpr int TxIntervalMs = 60;
    // The blink phase turns when more than this has passed.
    static constexpr qint16 BlinkPeriodMs = 500;

    explicit Engine(PlantContext context, QObject* parent = nullptr);

    PlantContext& Context() { return ctx_; }
    PollCycle& Poll() { return poll_; }
    // The processors the scan hands items to; the built-in ones by default.
    void SetProcessors(ElementProcessors& processors) { processors_ = &processors; }

    // First step of the start-up: the main, bell and minute timers off and no
    // route-cycle work.
    void StopTimers();
    // Last step of the start-up: the main timer at the project's tick, the
    // bell and serial timers on, route-cycle work allowed. The minute timer
    // waits for the first route-cycle tick.
    void Start();

    // Timer events, callable directly (tests, a headless run).
    void Timer1_Timer();
    void Timer1Exec();
    void RouteCycleTick();
    void BlinkRouteLabels();
    void Timer_Bell_Timer();
    void Timer2_Timer();
    void T_RS232Rx_Timer();
    void T_RS232Tx_Timer();

    int Timer1Interval() const { return timer1_.interval(); }
    void SetTimer1Interval(int ms) { timer1_.setInterval(ms); }
    bool Timer1Enabled() const { return timer1_.isActive(); }
    bool Timer2Enabled() const { return timer2Enabled_; }
    bool BlinkPhase() const { return blinkPhase_; }

private:
    void MinuteAndHourWork(const QDateTime& now);
    // Adds one to the hour counter of the plan and stores it in the plan file.
    void RaiseHourCounter();

    PlantContext ctx_;
    PollCycle poll_;
    ElementProcessors builtInProcessors_;
    ElementProcessors* processors_ = &builtInProcessors_;

    QTimer timer1_;
    QTimer timer2_;
    QTimer timerBell_;
    QTimer rxTimer_;
    QTimer txTimer_;
    bool timer2Enabled_ = false;

    qint16 blinkAccumMs_ = 0;
    qint16 cycleAccumMs_ = 0;
    bool blinkPhase_ = false;
    // The minute and the hour whose work is done: the minute timer falls into
    // second 0 once or twice, the work runs once.
    qint64 minuteDone_ = -1;
    qint64 hourDone_ = -1;
};

}  // namespace granary
