#pragma once
// What an operator does on the demonstration main window to compose, join
// and stop routes (the workplace buttons, the route toolbar, the mimic's
// picks and silo boxes, the start and stop window, the join question), and
// what the plant shows of a route's items.
#include "mimic/element_display.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_lists.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/station_timers_held.h"
#include "ui/main/demo_route_runs.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/send_question_ui.h"
#include "ui/operator/start_stop_ui.h"
#include "util/vb_color.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace granary::test {

// Names a case of a table of demonstration speeds.
inline std::string SpeedName(const ::testing::TestParamInfo<int>& info)
{
    return "Speed" + std::to_string(info.param);
}

class RouteOperatorSteps : public DemoRouteRunTest
{
protected:
    // Ticks of the main timer per second of station time (200 ms each).
    static constexpr int TicksPerSecond = 5;

    qint16 Run(int i) const { return station->tables.EquipState[size_t(i)].RunState; }
    // `ticks` ticks of the main timer.
    void TickFor(int ticks)
    {
        for (int k = 0; k < ticks; ++k)
            Tick();
    }
    // Lets `seconds` of station time pass.
    void RunSeconds(int seconds) { TickFor(seconds * TicksPerSecond); }

    // Whether the controller image has the bit of `channel` (from 1) of card
    // `card` of controller `controller` set; none where the image has no such
    // card or the channel is out of range.
    std::optional<bool> ImageBit(int controller, int card, int channel) const
    {
        const Tables& t = station->tables;
        if (channel < 1 || channel > 32 || !t.Images.InputWords.Contains(controller - 1, card - 1))
            return std::nullopt;
        return (t.Images.InputWords(controller - 1, card - 1) & station->settings.BitMasks[size_t(channel - 1)]) != 0;
    }
    // Whether a bell of the project's bell list rings: its output bit set in
    // the controller image.
    bool BellsRing() const
    {
        for (const ByteAddrRecord& bell : station->tables.Bells.BellCollTable)
            if (bell.Flags != 0 && ImageBit(bell.Controller, bell.Card, bell.Channel).value_or(false))
                return true;
        return false;
    }
    // Whether the bell indicator of the status area shows red; the plain
    // status area is laid out first where the window has none yet.
    bool IndicatorRed()
    {
        if (!window->Status())
            InstallStatusArea();
        QCoreApplication::processEvents();
        return window->Status()->Shape1()->styleSheet().contains(QStringLiteral("#ff0000"));
    }
    // Whether the route toolbar shows button `key` enabled now.
    bool Offered(const char* key)
    {
        bar->Refresh();
        const QToolButton* b = bar->Button(QString::fromLatin1(key));
        return b && b->isVisible() && b->isEnabled();
    }
    // Whether the start button of workplace n is down.
    bool WorkplaceDown(int n) const
    {
        const QToolButton* b = window->WorkplaceToolbar()->Button(3 * n - 2);
        return b && b->isChecked();
    }
    // ВЫБОР on the route on the toolbar and the two points picked, unless
    // the route is composed already (the workplace of a route with one
    // variant composes it).
    void Select(int n, int start, int end)
    {
        if (Route(n).Selected == 1)
            return;
        Press("tbr1Select");
        Pick(start);
        Pick(end);
    }
    // "СТОП" "ДА" on route `n`, then station time until its label shows it
    // stopped ("M<n>:ОСТ."), its stop's last wait still to run. The fan's
    // delayed switch-off is shortened, as it runs on the wall clock.
    void StopUntilShownStopped(int n)
    {
        plant->timerAsp.TimerAsp.setInterval(10);
        ASSERT_TRUE(StopAnsweredIfAsked());
        ASSERT_FALSE(HasFatalFailure());
        const QString stopped = QStringLiteral("M") + QString::number(n) + QStringLiteral(":ОСТ.");
        for (int k = 0; k < 6000 && Route(n).Label.trimmed() != stopped; ++k)
            Tick();
        ASSERT_EQ(Route(n).Label.trimmed(), stopped);
    }
    // The first item drawn in the selection's dark green (a composed route's
    // colour), or 0.
    int DrawnSelected() const
    {
        constexpr qint32 green = VbRgb(3, 150, 18);
        for (int i = 1; i <= station->tables.EquipCount; ++i) {
            const ElementDisplayRecord* e = plant->mimic.Element(i);
            if (e && (e->ShapeColor[0] == green || e->ShapeColor[1] == green || e->BackColor == green))
                return i;
        }
        return 0;
    }
    // The silo numbers typed in the boxes of the route's two points; none
    // for a point that is not a silo.
    void TypeSiloNumbers(int start, int end, const QString& begSilo, const QString& endSilo)
    {
        if (!begSilo.isEmpty())
            TypeSiloNumber(start, begSilo);
        if (!endSilo.isEmpty())
            TypeSiloNumber(end, endSilo);
    }
    // "ПУСК" on a failed route answered "НЕТ" to the crop question: the
    // start is given again all the same.
    void StartAgainAnsweredNo()
    {
        Press("tbr1Start");
        QPointer<frmStartStop> confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        QTest::mouseClick(confirm->cmdNo(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, EventWaitMs));
    }
    // "ВКЛЮЧИТЬ" on machine i's menu, ticked until the machine runs (a
    // reversible one turns first).
    void SwitchOnByHand(int i)
    {
        ChooseMenuItem(i, "mnuEquip1", 2);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !Runs(i); ++k)
            Tick();
        ASSERT_TRUE(Runs(i)) << qPrintable(Name(i));
    }
    // "ВЫКЛЮЧИТЬ" on machine i's menu, ticked until the machine stands.
    void SwitchOffByHand(int i)
    {
        ChooseMenuItem(i, "mnuEquip1", 0);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Runs(i); ++k)
            Tick();
        ASSERT_FALSE(Runs(i)) << qPrintable(Name(i));
    }
    // "ВЫКЛЮЧИТЬ" on machine i's menu, ticked until route n has failed.
    void FailByHand(int n, int i)
    {
        ChooseMenuItem(i, "mnuEquip1", 0);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(n).Status != 5; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 5) << qPrintable(Route(n).Label) << qPrintable(Failure());
    }
    // At `speed`, route 3 (silo 6 through the separator) readied by its
    // workplace and started; Сепаратор, once it runs, switched off from its
    // menu: the start has failed, and 5 s have passed since.
    void Route3FailedAtTheSeparator(int speed)
    {
        StartFromWorkplace(3, speed);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !Runs(demo::Separator); ++k)
            Tick();
        ASSERT_TRUE(Runs(demo::Separator));
        FailByHand(3, demo::Separator);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(5);
    }
    // Route 4 (silo 6 to silo 7) works at `speed`; "ПЕРЕСТР." "ДА": its six
    // machines, running, released.
    std::set<int> Route4WorkingRebuilt(int speed)
    {
        std::set<int> machines;
        Work(4, demo::Silo6, demo::Silo7, QStringLiteral("6"), QStringLiteral("7"));
        if (HasFatalFailure())
            return machines;
        if (speed != 1)
            ChooseSpeed(speed);
        if (HasFatalFailure())
            return machines;
        machines = RunningMachines(4);
        EXPECT_EQ(machines.size(), 6u);
        RebuildAnsweredYes();
        return machines;
    }
    // СТОП on the route toolbar, answered "ДА" when it asks; whether it asked.
    bool StopAnsweredIfAsked()
    {
        EXPECT_TRUE(Offered("tbr1Stop"));
        return Offered("tbr1Stop") && ClickAnsweredYes(bar->Button(QStringLiteral("tbr1Stop")));
    }
    // The stop button of workplace n, the immediate stop answered "ДА".
    void ImmediateStopAnsweredYes(int n)
    {
        QToolButton* stop = window->WorkplaceToolbar()->Button(3 * n - 1);
        ASSERT_NE(stop, nullptr);
        ASSERT_TRUE(stop->isVisible() && stop->isEnabled()) << n;
        EXPECT_TRUE(ClickAnsweredYes(stop)) << "no question for the immediate stop of route " << n;
    }
    // The question route building opened (whether to join a route whose
    // machines another route holds), awaited shown; null when none came.
    // The toolbar's window is looked up afresh after every wait: one that is
    // closing as the question comes (the rebuild's, just answered) is
    // deleted while it is awaited, and is not the question.
    frmSend* JoinQuestion()
    {
        const auto shown = [this]() -> frmSend* {
            frmSend* question = bar->SendWindow();
            return question && question->isVisible() ? question : nullptr;
        };
        const auto exposed = [&] {
            const QPointer<frmSend> question = shown();
            return question && question->windowHandle() && question->windowHandle()->isExposed();
        };
        if (!QTest::qWaitFor([&] { return shown() != nullptr; }, EventWaitMs))
            return nullptr;
        if (!QTest::qWaitFor(exposed, EventWaitMs))
            return nullptr;
        return shown();
    }
    // "ДА" or "НЕТ" clicked on the question window, awaited closed.
    void Answer(frmSend* question, bool yes)
    {
        ASSERT_NE(question, nullptr);
        QPushButton* button = yes ? question->cmdYES() : question->cmdNO();
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !bar->SendWindow() || !bar->SendWindow()->isVisible(); }, EventWaitMs));
    }
    // Route 2 (the intake pit to silo 7) working at `speed`, and route 4
    // composed over it from its workplace, joined ("ДА") and made ready.
    void Route4ReadyOverRoute2(int speed)
    {
        Work(2, demo::Pit, demo::Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        if (speed != 1)
            ChooseSpeed(speed);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        frmSend* question = JoinQuestion();
        ASSERT_TRUE(question) << qPrintable(Failure());
        Answer(question, true);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 600 && Route(4).Status != 2; ++k)
            Tick();
        ASSERT_EQ(Route(4).Status, 2) << qPrintable(Route(4).Label) << qPrintable(Failure());
    }
    // The items of route n's lists: its machines, fans, flaps, gates and silos.
    std::set<int> RouteItems(int n) const
    {
        std::set<int> items;
        for (const int list : { RouteListSel::Equipment, RouteListSel::SourceSilos, RouteListSel::StartOrder,
                 RouteListSel::AspList }) {
            const RouteListRecord* l = SelectRouteList(station->tables, n - 1, list, true);
            for (int k = 0; l && k < l->ItemCount(); ++k)
                items.insert(station->tables.CodeIndex(l->Items[size_t(k)]));
        }
        return items;
    }
    // The machines and fans of route n's lists for which `keep` holds.
    template <typename Keep> std::set<int> RouteMachines(int n, Keep keep) const
    {
        std::set<int> machines;
        for (const int i : RouteItems(n))
            if (ModeTraits(Eq(i).Mode).switchedMachine && keep(i))
                machines.insert(i);
        return machines;
    }
    // The machines and fans of route n's lists that run.
    std::set<int> RunningMachines(int n) const
    {
        return RouteMachines(n, [this](int i) { return Runs(i); });
    }
    // Whether machine i is commanded on and not yet running: its run-up
    // countdown goes.
    bool RunsUp(int i) const { return !Runs(i) && station->tables.EquipState[size_t(i)].Countdown > 0; }
    // A machine of route n running up; 0 when none.
    int RunningUp(int n) const
    {
        const std::set<int> up = RouteMachines(n, [this](int i) { return RunsUp(i); });
        return up.empty() ? 0 : *up.begin();
    }
    // Lets `seconds` of station time pass; whether machine i ran in any of
    // its ticks.
    bool RunsWithin(int i, int seconds)
    {
        bool ran = false;
        for (int k = 0; k < seconds * TicksPerSecond; ++k) {
            Tick();
            ran = ran || Runs(i);
        }
        return ran;
    }
    // Route n prepared and started ("ПУСК" "ДА"), ticked until machine i runs
    // up for it.
    void StartUntilRunningUp(int n, int i)
    {
        PrepareUntilReady(n);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !RunsUp(i); ++k)
            Tick();
        ASSERT_TRUE(RunsUp(i)) << qPrintable(Route(n).Label);
    }
    // Route n stopped at once ("ДА" on its workplace's stop button) while
    // machine i runs up for it: in the next 30 s the machine does not come
    // on, no start is written for it, and the bells are silent.
    void ExpectStopAtOnceStartsNothingMore(int n, int i)
    {
        const qsizetype logged = DailyLog().size();
        ImmediateStopAnsweredYes(n);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(RunsWithin(i, 30)) << qPrintable(Name(i));
        EXPECT_EQ(StartLines(i, logged), 0) << qPrintable(LogSince(logged));
        EXPECT_FALSE(BellsRing());
    }
    // The start lines ("включено…") of item i written since the daily log
    // held `logged` characters.
    int StartLines(int i, qsizetype logged) const { return CountLines(i, "включено", logged); }
    // The failure lines of route n ("АВАРИЯ В МАРШРУТЕn  …") written since
    // the daily log held `logged` characters, trimmed.
    QStringList FailureLines(int n, qsizetype logged) const
    {
        const QString route = QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(n) + QStringLiteral("  ");
        QStringList lines;
        for (const QString& line : LogSince(logged).split(QLatin1Char('\n')))
            if (line.contains(route))
                lines << line.trimmed();
        return lines;
    }
};
// The same steps where only the test's ticks move the station: a lag counted
// in ticks meets the same step of another start on every run.
class HeldRouteOperatorSteps : public RouteOperatorSteps
{
protected:
    void SetUp() override
    {
        RouteOperatorSteps::SetUp();
        if (station)
            held_ = std::make_unique<StationTimersHeld>(station.get(), sizeof(Station));
    }
    void TearDown() override { held_.reset(); }

private:
    std::unique_ptr<StationTimersHeld> held_;
};

}  // namespace granary::test
