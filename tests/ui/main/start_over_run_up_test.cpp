// Two starts over the same machines, on the demonstration main window.
// Route 2 (the intake pit to silo 7) is started ("ПУСК" "ДА") and its
// workplace let go; route 4 (silo 6 to silo 7) is joined over it from its
// workplace ("ДА"), made ready and started a number of ticks after route 2.
// Where one start reaches a machine of its path that the other start has
// commanded on and still runs up ("Конвейер 4", "Нория 2", "Конвейер 2",
// "Нория 1"), it waits for that run-up: both routes come to work, nothing
// writes, records or rings a failure, and every machine's start is written
// once. So too where the lag meets no run-up, where route 4 starts over
// machines already running, and for route 2 alone. A machine whose starter
// fails during the shared run-up fails both starts; route 2 stopped at once
// during it leaves the machine running up for route 4, which comes to work.
// At 1x and 10x.
#include "plant/machine_holders.h"
#include "routes/sequencing/route_step.h"
#include "support/station_timers_held.h"
#include "ui/main/route_operator_steps.h"

#include <QDateTime>

#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

class StartsOverOneRunUp : public test::HeldRouteOperatorSteps
{
protected:
    // Route 2 composed, prepared and started ("ПУСК" "ДА") at 1x, `speed`
    // chosen then, its workplace let go. The daily log and the route
    // archive as they stood before the "ДА" are kept.
    void StartRoute2(int speed)
    {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(2);
        ASSERT_FALSE(HasFatalFailure());
        logged_ = DailyLog().size();
        archived_ = ArchiveLines().size();
        started_ = ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(2).Status, 3) << qPrintable(Route(2).Label) << qPrintable(Failure());
        if (speed != 1)
            ChooseSpeed(speed);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(2, 1);
    }
    // Route 4 joined over route 2 from its workplace ("ДА"), made ready and
    // started `lag` ticks after route 2's "ДА".
    void StartRoute4After(int lag)
    {
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        frmSend* question = JoinQuestion();
        ASSERT_TRUE(question) << qPrintable(Failure());
        Answer(question, true);
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(4);
        ASSERT_FALSE(HasFatalFailure());
        const int elapsed = int(started_.msecsTo(clock.Now()) / TickMs);
        ASSERT_LE(elapsed, lag) << "route 4 was ready too late";
        TickFor(lag - elapsed);
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label) << qPrintable(Failure());
    }

    // One tick; "n:name" of each machine route n's start reached in it
    // (its aspiration or transport start moved on to it) while the other
    // start ran it up: commanded on and not yet running.
    std::set<std::string> TickNoting()
    {
        std::set<int> up;
        for (int i = 1; i <= station->tables.EquipCount; ++i)
            if (RunsUp(i))
                up.insert(i);
        const qint16 cursor[] = { Route(2).IndList, Route(4).IndList };
        const qint16 phase[] = { Route(2).Phase, Route(4).Phase };
        Tick();
        std::set<std::string> met;
        for (const int k : { 0, 1 }) {
            const int n = k == 0 ? 2 : 4;
            const RouteRecord& r = Route(n);
            const bool transport = r.Phase == RoutePhase::TransportStart;
            if ((!transport && r.Phase != RoutePhase::AspirationStart) || r.Phase != phase[k] || r.IndList == cursor[k])
                continue;
            const RouteListRecord& list = transport ? r.StartOrder : r.AspList;
            if (r.IndList < 0 || r.IndList >= list.ItemCount())
                continue;
            const int m = station->tables.CodeIndex(list.Items[size_t(r.IndList)]);
            if (up.contains(m))
                met.insert(std::to_string(n) + ":" + Name(m).toStdString());
        }
        return met;
    }
    bool Starting(int n) { return Route(n).Status == 3 && Route(n).Timer != 0; }

    // Every "АВАРИЯ" line of the daily log since route 2's start.
    QStringList FailuresSinceStart() const
    {
        QStringList lines;
        for (const QString& line : LogSince(logged_).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("АВАРИЯ")))
                lines << line.trimmed();
        return lines;
    }
    // The route archive's failure records since route 2's start.
    QStringList FailureRecordsSinceStart() const
    {
        QStringList records;
        for (const QString& record : ArchiveLines().mid(archived_))
            if (record.startsWith(QStringLiteral("АВАРИЯ")))
                records << record;
        return records;
    }
    // The machines and fans of route 2, and of route 4 where it started,
    // that a start switches on: the pit has no starter.
    std::set<int> StartedMachines(bool route4) const
    {
        const auto switched = [this](int i) { return Eq(i).Chan[0].Controller > 0; };
        std::set<int> machines = RouteMachines(2, switched);
        if (route4)
            machines.merge(RouteMachines(4, switched));
        return machines;
    }

    static constexpr int TickMs = 200;
    QDateTime started_;
    qsizetype logged_ = 0;
    qsizetype archived_ = 0;
};

