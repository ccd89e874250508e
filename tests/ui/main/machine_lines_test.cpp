// What the daily log and the state history say of the machines' starts and
// stops, on the demonstration main window. Each start of a machine is written
// once, when it comes on, with what started it (its route's start, the
// operator's command), and each stop once, when it goes off; a machine that
// runs on while routes are composed, prepared, joined, rebuilt, started or
// given up over it gets no line, and one that never ran is never recorded
// stopped; a reversible machine turned the other way has started anew. A
// route started alone, its planned stop and a machine switched on and off
// from its menu keep their lines; a machine or fan switched on from its menu
// is the operator's start, also under a prepared route.
#include "alarms/history_view.h"
#include "commands/timer_asp.h"
#include "ui/main/route_operator_steps.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace granary {
namespace {

using namespace test::demo;

class MachineLines : public test::RouteOperatorSteps
{
protected:
    // One start or stop line of a machine: its item, what follows its name.
    struct Line
    {
        int item;
        QString text;
        bool start;
    };

    // The machines and fans of the project.
    std::vector<int> Machines() const
    {
        std::vector<int> machines;
        for (int i = 1; i < int(station->tables.Equip.size()); ++i)
            if (Eq(i).InUse != 0 && ModeTraits(Eq(i).Mode).switchedMachine)
                machines.push_back(i);
        return machines;
    }
    // The start and stop lines the daily log holds past `logged` characters,
    // in their order.
    std::vector<Line> LinesSince(qsizetype logged) const
    {
        std::vector<Line> lines;
        const std::vector<int> machines = Machines();
        for (const QString& row : DailyLog().mid(logged).split(QLatin1Char('\n'))) {
            for (const int i : machines) {
                const qsizetype at = row.indexOf(Eq(i).Name);
                if (at < 0)
                    continue;
                const QString text = row.mid(at + Eq(i).Name.size()).trimmed();
                if (text.startsWith(QStringLiteral("включено(")))
                    lines.push_back({ i, text, true });
                else if (text.startsWith(QStringLiteral("выключено")))
                    lines.push_back({ i, text, false });
            }
        }
        return lines;
    }
    // The switch-ons and switch-offs of item `i` in today's state history.
    std::pair<int, int> HistoryEvents(int i) const
    {
        HistoryQuery query;
        query.day = clock.Now().date();
        std::pair<int, int> events;
        for (const HistoryRow& row : LoadStatusHistory(*plant, query).rows) {
            if (row.index != QString::number(i))
                continue;
            if (row.text.startsWith(QStringLiteral("ВКЛЮЧЕНО")))
                ++events.first;
            else if (row.text == QStringLiteral("ВЫКЛЮЧЕНО"))
                ++events.second;
        }
        return events;
    }

    // What the station had written and run when the watch began.
    struct Watch
    {
        qsizetype logged = 0;
        std::map<int, bool> runs;
        std::map<int, std::pair<int, int>> history;
    };
    Watch Begin()
    {
        // The first scans log every machine found off, as a restart does.
        for (int k = 0; k < 5; ++k)
            Tick();
        Watch w;
        w.logged = DailyLog().size();
        for (const int i : Machines()) {
            w.runs[i] = Runs(i);
            w.history[i] = HistoryEvents(i);
        }
        return w;
    }
    // Every start line since the watch began is for a machine that was off,
    // every stop line for one that was on; the last line of each machine
    // says how it stands now; the state history holds one switch-on per
    // start line and one switch-off per stop line.
    void ExpectLinesFollowTheRuns(const Watch& w)
    {
        std::map<int, bool> on = w.runs;
        std::map<int, std::pair<int, int>> counted;
        for (const Line& line : LinesSince(w.logged)) {
            EXPECT_NE(on[line.item], line.start)
                << qPrintable(Name(line.item)) << " " << qPrintable(line.text) << " while it "
                << (line.start ? "ran" : "was off") << "\n"
                << qPrintable(DailyLog().mid(w.logged));
            on[line.item] = line.start;
            (line.start ? counted[line.item].first : counted[line.item].second) += 1;
        }
        for (const auto& [i, count] : counted) {
            EXPECT_EQ(on[i], Runs(i)) << qPrintable(Name(i)) << " is not as its last line says";
            const std::pair<int, int> history = HistoryEvents(i);
            EXPECT_EQ(history.first - w.history.at(i).first, count.first) << qPrintable(Name(i));
            EXPECT_EQ(history.second - w.history.at(i).second, count.second) << qPrintable(Name(i));
        }
    }
    // How many lines since the watch began say `text` of item `i`.
    int Count(const Watch& w, int i, const char* text) const
    {
        int n = 0;
        for (const Line& line : LinesSince(w.logged))
            n += line.item == i && line.text == QString::fromUtf8(text) ? 1 : 0;
        return n;
    }
    int Lines(const Watch& w) const { return int(LinesSince(w.logged).size()); }

