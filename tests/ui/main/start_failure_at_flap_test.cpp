// A route's start that fails at a flap or the pipe turned out of its place
// from its menu, on the demonstration main window: during the start's
// warning, or once its transport start runs (before it reaches the flap).
// The start stands at "ПУСК ПРИОСТ." and tells its failure once: one
// "АВАРИЯ В МАРШРУТЕn" line in the daily log, one failure record in the
// route archive, and the failure line reads "АВАРИЯ ПРИ ПУСКЕ МАРШРУТАn"
// with the item's name on every scan after, until something new fails: a
// machine of the route switched off then fails it with a line of its own.
// The same for a failed route's start given again ("ПУСК" "ДА") over the
// flap left out of place. A flap turned on a working route fails it once, in
// its own words. At 1x and 10x.
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int PipePosition1 = 12;  // Труба 1 позиция 1, route 1's outlet
constexpr int PipePosition2 = 13;  // Труба 1 позиция 2

// Where the start is when the item is turned.
enum class Turned
{
    // During the start's warning.
    InWarning,
    // Once its transport start runs its first machine up.
    InTransport,
    // Route 4 works and fails at the item turned; "ПУСК" "ДА" gives the
    // start again over it left where it was turned.
    BeforeStartGivenAgain
};

struct OutOfPlaceCase
{
    const char* name;
    int route;
    // The item the start fails at.
    int item;
    // The item whose menu entry `menu` turns `item` out of the route's
    // place: the item itself, or another outlet of the pipe.
    int turned;
    const char* menu;
    int member;
    Turned when;
    int speed;
};

