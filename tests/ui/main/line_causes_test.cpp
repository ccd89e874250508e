// Who started or stopped a machine, as the daily log writes it, on the
// demonstration main window: each start and stop is written once, with the
// cause of whoever gave it.
// - "Конвейер 3 реверс." run from its reverse menu after its "ВКЛЮЧИТЬ" was
//   taken back with "СТОП" is a run from the reverse menu: "МАРШРУТНЫЙ
//   ПУСК" beside a starting route that holds it, the operator's with its
//   arrow where none does.
// - A released machine switched on from its menu in the instant "ПРИОСТ."
//   switches it off is his: his own stop later is plain "выключено".
// - A "ПОДГ." refused for a device in repair holds nothing: the gallery run
//   beside it is the operator's.
// - A welded starter ("НЕИСПРАВНО ++") made "ИСПРАВНО" and switched off is
//   written stopped once, with no starter failure.
// What stays: the gallery's run with nothing taken back, a plain start and
// stop from the menu, and a route stopped at once during its planned stop
// (in its transport stop or its fan's run-on), which writes each machine
// stopped by the route.
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Flap3 = 10;  // Клапан трёхпозиционный, on route 4's path

enum class Story {
    // Route 3 starting (its warning rings); the gallery "ВКЛЮЧИТЬ", at once
    // "СТОП" and "<--- V" from its reverse menu.
    OnTakenBackThenRunBesideStartingRoute3,
    // The same with no route.
    OnTakenBackThenRunAlone,
    // Route 3 starting; the gallery "<--- V", nothing taken back.
    RunBesideStartingRoute3,
    // Route 4 works; "ПЕРЕСТР." "ДА"; in one instant "ПРИОСТ." and
    // "Конвейер 2" "ВКЛЮЧИТЬ"; 20 s later "Конвейер 2" "ВЫКЛЮЧИТЬ".
    ReleasedOnAtPauseThenOff,
    // "Клапан трёхпозиционный" in repair; route 4 composed with "ВЫБОР", its
    // silo numbers set, "ПОДГ." (refused); the gallery "<--- V".
    RunAfterRefusedPrepare,
    // "Конвейер 4" switched on, "НЕИСПРАВНО ++", "ВЫКЛЮЧИТЬ" (it runs on),
    // "ИСПРАВНО", "ВЫКЛЮЧИТЬ".
    WeldedMadeHealthyThenOff,
    // "Конвейер 4" switched on and off from its menu.
    OnAndOffFromTheMenu,
    // Route 4 works; "СТОП" "ДА"; once "Конвейер 3" is off, or once the
    // route is at rest with its fan running on, workplace 4's stop button
    // "ДА".
    StoppedAtOnceDuringPlannedStop,
    StoppedAtOnceInTheFansRunOn,
};

struct CauseCase
{
    const char* name;
    Story story;
    int speed;
};

void PrintTo(const CauseCase& c, std::ostream* os)
{
    *os << c.name;
}

class EachLine : public test::RouteOperatorSteps, public ::testing::WithParamInterface<CauseCase>
{
protected:
    // The start and stop lines of item i since the daily log held `logged`
    // characters: what follows its name, a starter failure's stop among
    // them.
    QStringList LinesOf(int i, qsizetype logged) const
    {
        const QString failure = Name(i) + QStringLiteral(" выключено(АВАРИЯ");
        QStringList lines;
        for (const QString& row : LogSince(logged).split(QLatin1Char('\n'))) {
            if (const qsizetype at = row.indexOf(failure); at >= 0) {
                lines << row.mid(at + Name(i).size()).trimmed();
                continue;
            }
            const qsizetype at = row.indexOf(Eq(i).Name);
            if (at < 0)
                continue;
            const QString text = row.mid(at + Eq(i).Name.size()).trimmed();
            if (text.startsWith(QStringLiteral("включено(")) || text.startsWith(QStringLiteral("выключено")))
                lines << text;
        }
        return lines;
    }
    // Ticks until item i has `count` start or stop lines since `logged`, and
    // 5 s more: nothing more comes.
    void TickUntilLines(int i, qsizetype logged, int count)
    {
        for (int k = 0; k < 3000 && LinesOf(i, logged).size() < count; ++k)
            Tick();
        RunSeconds(5);
    }
    void ExpectLines(int i, qsizetype logged, const QStringList& expected)
    {
        EXPECT_EQ(LinesOf(i, logged), expected) << qPrintable(Name(i)) << "\n" << qPrintable(LogSince(logged));
    }
    // Route 3 readied by its workplace, "ПУСК" "ДА": its warning rings.
    void StartRoute3()
    {
        ReadyFromWorkplace(3);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(3).Status, 3) << qPrintable(Route(3).Label);
    }
};

