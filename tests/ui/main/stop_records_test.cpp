// What the station records of a route's stop, on the demonstration main
// window. The immediate stop of a route that is being prepared archives
// "СТОП(НЕМЕДЛЕННЫЙ)" naming that route by its own points, also when the
// same route was started earlier to another silo. Another route working over
// the same machines keeps its machines, status, label, daily log and route
// archive. After a rebuild, whatever the operator does before the stop, its
// record names the run whose machines it stops.
#include "alarms/route_archive.h"
#include "model/main_window_display.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"
#include "util/ole_date.h"

#include <QAction>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace granary {
namespace {

using namespace test::demo;

// Ticks of the main timer (200 ms of station time each).
constexpr int TicksPerMinute = 300;

class StopRecords : public test::RouteOperatorSteps
{
protected:
    // The station run until route n has come to rest after a stop and the
    // delayed switch-offs of the main window (its ten-second timer quickened)
    // have come.
    void TickUntilAtRest(int n)
    {
        plant->timerAsp.TimerAsp.setInterval(10);
        for (int k = 0; k < 6000 && !(Route(n).Phase == RoutePhase::Idle && Route(n).Timer == 0); ++k)
            Tick();
        ASSERT_EQ(Route(n).Phase, RoutePhase::Idle) << qPrintable(Route(n).Label);
        ASSERT_TRUE(QTest::qWaitFor([this] { return plant->timerAsp.Count() == 0; }, test::EventWaitMs));
        for (int k = 0; k < 50; ++k)
            Tick();
    }
    // Workplace n pressed, the route composed (its join to a working route
    // agreed to, also when the typed silo number asks again) and "ПОДГ."
    // pressed unless the workplace began the preparation.
    void BeginPreparation(int n, int start, int end, const QString& endSilo)
    {
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        Select(n, start, end);
        JoinAnsweredYesIfAsked(n);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(n).Selected, 1) << qPrintable(Failure());
        TypeSiloNumber(end, endSilo);
        ASSERT_FALSE(HasFatalFailure());
        JoinAnsweredYesIfAsked(n);
        ASSERT_FALSE(HasFatalFailure());
        if (Route(n).PrepareDelay == 0 && Route(n).Status != 2)
            Press("tbr1Prepare");
        JoinAnsweredYesIfAsked(n);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_LT(Route(n).Status, 3) << qPrintable(Route(n).Label);
        ASSERT_GT(Route(n).Status, 0) << qPrintable(Route(n).Label) << qPrintable(Failure());
    }
};

// Route 2 (the intake pit to a silo) is being prepared when its immediate
// stop is answered "ДА": on a fresh station, where nobody has logged in and
// no route has started, so that the record names no operator; or after route
// 2 ran to silo 7 and stopped, while route 4 works from silo 6 to silo 7 and
// route 2 to silo 8 is joined to it. The one new record of the route archive
// names route 2 by its own points, never those of its earlier start.
struct RecordCase
{
    const char* name;
    bool earlierStart;
    int end;
    const char* endSilo;
    const char* route;
    const char* operatorName;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImmediateStopRecord : public StopRecords, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(ImmediateStopRecord, NamesTheRouteBeingPreparedByItsOwnPoints)
{
    const RecordCase& c = GetParam();
    WorkingRouteView route4;
    if (c.earlierStart) {
        Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(StopAnsweredIfAsked());
        TickUntilAtRest(2);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        route4 = LookAtWorkingRoute(4);
        ASSERT_TRUE(route4.machines.count(Elevator2));
    }
    const QStringList archived = ArchiveLines();

    BeginPreparation(2, Pit, c.end, QString::fromLatin1(c.endSilo));
    ASSERT_FALSE(HasFatalFailure());
    const QString time = FormatTime(clock.Now().time());
    ImmediateStopAnsweredYes(2);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < TicksPerMinute / 6; ++k)
        Tick();

