#pragma once
// Routes of the demonstration elevator run as the operator runs them: a
// workplace pressed, the route composed on the mimic and its silo numbers
// typed, prepared, started and stopped through the route toolbar and the
// question windows; and what the station shows of their machines: which run,
// the switch-offs in the state history.
#include "alarms/history_view.h"
#include "mimic/display_record.h"
#include "model/main_window_display.h"
#include "commands/timer_asp.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_lists.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/operator/start_stop_ui.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <set>

namespace granary::test {

// Items of the demonstration elevator (demo/elevator.txt).
namespace demo {
inline constexpr int Pit = 1;
inline constexpr int Flap1 = 4;
inline constexpr int Separator = 5;
inline constexpr int Conveyor1 = 2;
inline constexpr int Elevator1 = 3;
inline constexpr int Fan = 6;
inline constexpr int Conveyor2 = 7;
inline constexpr int Elevator2 = 8;
inline constexpr int Flap2 = 9;
inline constexpr int Flap3 = 10;
inline constexpr int Silo1 = 18;
inline constexpr int Silo6 = 23;
inline constexpr int Silo7 = 24;
inline constexpr int Silo8 = 25;
// The reversible lower gallery: route 3 runs it the first way, rows 0 and 1.
inline constexpr int Conveyor3 = 34;
inline constexpr int Conveyor4 = 35;
}  // namespace demo

class DemoRouteRunTest : public DemoRouteWindowTest
{
protected:
    RouteRecord& Route(int n) { return station->tables.Routes[size_t(n - 1)]; }
    const EquipRecord& Eq(int i) const { return station->tables.Equip[size_t(i)]; }
    bool Runs(int i) const
    {
        const qint16 run = station->tables.EquipState[size_t(i)].RunState;
        return run == 1 || run == 3;
    }
    QString Name(int i) const { return Eq(i).Name.trimmed(); }
    QString Failure() const { return plant->mainWindow.FailureMsg; }
    // The daily log written since it held `logged` characters.
    QString LogSince(qsizetype logged) const { return DailyLog().mid(logged); }
    // The lines of item i saying `text` ("включено", "выключено(ОСТАНОВКА
    // МАРШРУТА)", ...) written since the daily log held `logged` characters.
    int CountLines(int i, const char* text, qsizetype logged) const
    {
        return int(LogSince(logged).count(Eq(i).Name + QString::fromUtf8(text)));
    }