TEST_P(EachLine, NamesTheRealStartOrStopOnceWithItsCause)
{
    const CauseCase& c = GetParam();
    // A route worked up to chooses the speed once its silo numbers are typed.
    const bool worksFirst = c.story == Story::ReleasedOnAtPauseThenOff
        || c.story == Story::StoppedAtOnceDuringPlannedStop || c.story == Story::StoppedAtOnceInTheFansRunOn;
    if (c.speed != 1 && !worksFirst)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    TickFor(5);
    const qsizetype begun = DailyLog().size();

    switch (c.story) {
    case Story::OnTakenBackThenRunBesideStartingRoute3:
    case Story::OnTakenBackThenRunAlone:
    case Story::RunBesideStartingRoute3: {
        const bool route3 = c.story != Story::OnTakenBackThenRunAlone;
        if (route3)
            StartRoute3();
        ASSERT_FALSE(HasFatalFailure());
        const qsizetype logged = DailyLog().size();
        if (c.story != Story::RunBesideStartingRoute3) {
            ChooseMenuItem(Conveyor3, "mnuEquip1", 2);
            ASSERT_FALSE(HasFatalFailure());
            ChooseMenuItem(Conveyor3, "mnuRevStop");
            ASSERT_FALSE(HasFatalFailure());
        }
        ChooseMenuItem(Conveyor3, "mnuRevLeft");
        ASSERT_FALSE(HasFatalFailure());
        TickUntilLines(Conveyor3, logged, 1);
        EXPECT_TRUE(Runs(Conveyor3));
        ExpectLines(Conveyor3, logged,
            { route3 ? QStringLiteral("включено(МАРШРУТНЫЙ ПУСК)") : QStringLiteral("включено(ДИСТАНЦИОННО) <-") });
        if (route3) {
            // The route's start goes on over the gallery run its way.
            for (int k = 0; k < 3000 && Route(3).Status != 4; ++k)
                Tick();
            EXPECT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label) << qPrintable(Failure());
            EXPECT_FALSE(LogSince(begun).contains(QStringLiteral("АВАРИЯ"))) << qPrintable(LogSince(begun));
        }
        break;
    }
    case Story::ReleasedOnAtPauseThenOff: {
        const std::set<int> released = Route4WorkingRebuilt(c.speed);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(released.count(Conveyor2));
        const qsizetype logged = DailyLog().size();
        Press("tbr1Stop1");
        ChooseMenuItem(Conveyor2, "mnuEquip1", 2);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(20);
        ASSERT_TRUE(Runs(Conveyor2)) << "his machine went off with the released ones";
        // The rest of what the rebuild let go went off, stopped by its route.
        for (const int i : released)
            if (i != Conveyor2) {
                EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
                ExpectLines(i, logged, { QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)") });
            }
        SwitchOffByHand(Conveyor2);
        ASSERT_FALSE(HasFatalFailure());
        TickUntilLines(Conveyor2, logged, 1);
        ExpectLines(Conveyor2, logged, { QStringLiteral("выключено") });
        break;
    }
    case Story::RunAfterRefusedPrepare: {
        ChooseMenuItem(Flap3, "mnuFlap3Repare");
        ASSERT_FALSE(HasFatalFailure());
        OpenRoute(4);
        Press("tbr1Select");
        Pick(Silo6);
        Pick(Silo7);
        ASSERT_EQ(Route(4).Selected, 1) << qPrintable(Failure());
        Route(4).NumBegTerminal = QStringLiteral("6").leftJustified(32);
        Route(4).NumEndTerminal = QStringLiteral("7").leftJustified(32);
        plant->mainWindow.FailureMsg.clear();
        Press("tbr1Prepare");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(Failure().contains(QStringLiteral("НЕВОЗМОЖЕН! В РЕМОНТЕ УСТРОЙСТВО"))) << qPrintable(Failure());
        TickFor(50);
        EXPECT_NE(Route(4).Status, 2) << qPrintable(Route(4).Label);
        const qsizetype logged = DailyLog().size();
        ChooseMenuItem(Conveyor3, "mnuRevLeft");
        ASSERT_FALSE(HasFatalFailure());
        TickUntilLines(Conveyor3, logged, 1);
        EXPECT_TRUE(Runs(Conveyor3));
        ExpectLines(Conveyor3, logged, { QStringLiteral("включено(ДИСТАНЦИОННО) <-") });
        break;
    }
    case Story::WeldedMadeHealthyThenOff:
    case Story::OnAndOffFromTheMenu: {
        const qsizetype logged = DailyLog().size();
        SwitchOnByHand(Conveyor4);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(2);
        const bool welded = c.story == Story::WeldedMadeHealthyThenOff;
        if (welded) {
            // Welded, it runs on with its command off: by hand, as the
            // plant reports it.
            ChooseMenuItem(Conveyor4, "mnuEquip1", 15);
            ASSERT_FALSE(HasFatalFailure());
            RunSeconds(2);
            ChooseMenuItem(Conveyor4, "mnuEquip1", 0);
            ASSERT_FALSE(HasFatalFailure());
            RunSeconds(5);
            ASSERT_TRUE(Runs(Conveyor4));
            ChooseMenuItem(Conveyor4, "mnuEquip1", 16);
            ASSERT_FALSE(HasFatalFailure());
            RunSeconds(2);
            ASSERT_TRUE(Runs(Conveyor4));
        }
        SwitchOffByHand(Conveyor4);
        ASSERT_FALSE(HasFatalFailure());
        TickUntilLines(Conveyor4, logged, welded ? 3 : 2);
        if (welded)
            ExpectLines(Conveyor4, logged,
                { QStringLiteral("включено(ДИСТАНЦИОННО)"), QStringLiteral("включено(ВРУЧНУЮ)"),
                    QStringLiteral("выключено") });
        else
            ExpectLines(Conveyor4, logged, { QStringLiteral("включено(ДИСТАНЦИОННО)"), QStringLiteral("выключено") });
        EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("АВАРИЯ"))) << qPrintable(LogSince(logged));
        break;
    }
    case Story::StoppedAtOnceDuringPlannedStop:
    case Story::StoppedAtOnceInTheFansRunOn: {
        WorkFromWorkplace(4, c.speed);
        ASSERT_FALSE(HasFatalFailure());
        const std::set<int> route4 = RunningMachines(4);
        ASSERT_EQ(route4.size(), 6u);
        const qsizetype logged = DailyLog().size();
        ASSERT_TRUE(StopAnsweredIfAsked());
        ASSERT_FALSE(HasFatalFailure());
        if (c.story == Story::StoppedAtOnceDuringPlannedStop) {
            for (int k = 0; k < 3000 && Runs(Conveyor3); ++k)
                Tick();
            ASSERT_FALSE(Runs(Conveyor3));
            ASSERT_TRUE(Runs(Elevator1));
        } else {
            // The route at rest, its fan running on for its delay.
            for (int k = 0; k < 3000 && Route(4).Status != 0; ++k)
                Tick();
            ASSERT_EQ(Route(4).Status, 0) << qPrintable(Route(4).Label);
            ASSERT_TRUE(Runs(Fan));
        }
        ImmediateStopAnsweredYes(4);
        ASSERT_FALSE(HasFatalFailure());
        // The delayed switch-offs of the main window (its timer quickened).
        plant->timerAsp.TimerAsp.setInterval(10);
        ASSERT_TRUE(QTest::qWaitFor([this] { return plant->timerAsp.Count() == 0; }, test::EventWaitMs));
        TickUntilStopped(route4);
        RunSeconds(15);
        for (const int i : route4) {
            EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
            ExpectLines(i, logged, { QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)") });
        }
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Stories, EachLine,
    ::testing::Values(CauseCase { "OnTakenBackThenRunBesideStartingRoute3Speed1",
                          Story::OnTakenBackThenRunBesideStartingRoute3, 1 },
        CauseCase { "OnTakenBackThenRunBesideStartingRoute3Speed10", Story::OnTakenBackThenRunBesideStartingRoute3,
            10 },
        CauseCase { "OnTakenBackThenRunAlone", Story::OnTakenBackThenRunAlone, 1 },
        CauseCase { "RunBesideStartingRoute3Speed10", Story::RunBesideStartingRoute3, 10 },
        CauseCase { "ReleasedOnAtPauseThenOffSpeed1", Story::ReleasedOnAtPauseThenOff, 1 },
        CauseCase { "ReleasedOnAtPauseThenOffSpeed10", Story::ReleasedOnAtPauseThenOff, 10 },
        CauseCase { "RunAfterRefusedPrepare", Story::RunAfterRefusedPrepare, 1 },
        CauseCase { "WeldedMadeHealthyThenOff", Story::WeldedMadeHealthyThenOff, 1 },
        CauseCase { "OnAndOffFromTheMenu", Story::OnAndOffFromTheMenu, 1 },
        CauseCase { "StoppedAtOnceDuringPlannedStopSpeed1", Story::StoppedAtOnceDuringPlannedStop, 1 },
        CauseCase { "StoppedAtOnceDuringPlannedStopSpeed10", Story::StoppedAtOnceDuringPlannedStop, 10 },
        CauseCase { "StoppedAtOnceInTheFansRunOnSpeed1", Story::StoppedAtOnceInTheFansRunOn, 1 },
        CauseCase { "StoppedAtOnceInTheFansRunOnSpeed10", Story::StoppedAtOnceInTheFansRunOn, 10 }),
    [](const ::testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