void PrintTo(const OutOfPlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

// The failure texts and records of route n, as the failure line, the daily
// log and the route archive show them.
class FlapFailureSteps : public test::RouteOperatorSteps
{
protected:
    QString StartFailure(int n, int item) const
    {
        return QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА") + QString::number(n) + QStringLiteral("  ") + Name(item);
    }
    QString RouteFailure(int n, int item) const
    {
        return QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(n) + QStringLiteral("  ") + Name(item)
            + QLatin1Char('-');
    }
    QStringList ArchivedFailures(int n, qsizetype archived) const
    {
        return ArchiveLines().mid(archived).filter(
            QStringLiteral("АВАРИЯ( М") + QString::number(n) + QStringLiteral("):"));
    }
    bool Held(int n) { return Route(n).Label.trimmed() == QStringLiteral("М%1:ПУСК ПРИОСТ.").arg(n); }
};

class AStartFailingAtAnItemOutOfPlace : public FlapFailureSteps, public ::testing::WithParamInterface<OutOfPlaceCase>
{
protected:
    void Turn(const OutOfPlaceCase& c) { ChooseMenuItem(c.turned, c.menu, c.member); }
};

TEST_P(AStartFailingAtAnItemOutOfPlace, IsToldOnceInTheStartsWords)
{
    const OutOfPlaceCase& c = GetParam();
    const int n = c.route;
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ReadyFromWorkplace(n);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RouteItems(n).count(c.item)) << qPrintable(Name(c.item));
    if (c.when == Turned::BeforeStartGivenAgain) {
        PrepareAndStart(n);
        ASSERT_FALSE(HasFatalFailure());
        Turn(c);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Route(n).Status != 5; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 5) << qPrintable(Route(n).Label);
        RunSeconds(20);
    }
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    if (c.when == Turned::InWarning) {
        Turn(c);
    } else if (c.when == Turned::InTransport) {
        const auto transport = [&] { return Route(n).Phase == RoutePhase::TransportStart && RunningUp(n) != 0; };
        for (int k = 0; k < 3000 && !transport(); ++k)
            Tick();
        ASSERT_TRUE(transport()) << qPrintable(Route(n).Label);
        Turn(c);
    }
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Held(n); ++k)
        Tick();
    ASSERT_TRUE(Held(n)) << qPrintable(Route(n).Label) << qPrintable(Failure());

    // From the scan the start stands on, the line keeps the start's words.
    QStringList shown;
    for (int k = 0; k < 20 * TicksPerSecond; ++k) {
        if (!Failure().startsWith(StartFailure(n, c.item)) && !shown.contains(Failure()))
            shown << Failure();
        Tick();
    }
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QLatin1Char('\n')));
    EXPECT_TRUE(Failure().startsWith(StartFailure(n, c.item))) << qPrintable(Failure());
    const QStringList lines = FailureLines(n, logged);
    ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(lines.front().contains(RouteFailure(n, c.item))) << qPrintable(lines.front());
    const QStringList records = ArchivedFailures(n, archived);
    ASSERT_EQ(records.size(), 1) << qPrintable(records.join(QLatin1Char('\n')));
    EXPECT_TRUE(records.front().contains(Name(c.item))) << qPrintable(records.front());
    EXPECT_TRUE(Held(n)) << qPrintable(Route(n).Label);
    EXPECT_NE(Route(n).Status, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartFailingAtAnItemOutOfPlace,
    ::testing::Values(
        OutOfPlaceCase { "Route4Flap1InWarningSpeed1", 4, Flap1, Flap1, "mnuFlap1", 1, Turned::InWarning, 1 },
        OutOfPlaceCase { "Route4Flap1InWarningSpeed10", 4, Flap1, Flap1, "mnuFlap1", 1, Turned::InWarning, 10 },
        OutOfPlaceCase { "Route4Flap1InTransportSpeed1", 4, Flap1, Flap1, "mnuFlap1", 1, Turned::InTransport, 1 },
        OutOfPlaceCase { "Route4Flap1InTransportSpeed10", 4, Flap1, Flap1, "mnuFlap1", 1, Turned::InTransport, 10 },
        OutOfPlaceCase { "Route4Flap2InWarningSpeed1", 4, Flap2, Flap2, "mnuFlap1", 2, Turned::InWarning, 1 },
        OutOfPlaceCase {
            "Route4Flap3InTransportSpeed10", 4, Flap3, Flap3, "mnuFlap3Down", -1, Turned::InTransport, 10 },
        OutOfPlaceCase { "Route3Flap1InWarningSpeed1", 3, Flap1, Flap1, "mnuFlap1", 2, Turned::InWarning, 1 },
        OutOfPlaceCase { "Route3Flap2InTransportSpeed10", 3, Flap2, Flap2, "mnuFlap1", 2, Turned::InTransport, 10 },
        OutOfPlaceCase { "Route1Flap3InWarningSpeed10", 1, Flap3, Flap3, "mnuFlap3Down", -1, Turned::InWarning, 10 },
        OutOfPlaceCase {
            "Route1PipeInTransportSpeed1", 1, PipePosition1, PipePosition2, "mnuTubeON", -1, Turned::InTransport, 1 },
        OutOfPlaceCase {
            "Route1PipeInWarningSpeed10", 1, PipePosition1, PipePosition2, "mnuTubeON", -1, Turned::InWarning, 10 },
        OutOfPlaceCase {
            "Route4Flap1GivenAgainSpeed1", 4, Flap1, Flap1, "mnuFlap1", 1, Turned::BeforeStartGivenAgain, 1 },
        OutOfPlaceCase {
            "Route4Flap1GivenAgainSpeed10", 4, Flap1, Flap1, "mnuFlap1", 1, Turned::BeforeStartGivenAgain, 10 }),
    [](const ::testing::TestParamInfo<OutOfPlaceCase>& info) { return std::string(info.param.name); });

// Route 4 works and Клапан 1 is turned ("<--- ^"): the route fails once, in
// the words of a working route's failure. Or its start has failed there and
// "Нория 2", still running, is switched off: that new failure replaces the
// start's line as it is written, once, as the route's.
class AFlapFailureAndWhatFollows : public AStartFailingAtAnItemOutOfPlace
{
};