    EXPECT_EQ(Route(2).Label.trimmed(), QStringLiteral("M2:СТОП"));
    const QStringList records = ArchiveLines();
    ASSERT_EQ(records.mid(0, archived.size()), archived);
    ASSERT_EQ(records.size(), archived.size() + 1) << qPrintable(records.join(QLatin1Char('\n')));
    const QStringList fields = records.back().split(QLatin1Char('/'));
    ASSERT_EQ(fields.size(), 6) << qPrintable(records.back());
    EXPECT_EQ(fields[0], QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):"));
    EXPECT_EQ(fields[1], time);
    EXPECT_EQ(fields[3], QString::fromUtf8(c.route)) << qPrintable(records.back());
    EXPECT_EQ(fields[5], QString::fromUtf8(c.operatorName)) << qPrintable(records.back());
    if (c.earlierStart)
        ExpectWorkingRouteUntouched(route4);
}

INSTANTIATE_TEST_SUITE_P(Stations, ImmediateStopRecord,
    ::testing::Values(RecordCase { "FreshStation", false, Silo7, "7", "Завальная яма-->нория2-->Силос 7", "" },
        RecordCase { "AfterAnEarlierStartJoinedToAWorkingRoute", true, Silo8, "8",
            "Завальная яма-->нория2-->Силос 8", "НЕЗАРЕГИСТРИРОВАННЫЙ ОПЕРАТОР" }),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Route 2 worked from the pit to silo 8 ("9" typed in its box) and was
// rebuilt ("ПЕРЕСТР." "ДА"): the machines the rebuild let go run on for silo
// 9. The operator then composes the route anew from the pit to silo 7 with
// "7" typed (or only presses "ВЫБОР"), gives it up ("ОТМЕНА"), pauses
// ("ПРИОСТ.", which switches off what no route holds), prepares or starts it,
// in the order of the case, and ends with the immediate stop ("ДА" on the
// workplace's stop button) or the planned one ("СТОП" "ДА"). The stop's one
// record names the run whose machines it stops: silo 9 while what the
// rebuild let go still runs, or while the route has no new points of its
// own; the new composition by its own points once nothing of the silo 9 run
// runs; the run to silo 7 once that has started. A route at rest with nothing
// running records no stop.
enum class Step
{
    Compose,  // "ВЫБОР", the pit, silo 7, "7" typed in its box
    Select,  // "ВЫБОР" alone
    Unselect,  // "ОТМЕНА"
    Pause,  // "ПРИОСТ."
    Prepare,  // "ПОДГ." until ready
    Start,  // "ПУСК" "ДА" until the route works
};

struct RunCase
{
    const char* name;
    int speed;
    std::vector<Step> steps;
    bool planned;
    const char* route;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopAfterARebuildAndItsSequel : public StopRecords, public ::testing::WithParamInterface<RunCase>
{
protected:
    // The item of the status area's debugging menu that runs starts and
    // stops `factor` times faster, chosen. (Opened by a synthetic right press
    // the menu leaves that button held for the test's later clicks, and a
    // silo box would no longer open.)
    void ChooseSpeed(int factor)
    {
        InstallStatusArea();
        QAction* item = window->Menus()->Item(QStringLiteral("mnuDebugTime%1").arg(factor));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_EQ(plant->settings.SpeedFactor, factor);
    }
    void Take(Step step)
    {
        switch (step) {
        case Step::Compose:
            Select(2, Pit, Silo7);
            ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
            TypeSiloNumber(Silo7, QStringLiteral("7"));
            break;
        case Step::Select:
            Press("tbr1Select");
            ASSERT_EQ(Route(2).Selected, 0);
            break;
        case Step::Unselect:
            Press("tbr1Unselect");
            ASSERT_EQ(Route(2).Selected, 0);
            break;
        case Step::Pause:
            Press("tbr1Stop1");
            break;
        case Step::Prepare:
            PrepareUntilReady(2);
            break;
        case Step::Start:
            ConfirmStart();
            for (int k = 0; k < 3000 && Route(2).Status != 4; ++k)
                Tick();
            ASSERT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label) << qPrintable(Failure());
            break;
        }
    }
};

TEST_P(StopAfterARebuildAndItsSequel, NamesTheRunWhoseMachinesItStops)
{
    const RunCase& c = GetParam();
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    Work(2, Pit, Silo8, QString(), QStringLiteral("9"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(2);
    ASSERT_TRUE(machines.count(Elevator2));
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Runs(Elevator2));
    for (const Step step : c.steps) {
        Take(step);
        ASSERT_FALSE(HasFatalFailure());
    }
    const QStringList archived = ArchiveLines();
    if (c.planned) {
        ASSERT_TRUE(StopAnsweredIfAsked());
        TickUntilAtRest(2);
    } else {
        ImmediateStopAnsweredYes(2);
        ASSERT_FALSE(HasFatalFailure());
        TickUntilStopped(machines);
    }
    ASSERT_FALSE(HasFatalFailure());

    const QStringList records = ArchiveLines().mid(archived.size());
    const QString head = c.planned ? QStringLiteral("ОСТАНОВЛЕН М2:") : QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):");
    QStringList stops;
    for (const QString& record : records)
        if (record.startsWith(head))
            stops << record;
    if (!c.route) {
        EXPECT_EQ(stops, QStringList());
        EXPECT_FALSE(AnyRuns(machines));
        return;
    }
    ASSERT_EQ(stops.size(), 1) << qPrintable(records.join(QLatin1Char('\n')));
    EXPECT_EQ(stops.front().section(QLatin1Char('/'), 3, 3).toStdString(), std::string(c.route))
        << qPrintable(stops.front());
    EXPECT_FALSE(AnyRuns(machines));
}

INSTANTIATE_TEST_SUITE_P(Sequels, StopAfterARebuildAndItsSequel,
    ::testing::Values(
        RunCase { "ComposedThenPaused", 1, { Step::Compose, Step::Pause }, false, "Завальная яма-->нория2-->Силос 7" },
        RunCase { "ComposedThenPaused10x", 10, { Step::Compose, Step::Pause }, false,
            "Завальная яма-->нория2-->Силос 7" },
        RunCase { "PausedThenComposed", 1, { Step::Pause, Step::Compose }, false, "Завальная яма-->нория2-->Силос 7" },
        RunCase { "PreparedThenPaused", 1, { Step::Compose, Step::Prepare, Step::Pause }, false,
            "Завальная яма-->нория2-->Силос 7" },
        RunCase { "Composed", 1, { Step::Compose }, false, "Завальная яма-->нория2-->Силос 9" },
        RunCase { "Prepared", 1, { Step::Compose, Step::Prepare }, false, "Завальная яма-->нория2-->Силос 9" },
        RunCase { "SelectPressed", 1, { Step::Select }, false, "Завальная яма-->нория2-->Силос 9" },
        RunCase { "PausedThenSelectPressed", 1, { Step::Pause, Step::Select }, false,
            "Завальная яма-->нория2-->Силос 9" },
        RunCase { "PausedThenSelectPressed10x", 10, { Step::Pause, Step::Select }, false,
            "Завальная яма-->нория2-->Силос 9" },
        RunCase { "Cancelled", 1, { Step::Compose, Step::Unselect }, false, "Завальная яма-->нория2-->Силос 9" },
        RunCase { "CancelledThenPaused", 1, { Step::Compose, Step::Unselect, Step::Pause }, false, nullptr },
        RunCase { "StartedStoppedAtOnce", 10, { Step::Compose, Step::Prepare, Step::Start }, false,
            "Завальная яма-->нория2-->Силос 7" },
        RunCase { "StartedStoppedByPlan", 10, { Step::Compose, Step::Prepare, Step::Start }, true,
            "Завальная яма-->нория2-->Силос 7" }),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