    void TickUntilWorks(int n)
    {
        for (int k = 0; k < 3000 && Route(n).Status != 4; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label) << qPrintable(Failure());
        TickFor(20);
    }
    // The delayed switch-offs of the main window (its timer quickened) done.
    void TickUntilAtRest(int n)
    {
        plant->timerAsp.TimerAsp.setInterval(10);
        for (int k = 0; k < 3000 && !(Route(n).Status == 0 && Route(n).Timer == 0); ++k)
            Tick();
        ASSERT_TRUE(QTest::qWaitFor([this] { return plant->timerAsp.Count() == 0; }, test::EventWaitMs));
        TickFor(100);
    }
    // Each of `machines` started once, in the words `text`.
    void ExpectStartedOnce(const Watch& w, const std::set<int>& machines, const char* text)
    {
        for (const int i : machines)
            EXPECT_EQ(Count(w, i, text), 1) << qPrintable(Name(i)) << "\n" << qPrintable(DailyLog().mid(w.logged));
    }
    void SwitchFromMenu(int i, bool on)
    {
        ChooseMenuItem(i, "mnuEquip1", on ? 2 : 0);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 100 && Runs(i) != on; ++k)
            Tick();
        ASSERT_EQ(Runs(i), on) << qPrintable(Name(i));
        TickFor(10);
    }
    // Route 4 (silo 6 to silo 7) composed from its workplace and prepared,
    // "ПУСК" answered "ДА": its start warning rings.
    void StartRoute4(const std::function<void()>& speedUp)
    {
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        Compose(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        speedUp();
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(4);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label);
    }
    // Route 2 (the pit to silo 7) composed over working route 4, its join
    // agreed to each time it is asked.
    void ComposeRoute2OverRoute4()
    {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Select(2, Pit, Silo7);
        JoinAnsweredYesIfAsked(2);
        ASSERT_FALSE(HasFatalFailure());
        TypeSiloNumber(Silo7, QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        JoinAnsweredYesIfAsked(2);
        ASSERT_FALSE(HasFatalFailure());
    }
};

enum class Story {
    // Route 4 starting, workplace 4 let go; workplace 1 composes route 1 over
    // it and the join is refused, or agreed to and the workplace let go.
    JoinRefusedWhileRoute4Starts,
    JoinGivenUpWhileRoute4Starts,
    // Route 4 works; route 2 composed over it, prepared and started.
    Route2StartedOverWorkingRoute4,
    // Route 2 works to silo 7; "ПЕРЕСТР." "ДА", "ВЫБОР", the pit, silo 8
    // with "7" typed, "ПОДГ.", the workplace let go.
    Route2RebuiltAndPrepared,
    // Route 4 works; "ПЕРЕСТР." "ДА", its workplace let go and pressed.
    Route4RebuiltAndItsWorkplacePressedAgain,
    // Route 2 composed; Конвейер 1 switched on from its menu; route 2
    // prepared over it, then started.
    RoutePreparedAndStartedOverAMachineSwitchedOn,
    // Route 4 started alone, working, stopped by plan.
    Route4StartedAloneAndStoppedByPlan,
    // Route n composed and prepared ("ГОТОВ"), never started, nothing
    // running; its workplace's stop button, "ДА".
    Route4PreparedAndStoppedAtOnce,
    Route2PreparedAndStoppedAtOnce,
    // Конвейер 4 switched on and off from its menu.
    MachineSwitchedOnAndOffFromItsMenu,
    // Route 2 prepared ("ГОТОВ"); Конвейер 4 switched on from its menu;
    // route 2 started until it works.
    MachineSwitchedOnUnderAPreparedRoute,
    // The same with route 4 and its aspiration fan.
    FanSwitchedOnUnderAPreparedRoute,
    // Конвейер 3 реверс. switched on from its menu, and "ВКЛЮЧИТЬ" again
    // while it runs that way.
    ReversibleSwitchedOnTwiceTheSameWay,
};

struct LinesCase
{
    const char* name;
    Story story;
    int speed;
};

void PrintTo(const LinesCase& c, std::ostream* os)
{
    *os << c.name;
}

class EveryLine : public MachineLines, public ::testing::WithParamInterface<LinesCase>
{
};

TEST_P(EveryLine, IsOneRealStartOrStopWithItsCause)
{
    const LinesCase& c = GetParam();
    // The speed is chosen once the silo numbers are typed, as an operator
    // does on a running station.
    const auto speedUp = [&] {
        if (c.speed != 1)
            ChooseSpeed(c.speed);
    };
    const Watch w = Begin();

    switch (c.story) {
    case Story::JoinRefusedWhileRoute4Starts:
    case Story::JoinGivenUpWhileRoute4Starts: {
        StartRoute4(speedUp);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        frmSend* question = JoinQuestion();
        ASSERT_NE(question, nullptr) << qPrintable(Failure());
        const bool agree = c.story == Story::JoinGivenUpWhileRoute4Starts;
        Answer(question, agree);
        ASSERT_FALSE(HasFatalFailure());
        if (agree)
            PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        TickUntilWorks(4);
        ASSERT_FALSE(HasFatalFailure());
        const std::set<int> route4 = RunningMachines(4);
        ASSERT_TRUE(route4.count(Elevator2) && route4.count(Conveyor2) && route4.count(Elevator1));
        ExpectStartedOnce(w, route4, "включено(МАРШРУТНЫЙ ПУСК)");
        break;
    }
    case Story::Route2StartedOverWorkingRoute4: {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        ComposeRoute2OverRoute4();
        ASSERT_FALSE(HasFatalFailure());
        speedUp();
        ASSERT_FALSE(HasFatalFailure());
        PrepareAndStart(2);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(100);
        std::set<int> running = RunningMachines(2);
        running.merge(RunningMachines(4));
        ASSERT_TRUE(running.count(Conveyor4) && running.count(Fan));
        ExpectStartedOnce(w, running, "включено(МАРШРУТНЫЙ ПУСК)");
        break;
    }
    case Story::Route2RebuiltAndPrepared: {
        Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        const std::set<int> route2 = RunningMachines(2);
        RebuildAnsweredYes();
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Select");
        Pick(Pit);
        Pick(Silo8);
        TypeSiloNumber(Silo8, QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        speedUp();
        ASSERT_FALSE(HasFatalFailure());
        if (Offered("tbr1Prepare"))
            Press("tbr1Prepare");
        JoinAnsweredYesIfAsked(2);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(300);
        for (const int i : route2)
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
        ExpectStartedOnce(w, route2, "включено(МАРШРУТНЫЙ ПУСК)");
        break;
    }
    case Story::Route4RebuiltAndItsWorkplacePressedAgain: {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        const std::set<int> route4 = RunningMachines(4);
        RebuildAnsweredYes();
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(300);
        ExpectStartedOnce(w, route4, "включено(МАРШРУТНЫЙ ПУСК)");
        break;
    }
    case Story::RoutePreparedAndStartedOverAMachineSwitchedOn: {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        SwitchFromMenu(Conveyor1, true);
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(2);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(100);
        EXPECT_EQ(Lines(w), 1) << qPrintable(DailyLog().mid(w.logged));
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        TickUntilWorks(2);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(100);
        std::set<int> route2 = RunningMachines(2);
        ASSERT_EQ(route2.erase(Conveyor1), 1u);
        ExpectStartedOnce(w, { Conveyor1 }, "включено(ДИСТАНЦИОННО)");
        ExpectStartedOnce(w, route2, "включено(МАРШРУТНЫЙ ПУСК)");
        break;
    }
    case Story::Route4StartedAloneAndStoppedByPlan: {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        const std::set<int> route4 = RunningMachines(4);
        ASSERT_TRUE(route4.count(Fan));
        ExpectStartedOnce(w, route4, "включено(МАРШРУТНЫЙ ПУСК)");
        EXPECT_EQ(Lines(w), int(route4.size())) << qPrintable(DailyLog().mid(w.logged));
        speedUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(StopAnsweredIfAsked());
        TickUntilAtRest(4);
        ASSERT_FALSE(HasFatalFailure());
        for (const int i : route4)
            EXPECT_EQ(Count(w, i, "выключено(ОСТАНОВКА МАРШРУТА)"), 1)
                << qPrintable(Name(i)) << "\n" << qPrintable(DailyLog().mid(w.logged));
        break;
    }
    case Story::Route4PreparedAndStoppedAtOnce:
    case Story::Route2PreparedAndStoppedAtOnce: {
        const bool route4 = c.story == Story::Route4PreparedAndStoppedAtOnce;
        const int n = route4 ? 4 : 2;
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        if (route4)
            Compose(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        else
            Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(n);
        ASSERT_FALSE(HasFatalFailure());
        ImmediateStopAnsweredYes(n);
        ASSERT_FALSE(HasFatalFailure());
        TickUntilAtRest(n);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Lines(w), 0) << qPrintable(DailyLog().mid(w.logged));
        for (const int i : Machines())
            EXPECT_EQ(HistoryEvents(i), w.history.at(i)) << qPrintable(Name(i));
        break;
    }
    case Story::MachineSwitchedOnAndOffFromItsMenu:
        SwitchFromMenu(Conveyor4, true);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(100);
        SwitchFromMenu(Conveyor4, false);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(100);
        EXPECT_EQ(Count(w, Conveyor4, "включено(ДИСТАНЦИОННО)"), 1);
        EXPECT_EQ(Count(w, Conveyor4, "выключено"), 1);
        EXPECT_EQ(Lines(w), 2) << qPrintable(DailyLog().mid(w.logged));
        break;
    case Story::MachineSwitchedOnUnderAPreparedRoute:
    case Story::FanSwitchedOnUnderAPreparedRoute: {
        const bool fan = c.story == Story::FanSwitchedOnUnderAPreparedRoute;
        const int n = fan ? 4 : 2;
        const int item = fan ? Fan : Conveyor4;
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        if (fan)
            Compose(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        else
            Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        speedUp();
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(n);
        ASSERT_FALSE(HasFatalFailure());
        SwitchFromMenu(item, true);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(50);
        // The operator started it, not the route, which has not started.
        EXPECT_EQ(Count(w, item, "включено(ДИСТАНЦИОННО)"), 1) << qPrintable(DailyLog().mid(w.logged));
        EXPECT_EQ(Lines(w), 1) << qPrintable(DailyLog().mid(w.logged));
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        TickUntilWorks(n);
        ASSERT_FALSE(HasFatalFailure());
        std::set<int> route = RunningMachines(n);
        ASSERT_EQ(route.erase(item), 1u);
        ExpectStartedOnce(w, { item }, "включено(ДИСТАНЦИОННО)");
        ExpectStartedOnce(w, route, "включено(МАРШРУТНЫЙ ПУСК)");
        break;
    }
    case Story::ReversibleSwitchedOnTwiceTheSameWay:
        SwitchFromMenu(Conveyor3, true);
        ASSERT_FALSE(HasFatalFailure());
        ChooseMenuItem(Conveyor3, "mnuEquip1", 2);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(100);
        EXPECT_TRUE(Runs(Conveyor3));
        EXPECT_EQ(Count(w, Conveyor3, "включено(ДИСТАНЦИОННО) <-"), 1);
        EXPECT_EQ(Lines(w), 1) << qPrintable(DailyLog().mid(w.logged));
        break;
    }
    ExpectLinesFollowTheRuns(w);
}

INSTANTIATE_TEST_SUITE_P(Stories, EveryLine,
    ::testing::Values(LinesCase { "JoinRefusedWhileRoute4Starts", Story::JoinRefusedWhileRoute4Starts, 1 },
        LinesCase { "JoinGivenUpWhileRoute4Starts", Story::JoinGivenUpWhileRoute4Starts, 1 },
        LinesCase { "JoinGivenUpWhileRoute4StartsAt10x", Story::JoinGivenUpWhileRoute4Starts, 10 },
        LinesCase { "Route2StartedOverWorkingRoute4", Story::Route2StartedOverWorkingRoute4, 1 },
        LinesCase { "Route2StartedOverWorkingRoute4At10x", Story::Route2StartedOverWorkingRoute4, 10 },
        LinesCase { "Route2RebuiltAndPreparedAt10x", Story::Route2RebuiltAndPrepared, 10 },
        LinesCase { "Route4RebuiltAndItsWorkplacePressedAgain", Story::Route4RebuiltAndItsWorkplacePressedAgain, 1 },
        LinesCase { "RoutePreparedAndStartedOverAMachineSwitchedOn",
            Story::RoutePreparedAndStartedOverAMachineSwitchedOn, 1 },
        LinesCase { "Route4StartedAloneAndStoppedByPlan", Story::Route4StartedAloneAndStoppedByPlan, 1 },
        LinesCase { "Route4StartedAloneAndStoppedByPlanAt10x", Story::Route4StartedAloneAndStoppedByPlan, 10 },
        LinesCase { "Route4PreparedAndStoppedAtOnce", Story::Route4PreparedAndStoppedAtOnce, 1 },
        LinesCase { "Route2PreparedAndStoppedAtOnce", Story::Route2PreparedAndStoppedAtOnce, 1 },
        LinesCase { "MachineSwitchedOnAndOffFromItsMenu", Story::MachineSwitchedOnAndOffFromItsMenu, 1 },
        LinesCase { "MachineSwitchedOnUnderAPreparedRoute", Story::MachineSwitchedOnUnderAPreparedRoute, 1 },
        LinesCase { "MachineSwitchedOnUnderAPreparedRouteAt10x", Story::MachineSwitchedOnUnderAPreparedRoute, 10 },
        LinesCase { "FanSwitchedOnUnderAPreparedRoute", Story::FanSwitchedOnUnderAPreparedRoute, 1 },
        LinesCase { "FanSwitchedOnUnderAPreparedRouteAt10x", Story::FanSwitchedOnUnderAPreparedRoute, 10 },
        LinesCase { "ReversibleSwitchedOnTwiceTheSameWay", Story::ReversibleSwitchedOnTwiceTheSameWay, 1 }),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// A reversible machine the operator turns the other way has started anew:
// its new run gets one start line, worded as his, whatever route holds it
// then. Route 3 "ПУСК" "ДА" leaves the direction of the next command the
// other way than the route runs the gallery, so "ВКЛЮЧИТЬ" then turns it,
// against the route: the start goes no further than the gallery.
class TurnedGallery : public MachineLines, public ::testing::WithParamInterface<int>
{
};

TEST_P(TurnedGallery, IsOneStartOfTheOperators)
{
    const Watch w = Begin();
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    SwitchFromMenu(Conveyor3, true);
    ASSERT_FALSE(HasFatalFailure());
    const auto left = [this] { return station->tables.EquipState[size_t(Conveyor3)].InBits[1] != 0; };
    ASSERT_TRUE(left());
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    // The workplace composes route 3, its one variant.
    PrepareUntilReady(3);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(3).Status, 3) << qPrintable(Route(3).Label);
    ChooseMenuItem(Conveyor3, "mnuEquip1", 2);
    ASSERT_FALSE(HasFatalFailure());
    const auto held = [this] { return Route(3).Label.trimmed() == QStringLiteral("М3:ПУСК ПРИОСТ."); };
    for (int k = 0; k < 3000 && !held(); ++k)
        Tick();
    ASSERT_TRUE(held()) << qPrintable(Route(3).Label) << qPrintable(Failure());
    TickFor(20);
    ASSERT_TRUE(Runs(Conveyor3));
    ASSERT_FALSE(left()) << "the gallery was not turned";

    std::vector<QString> gallery;
    for (const Line& line : LinesSince(w.logged))
        if (line.item == Conveyor3)
            gallery.push_back(line.text);
    const std::vector<QString> expected { QStringLiteral("включено(ДИСТАНЦИОННО) <-"),
        QStringLiteral("включено(ДИСТАНЦИОННО)") };
    EXPECT_EQ(gallery, expected) << qPrintable(DailyLog().mid(w.logged));
    std::set<int> route3 = RunningMachines(3);
    ASSERT_EQ(route3.erase(Conveyor3), 1u);
    ExpectStartedOnce(w, route3, "включено(МАРШРУТНЫЙ ПУСК)");
    EXPECT_EQ(HistoryEvents(Conveyor3).first - w.history.at(Conveyor3).first, 2);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TurnedGallery, ::testing::Values(1, 10),
    [](const ::testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param) + "x"; });

}  // namespace
}  // namespace granary