// A lag between the two "ДА"s, in ticks of the main timer (200 ms; 2 s of
// station time at 10x), and the machine where one start meets the other's
// run-up there ("n:name", n the start that reaches it), empty for none.
struct LagCase
{
    const char* name;
    int speed;
    int lag;  // -1: route 2 alone
    const char* meets;
};

void PrintTo(const LagCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.speed << "x, lag " << c.lag;
}

class TwoStartsAtALag : public StartsOverOneRunUp, public ::testing::WithParamInterface<LagCase>
{
};

TEST_P(TwoStartsAtALag, BothWorkWithNoFailureAndEachStartWrittenOnce)
{
    const LagCase& c = GetParam();
    StartRoute2(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    if (c.lag >= 0) {
        StartRoute4After(c.lag);
        ASSERT_FALSE(HasFatalFailure());
    }

    std::set<std::string> met;
    int redTicks = 0;
    for (int k = 0; k < 3000 && (Starting(2) || Starting(4)); ++k) {
        met.merge(TickNoting());
        redTicks += IndicatorRed() ? 1 : 0;
    }
    std::string metNames;
    for (const std::string& m : met)
        metNames += m + "; ";
    if (*c.meets)
        ASSERT_TRUE(met.contains(c.meets)) << "the case no longer meets " << c.meets << "; met: " << metNames;
    else
        ASSERT_TRUE(met.empty()) << "met: " << metNames;

    EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label) << qPrintable(Failure());
    if (c.lag >= 0) {
        EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    }
    // The station runs on: nothing late is told either.
    for (int k = 0; k < 10 * TicksPerSecond; ++k) {
        Tick();
        redTicks += IndicatorRed() ? 1 : 0;
    }
    EXPECT_TRUE(FailuresSinceStart().empty()) << qPrintable(FailuresSinceStart().join(QLatin1Char('\n')));
    EXPECT_TRUE(FailureRecordsSinceStart().empty()) << qPrintable(FailureRecordsSinceStart().join(QLatin1Char('\n')));
    EXPECT_FALSE(Failure().contains(QStringLiteral("АВАРИЯ"))) << qPrintable(Failure());
    EXPECT_EQ(redTicks, 0) << "the failure bell rang";
    EXPECT_FALSE(BellsRing());
    std::string wrong;
    for (const int i : StartedMachines(c.lag >= 0))
        if (!Runs(i) || StartLines(i, logged_) != 1 || CountLines(i, "выключено", logged_) != 0)
            wrong += Name(i).toStdString() + "; ";
    EXPECT_TRUE(wrong.empty()) << "not running, or not started once and never stopped: " << wrong << "\n"
                               << qPrintable(LogSince(logged_));
}

INSTANTIATE_TEST_SUITE_P(Lags, TwoStartsAtALag,
    ::testing::Values(
        // Route 4's start reaches the machine while route 2's runs it up.
        LagCase { "Conveyor4", 1, 12, "4:Конвейер 4" }, LagCase { "Elevator2", 1, 80, "4:Нория 2" },
        LagCase { "Conveyor2", 1, 110, "4:Конвейер 2" }, LagCase { "Elevator1", 1, 135, "4:Нория 1" },
        LagCase { "Elevator1Late", 1, 145, "4:Нория 1" }, LagCase { "Elevator2", 10, 10, "4:Нория 2" },
        LagCase { "Elevator1", 10, 17, "4:Нория 1" },
        // Route 2's start reaches the conveyor while route 4's runs it up.
        LagCase { "Conveyor4ByRoute2", 1, 26, "2:Конвейер 4" },
        // Met a moment after the first start's command.
        LagCase { "FollowingClose", 1, 6, "4:Конвейер 4" },
        // Meeting no run-up; route 4 over machines already running; route 2
        // alone.
        LagCase { "Between", 1, 99, "" }, LagCase { "Between", 10, 20, "" }, LagCase { "OverRunning", 1, 180, "" },
        LagCase { "Route2Alone", 1, -1, "" }, LagCase { "Route2Alone", 10, -1, "" }),
    [](const ::testing::TestParamInfo<LagCase>& info) {
        return std::string(info.param.name) + "Speed" + std::to_string(info.param.speed);
    });

// What happens while route 4's start waits for a run-up route 2's start
// began.
enum class During {
    StarterFails,  // "АВАРИЯ ПУСКАТЕЛЬ" on the machine's menu
    Route2StoppedAtOnce,  // workplace 2's stop button "ДА"
    // Route 2 stopped at once, then route 4's start held by "ПРИОСТ.": the
    // run-up handed to it is its own, as what a held start had commanded.
    Route2StoppedThenRoute4Held,
};

struct DuringCase
{
    const char* name;
    During during;
    int speed;
    int lag;
};