TEST_P(AFlapFailureAndWhatFollows, WorkingRouteFailsOnceInItsOwnWords)
{
    const OutOfPlaceCase& c = GetParam();
    WorkFromWorkplace(4, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    Turn(c);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(4).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    RunSeconds(20);
    EXPECT_TRUE(Failure().startsWith(RouteFailure(4, c.item))) << qPrintable(Failure());
    const QStringList lines = FailureLines(4, logged);
    ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(lines.front().contains(RouteFailure(4, c.item))) << qPrintable(lines.front());
    EXPECT_EQ(ArchivedFailures(4, archived).size(), 1);
}

TEST_P(AFlapFailureAndWhatFollows, NewFailureAfterTheStartsReplacesItsLine)
{
    const OutOfPlaceCase& c = GetParam();
    StartFromWorkplace(4, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    Turn(c);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Held(4); ++k)
        Tick();
    ASSERT_TRUE(Held(4)) << qPrintable(Route(4).Label);
    RunSeconds(5);
    ASSERT_TRUE(Failure().startsWith(StartFailure(4, c.item))) << qPrintable(Failure());
    ASSERT_TRUE(Runs(Elevator2));
    const qsizetype logged = DailyLog().size();

    ChooseMenuItem(Elevator2, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    const QString elevatorLine = RouteFailure(4, Elevator2);
    for (int k = 0; k < 20 * TicksPerSecond && FailureLines(4, logged).filter(elevatorLine).isEmpty(); ++k)
        Tick();
    ASSERT_EQ(FailureLines(4, logged).filter(elevatorLine).size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(Failure().contains(Name(Elevator2))) << qPrintable(Failure());
    RunSeconds(5);
    EXPECT_EQ(FailureLines(4, logged).filter(elevatorLine).size(), 1) << qPrintable(LogSince(logged));
}

// Route 4's failure at Клапан 1 turned from its menu ("<--- ^"), as its
// start reaches the flap or while it works, and "Нория 2" switched off after
// it: the elevator's failure is written once and takes the failure line, and
// the flap, still out of place, is not told again (no second line, no second
// archive record). Turned back and turned once more, the flap fails anew,
// told once, whether its failure was the last told or a later one was. Left
// out of place, the start given again with "НЕТ" stands at it in the start's
// words.
struct LaterFailureCase
{
    const char* name;
    bool working;  // the route worked when the flap was turned
    int speed;
};

void PrintTo(const LaterFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFlapToldOnce : public FlapFailureSteps, public ::testing::WithParamInterface<LaterFailureCase>
{
protected:
    // Route 4 failed at Клапан 1, "Нория 2" still running, 5 s on.
    void FailedAtTheFlap(const LaterFailureCase& c)
    {
        if (c.working)
            WorkFromWorkplace(4, c.speed);
        else
            StartFromWorkplace(4, c.speed);
        ASSERT_FALSE(HasFatalFailure());
        ChooseMenuItem(Flap1, "mnuFlap1", 1);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !(c.working ? Route(4).Status == 5 : Held(4)); ++k)
            Tick();
        ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
        RunSeconds(5);
        ASSERT_TRUE(Failure().contains(Name(Flap1))) << qPrintable(Failure());
        ASSERT_TRUE(Runs(Elevator2));
    }
    // "Нория 2" "ВЫКЛЮЧИТЬ", ticked until its failure line is written and
    // 20 s more.
    void ElevatorFails(qsizetype logged)
    {
        ChooseMenuItem(Elevator2, "mnuEquip1", 0);
        ASSERT_FALSE(HasFatalFailure());
        const QString line = RouteFailure(4, Elevator2);
        for (int k = 0; k < 20 * TicksPerSecond && FailureLines(4, logged).filter(line).isEmpty(); ++k)
            Tick();
        ASSERT_FALSE(FailureLines(4, logged).filter(line).isEmpty()) << qPrintable(LogSince(logged));
        RunSeconds(20);
    }
};

TEST_P(AFlapToldOnce, WhileItStaysOutOfPlace)
{
    const LaterFailureCase& c = GetParam();
    FailedAtTheFlap(c);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    ElevatorFails(logged);
    ASSERT_FALSE(HasFatalFailure());

    const QStringList lines = FailureLines(4, logged);
    EXPECT_EQ(lines.filter(RouteFailure(4, Elevator2)).size(), 1) << qPrintable(LogSince(logged));
    EXPECT_TRUE(lines.filter(RouteFailure(4, Flap1)).isEmpty()) << qPrintable(LogSince(logged));
    const QStringList records = ArchivedFailures(4, archived);
    ASSERT_EQ(records.size(), 1) << qPrintable(records.join(QLatin1Char('\n')));
    EXPECT_TRUE(records.front().contains(Name(Elevator2))) << qPrintable(records.front());
    EXPECT_TRUE(Failure().startsWith(RouteFailure(4, Elevator2))) << qPrintable(Failure());
    EXPECT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
}

TEST_P(AFlapToldOnce, AgainOnceTurnedBackAndTurnedAgain)
{
    const LaterFailureCase& c = GetParam();
    FailedAtTheFlap(c);
    ASSERT_FALSE(HasFatalFailure());
    for (const bool elevatorFailed : { false, true }) {
        SCOPED_TRACE(elevatorFailed ? "after Нория 2's failure" : "the flap's failure the last told");
        if (elevatorFailed) {
            ElevatorFails(DailyLog().size());
            ASSERT_FALSE(HasFatalFailure());
        }
        qsizetype logged = DailyLog().size();
        ChooseMenuItem(Flap1, "mnuFlap1", 2);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(10);
        EXPECT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
        EXPECT_TRUE(FailureLines(4, logged).isEmpty()) << qPrintable(LogSince(logged));
        logged = DailyLog().size();
        const qsizetype archived = ArchiveLines().size();

        ChooseMenuItem(Flap1, "mnuFlap1", 1);
        ASSERT_FALSE(HasFatalFailure());
        RunSeconds(20);
        const QStringList lines = FailureLines(4, logged);
        ASSERT_EQ(lines.size(), 1) << qPrintable(LogSince(logged));
        EXPECT_TRUE(lines.front().contains(RouteFailure(4, Flap1))) << qPrintable(lines.front());
        EXPECT_EQ(ArchivedFailures(4, archived).size(), 1);
        EXPECT_TRUE(Failure().startsWith(RouteFailure(4, Flap1))) << qPrintable(Failure());
        EXPECT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    }
}

TEST_P(AFlapToldOnce, LeftOutOfPlaceHoldsTheStartGivenAgainWithNo)
{
    const LaterFailureCase& c = GetParam();
    FailedAtTheFlap(c);
    ASSERT_FALSE(HasFatalFailure());
    ElevatorFails(DailyLog().size());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();

    StartAgainAnsweredNo();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 120 * TicksPerSecond && !Held(4); ++k)
        Tick();
    ASSERT_TRUE(Held(4)) << qPrintable(Route(4).Label) << "\n" << qPrintable(LogSince(logged));
    RunSeconds(20);
    EXPECT_TRUE(Held(4)) << qPrintable(Route(4).Label);
    EXPECT_NE(Route(4).Status, 4);
    EXPECT_TRUE(Failure().startsWith(StartFailure(4, Flap1))) << qPrintable(Failure());
    EXPECT_EQ(FailureLines(4, logged).filter(RouteFailure(4, Flap1)).size(), 1) << qPrintable(LogSince(logged));
    for (const int i : { Elevator1, Conveyor3 }) {
        EXPECT_FALSE(Runs(i)) << qPrintable(Name(i));
        EXPECT_EQ(StartLines(i, logged), 0) << qPrintable(Name(i)) << "\n" << qPrintable(LogSince(logged));
    }
    EXPECT_TRUE(Runs(Elevator2));
}

INSTANTIATE_TEST_SUITE_P(Cases, AFlapToldOnce,
    ::testing::Values(LaterFailureCase { "StartSpeed1", false, 1 }, LaterFailureCase { "StartSpeed10", false, 10 },
        LaterFailureCase { "WorkingSpeed1", true, 1 }, LaterFailureCase { "WorkingSpeed10", true, 10 }),
    [](const ::testing::TestParamInfo<LaterFailureCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Speeds, AFlapFailureAndWhatFollows,
    ::testing::Values(OutOfPlaceCase { "Flap1Speed1", 4, Flap1, Flap1, "mnuFlap1", 1, Turned::InWarning, 1 },
        OutOfPlaceCase { "Flap1Speed10", 4, Flap1, Flap1, "mnuFlap1", 1, Turned::InWarning, 10 }),
    [](const ::testing::TestParamInfo<OutOfPlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