    // ВЫБОР on the route on the toolbar and the two points picked, unless
    // the route is composed already (the workplace of a route with one
    // variant composes it); the silo numbers typed in the silos' boxes.
    void Compose(int n, int start, int end, const QString& begSilo, const QString& endSilo)
    {
        if (Route(n).Selected != 1) {
            Press("tbr1Select");
            Pick(start);
            Pick(end);
        }
        ASSERT_EQ(Route(n).Selected, 1) << qPrintable(Failure());
        if (!begSilo.isEmpty())
            TypeSiloNumber(start, begSilo);
        ASSERT_FALSE(HasFatalFailure());
        TypeSiloNumber(end, endSilo);
    }
    // ПОДГ. (unless the preparation runs or has already made the route
    // ready: the station's own timer goes on while a step waits for a window)
    // and the ticks until route n is ready.
    void PrepareUntilReady(int n)
    {
        if (Route(n).PrepareDelay == 0 && Route(n).Status != 2)
            Press("tbr1Prepare");
        JoinAnsweredYesIfAsked(n);
        for (int k = 0; k < 600 && Route(n).PrepareDelay > 0; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 2) << qPrintable(Route(n).Label) << qPrintable(Failure());
    }
    // Workplace n pressed: it composes and prepares the route's one variant;
    // the ticks until the route is ready.
    void ReadyFromWorkplace(int n)
    {
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(n).Selected, 1) << qPrintable(Failure());
        for (int k = 0; k < 600 && Route(n).Status != 2; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 2) << qPrintable(Route(n).Label);
    }
    // At `speed`, route n readied by its workplace, started and ticked until
    // it works.
    void WorkFromWorkplace(int n, int speed)
    {
        if (speed != 1)
            ChooseSpeed(speed);
        ASSERT_FALSE(HasFatalFailure());
        ReadyFromWorkplace(n);
        ASSERT_FALSE(HasFatalFailure());
        PrepareAndStart(n);
    }
    // At `speed`, route n readied by its workplace and ПУСК answered "ДА":
    // the route starts.
    void StartFromWorkplace(int n, int speed)
    {
        if (speed != 1)
            ChooseSpeed(speed);
        ASSERT_FALSE(HasFatalFailure());
        ReadyFromWorkplace(n);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
    }
    // The route prepared, ПУСК answered "ДА", the ticks until the route works.
    void PrepareAndStart(int n)
    {
        PrepareUntilReady(n);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(n).Status != 4; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label) << qPrintable(Failure());
        // The recolouring after the start has come.
        for (int k = 0; k < 20; ++k)
            Tick();
    }
    // Workplace n pressed, the route composed, prepared until ready and ПУСК
    // answered "ДА": the route starts (its start warning rings).
    void BeginStart(int n, int start, int end, const QString& begSilo, const QString& endSilo)
    {
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        Compose(n, start, end, begSilo, endSilo);
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(n);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
    }
    // Workplace n pressed, the route composed, prepared and started until it works.
    void Work(int n, int start, int end, const QString& begSilo, const QString& endSilo)
    {
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        Compose(n, start, end, begSilo, endSilo);
        ASSERT_FALSE(HasFatalFailure());
        PrepareAndStart(n);
    }
    // A click on `button`, and "ДА" on the start and stop window when it
    // opens, awaited closed; whether it opened.
    bool ClickAnsweredYes(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        frmStartStop* confirm = bar->StartStopWindow();
        if (!confirm)
            return false;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(confirm));
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, EventWaitMs));
        return true;
    }
    // СТОП, and "ДА" when the confirmation asks; whether it asked.
    bool StopAnsweredIfAsked()
    {
        QAbstractButton* stop = bar->Button(QStringLiteral("tbr1Stop"));
        EXPECT_TRUE(stop && stop->isVisible() && stop->isEnabled());
        return stop && ClickAnsweredYes(stop);
    }
    // The stop button of workplace n, the immediate stop answered "ДА", the
    // question window awaited closed.
    void ImmediateStopAnsweredYes(int n)
    {
        PressWorkplace(n, 2);
        ASSERT_FALSE(HasFatalFailure());
        frmStartStop* confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, EventWaitMs));
    }
    // The machines and fans of route n's lists that run.
    std::set<int> RunningMachines(int n) const
    {
        std::set<int> machines;
        for (const int list : { RouteListSel::Equipment, RouteListSel::SourceSilos, RouteListSel::StartOrder,
                 RouteListSel::AspList }) {
            const RouteListRecord* items = SelectRouteList(station->tables, n - 1, list, true);
            for (int k = 0; items && k < items->ItemCount(); ++k) {
                const int i = station->tables.CodeIndex(items->Items[size_t(k)]);
                if ((Eq(i).Mode == ElementMode::Machine || Eq(i).Mode == ElementMode::Fan) && Runs(i))
                    machines.insert(i);
            }
        }
        return machines;
    }
    bool AnyRuns(const std::set<int>& machines) const
    {
        return std::any_of(machines.begin(), machines.end(), [this](int i) { return Runs(i); });
    }
    // The station run until none of `machines` runs and no command waits.
    void TickUntilStopped(const std::set<int>& machines)
    {
        for (int k = 0; k < 3000 && (AnyRuns(machines) || plant->timerAsp.Count() > 0); ++k) {
            Tick();
            QCoreApplication::processEvents();
        }
        for (int k = 0; k < 50; ++k)
            Tick();
    }
    // The switch-offs of item `i` in today's state history, read as the
    // history window reads them.
    int OffEvents(int i) const
    {
        HistoryQuery query;
        query.day = clock.Now().date();
        query.offOnly = true;
        int count = 0;
        for (const HistoryRow& row : LoadStatusHistory(*plant, query).rows)
            if (row.index == QString::number(i) && row.text == QStringLiteral("ВЫКЛЮЧЕНО"))
                ++count;
        return count;
    }
    // Each of `machines` off, recorded once as a stop of its route since the
    // daily log held `logged` characters and the state history `offBefore`.
    void ExpectSwitchedOffOnce(const std::set<int>& machines, qsizetype logged, const std::map<int, int>& offBefore)
    {
        const auto recorded = [&] {
            return std::all_of(machines.begin(), machines.end(), [&](int i) {
                return !Runs(i) && CountLines(i, "выключено", logged) > 0 && OffEvents(i) > offBefore.at(i);
            });
        };
        for (int k = 0; k < 3000 && !recorded(); ++k)
            Tick();
        // The station runs on: nothing is recorded twice.
        for (int k = 0; k < 50; ++k)
            Tick();
        for (const int i : machines) {
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
            EXPECT_EQ(CountLines(i, "выключено", logged), 1) << qPrintable(Name(i)) << "\n"
                                                             << qPrintable(LogSince(logged));
            EXPECT_EQ(CountLines(i, "выключено(ОСТАНОВКА МАРШРУТА)", logged), 1) << qPrintable(Name(i));
            EXPECT_EQ(OffEvents(i), offBefore.at(i) + 1) << qPrintable(Name(i));
        }
    }
    // What the operator sees of a working route n and what the station has
    // written so far: its running machines, status, label, the elevator's
    // flaps (how each stands and shows), to be found unchanged while
    // another route comes and goes.
    struct WorkingRouteView
    {
        int n = 0;
        std::set<int> machines;
        qint16 status = 0;
        QString label;
        qint32 labelColour = 0;
        QString toolTip;
        std::map<int, std::pair<qint16, QString>> flaps;
        qsizetype logged = 0;
    };
    WorkingRouteView LookAtWorkingRoute(int n)
    {
        WorkingRouteView s;
        s.n = n;
        s.machines = RunningMachines(n);
        s.status = Route(n).Status;
        s.label = Route(n).Label;
        s.labelColour = plant->mainWindow.RouteLabel(n).BackColor;
        s.toolTip = plant->mainWindow.RouteLabel(n).ToolTipText;
        for (const int flap : { demo::Flap1, demo::Flap2, demo::Flap3 })
            s.flaps[flap] = { station->tables.EquipState[size_t(flap)].RunState, plant->mimic.Element(flap)->StatePicture };
        s.logged = DailyLog().size();
        return s;
    }
    // `noFailure`: nor has any failure been told meanwhile.
    void ExpectWorkingRouteUntouched(const WorkingRouteView& s, bool noFailure = true)
    {
        const QString log = DailyLog().mid(s.logged);
        for (const int i : s.machines) {
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
            EXPECT_FALSE(log.contains(Eq(i).Name + QStringLiteral("выключено"))) << qPrintable(Name(i));
        }
        EXPECT_EQ(Route(s.n).Status, s.status) << qPrintable(Route(s.n).Label);
        EXPECT_EQ(Route(s.n).Label, s.label);
        EXPECT_EQ(plant->mainWindow.RouteLabel(s.n).BackColor, s.labelColour);
        EXPECT_EQ(plant->mainWindow.RouteLabel(s.n).ToolTipText, s.toolTip);
        for (const auto& [flap, shown] : s.flaps) {
            EXPECT_EQ(station->tables.EquipState[size_t(flap)].RunState, shown.first) << qPrintable(Name(flap));
            EXPECT_EQ(plant->mimic.Element(flap)->StatePicture, shown.second) << qPrintable(Name(flap));
        }
        if (noFailure) {
            EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
        }
    }
    // The demonstration speed chosen in the sensor switch's menu.
    void ChooseSpeed(int factor)
    {
        if (!window->Status())
            InstallStatusArea();
        QTest::mousePress(window->Status()->labSens(), Qt::RightButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* item = window->Menus()->Item(QStringLiteral("mnuDebugTime%1").arg(factor));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        ASSERT_EQ(plant->settings.SpeedFactor, factor);
    }
    std::map<int, int> OffEventsOf(const std::set<int>& machines) const
    {
        std::map<int, int> off;
        for (const int i : machines)
            off[i] = OffEvents(i);
        return off;
    }
};

}  // namespace granary::test