void PrintTo(const DuringCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.speed << "x";
}

class DuringASharedRunUp : public StartsOverOneRunUp, public ::testing::WithParamInterface<DuringCase>
{
};

TEST_P(DuringASharedRunUp, ItsFailureFailsBothAndAStopOfTheFirstLeavesItToTheSecond)
{
    const DuringCase& c = GetParam();
    StartRoute2(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    StartRoute4After(c.lag);
    ASSERT_FALSE(HasFatalFailure());
    // Route 4's start reaches "Нория 1" while route 2's runs it up.
    bool met = false;
    for (int k = 0; k < 3000 && !met && Starting(4); ++k)
        met = TickNoting().contains("4:Нория 1");
    ASSERT_TRUE(met) << qPrintable(Route(4).Label) << qPrintable(Failure());
    ASSERT_TRUE(RunsUp(Elevator1));

    if (c.during == During::StarterFails) {
        ChooseMenuItem(Elevator1, "mnuEquip1", 13);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && (Starting(2) || Starting(4)); ++k)
            Tick();
        RunSeconds(5);
        // Neither start goes past it: each fails there, told once.
        EXPECT_FALSE(Runs(Elevator1));
        EXPECT_EQ(StartLines(Elevator1, logged_), 0) << qPrintable(LogSince(logged_));
        for (const int n : { 2, 4 }) {
            EXPECT_NE(Route(n).Status, 4) << n;
            EXPECT_EQ(plant->mainWindow.RouteLabel(n).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ")) << n;
            const QString line = QStringLiteral("АВАРИЯ В МАРШРУТЕ%1  Нория 1-").arg(n);
            EXPECT_EQ(LogSince(logged_).count(line), 1) << qPrintable(LogSince(logged_));
        }
        EXPECT_FALSE(Runs(Conveyor1));
        EXPECT_FALSE(Runs(Conveyor3));
        return;
    }

    // The record of who holds it names the start it runs up for: route 2's,
    // and route 4's once route 2 is stopped.
    EXPECT_TRUE(plant->holders.RouteStarted(Elevator1, 1));
    ImmediateStopAnsweredYes(2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(plant->holders.RouteStarted(Elevator1, 3));
    if (c.during == During::Route2StoppedThenRoute4Held) {
        Press("tbr1Stop1");
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !Runs(Elevator1); ++k)
            Tick();
        RunSeconds(10);
        EXPECT_TRUE(Runs(Elevator1));
        EXPECT_EQ(CountLines(Elevator1, "включено(МАРШРУТНЫЙ ПУСК)", logged_), 1) << qPrintable(LogSince(logged_));
        EXPECT_EQ(CountLines(Elevator1, "выключено", logged_), 0) << qPrintable(LogSince(logged_));
        // Held: nothing more comes on, and its bells are let go.
        EXPECT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label);
        EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("ПУСК ТРАНСПОРТА"));
        EXPECT_FALSE(Runs(Conveyor3));
        EXPECT_FALSE(BellsRing());
        EXPECT_TRUE(FailuresSinceStart().empty()) << qPrintable(FailuresSinceStart().join(QLatin1Char('\n')));
        return;
    }
    for (int k = 0; k < 3000 && Starting(4); ++k)
        Tick();
    RunSeconds(5);
    EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
    EXPECT_EQ(plant->mainWindow.RouteLabel(2).ToolTipText, QStringLiteral("ВЫКЛ.")) << qPrintable(Route(2).Label);
    EXPECT_TRUE(Runs(Elevator1));
    EXPECT_EQ(StartLines(Elevator1, logged_), 1) << qPrintable(LogSince(logged_));
    EXPECT_EQ(CountLines(Elevator1, "выключено", logged_), 0) << qPrintable(LogSince(logged_));
    EXPECT_FALSE(Runs(Conveyor1)) << "route 2's own conveyor came on after its stop";
    EXPECT_TRUE(FailuresSinceStart().empty()) << qPrintable(FailuresSinceStart().join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Elevator1, DuringASharedRunUp,
    ::testing::Values(DuringCase { "StarterFails", During::StarterFails, 1, 140 },
        DuringCase { "StarterFails", During::StarterFails, 10, 17 },
        DuringCase { "Route2StoppedAtOnce", During::Route2StoppedAtOnce, 1, 140 },
        DuringCase { "Route2StoppedAtOnce", During::Route2StoppedAtOnce, 10, 17 },
        DuringCase { "Route2StoppedThenRoute4Held", During::Route2StoppedThenRoute4Held, 1, 140 },
        DuringCase { "Route2StoppedThenRoute4Held", During::Route2StoppedThenRoute4Held, 10, 17 }),
    [](const ::testing::TestParamInfo<DuringCase>& info) {
        return std::string(info.param.name) + "Speed" + std::to_string(info.param.speed);
    });

}  // namespace
}  // namespace granary
