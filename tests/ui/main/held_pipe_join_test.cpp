// A route joined onto another route over the rotary pipe "Труба 1", on the
// demonstration main window. Route 1 (the intake pit to silo 1) holds the
// pipe at its first outlet; route 2, composed from the pit to silo 2, and
// route 3 (silo 6 through the separator to silo 2) want it at the second. The
// pipe turned under route 1 would send route 1's grain into silo 2: a joining
// route's preparation leaves the pipe where route 1 has it and ends in its
// failure; a join that wants the pipe where it stands is prepared and starts;
// once route 1 is at rest the pipe turns for the other route.
#include "mimic/display_record.h"
#include "support/demo_description.h"
#include "ui/main/route_operator_steps.h"
#include "util/vb_color.h"

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace granary {
namespace {

using namespace test::demo;
using test::SpeedName;

// The outlets of "Труба 1" (demo/elevator.txt): position n feeds silo n.
constexpr int PipeAtSilo1 = 12;
constexpr int PipeAtSilo2 = 13;
constexpr int PipeAtSilo6 = 17;
constexpr int Silo2 = 19;

// How every outlet of the pipe stands and shows.
struct PipeShown
{
    std::map<int, qint16> runs;
    std::map<int, QString> pictures;
    std::map<int, qint32> colours;
    bool operator==(const PipeShown&) const = default;
};

class HeldPipeJoin : public test::RouteOperatorSteps
{
protected:
    // Route 2 may also run from the pit to silo 1 or silo 2, over the
    // elevators and the pipe as route 1 does.
    QString Description() const override
    {
        const QString demo = test::DemoDescription();
        if (demo.isEmpty())
            return demo;
        return demo
            + QStringLiteral("\nroute 2 items=1,2,3,4:2,7,8,9:1,10:1,11,12,18\n"
                             "route 2 items=1,2,3,4:2,7,8,9:1,10:1,11,13,19\n");
    }

    PipeShown Pipe() const
    {
        PipeShown s;
        for (int i = PipeAtSilo1; i <= PipeAtSilo6; ++i) {
            s.runs[i] = Run(i);
            const ElementDisplayRecord* e = plant->mimic.Element(i);
            s.pictures[i] = e ? e->StatePicture : QString();
            s.colours[i] = e ? e->ShapeColor[0] : 0;
        }
        return s;
    }
    // Whether the pipe stands at outlet i alone.
    bool PipeAt(int i) const
    {
        for (int k = PipeAtSilo1; k <= PipeAtSilo6; ++k)
            if ((Run(k) == 1) != (k == i))
                return false;
        return true;
    }
    // The daily log's lines since it held `logged` characters saying that
    // the pipe reached outlet i.
    int ArrivalLines(int i, qsizetype logged) const
    {
        int lines = 0;
        for (const QString& line : LogSince(logged).split(QLatin1Char('\n')))
            lines += line.contains(Name(i)) && line.contains(QStringLiteral("ПОЗИЦИЯ УСТАНОВЛЕНА"));
        return lines;
    }

    enum class Holder
    {
        Starting,
        Working,
        Failed
    };
    // At `speed`, route 1 starts (its first machine runs up), works, or has
    // failed at "Нория 2" switched off from its menu; its workplace let go.
    // The pipe stands at silo 1.
    void Route1Holds(int speed, Holder holder)
    {
        if (holder == Holder::Starting) {
            ChooseSpeed(speed);
            ASSERT_FALSE(HasFatalFailure());
            ReadyFromWorkplace(1);
            ASSERT_FALSE(HasFatalFailure());
            StartUntilRunningUp(1, Conveyor2);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(Route(1).Status, 3) << qPrintable(Route(1).Label);
        } else {
            WorkFromWorkplace(1, speed);
        }
        ASSERT_FALSE(HasFatalFailure());
        if (holder == Holder::Failed) {
            FailByHand(1, Elevator2);
            ASSERT_FALSE(HasFatalFailure());
            RunSeconds(5);
        }
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(PipeAt(PipeAtSilo1));
    }
    // Workplace n pressed over route 1 and "ДА" to the join: route 3's
    // workplace composes its one variant and prepares it; route 2 is
    // composed from the pit to `silo` (ВЫБОР, the silo number typed) and
    // prepared.
    void JoinOver1(int n, int silo)
    {
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        if (n == 2) {
            Press("tbr1Select");
            Pick(Pit);
            Pick(silo);
        }
        Answer(JoinQuestion(), true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(n).Selected, 1) << qPrintable(Failure());
        if (n == 2) {
            TypeSiloNumber(silo, QString::number(silo - Silo1 + 1));
            ASSERT_FALSE(HasFatalFailure());
            JoinAnsweredYesIfAsked(n);
            ASSERT_FALSE(HasFatalFailure());
            Press("tbr1Prepare");
            JoinAnsweredYesIfAsked(n);
        }
    }
};

// Route 1 starting, working, or failed and not let go; route 2 or 3 joined
// over it wanting the pipe at silo 2. The pipe stays at silo 1, showing so
// every tick; route 1's start comes to work, a working or failed route 1
// keeps its machines, status and label as they were. The joining
// route ends its preparation with the failure naming the first item it finds
// held elsewhere: the pipe's outlet for route 2, "Клапан 1" (before the pipe
// in its list) for route 3. Once route 1 is stopped and let go, the joining
// route prepared again turns the pipe to silo 2.
struct HeldCase
{
    int holder;  // HeldPipeJoin::Holder
    int joining;
    const char* first;  // what the preparation's failure names
    int speed;
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    static const char* const holders[] = { "starting", "working", "failed" };
    *os << "route " << c.joining << " over route 1 " << holders[c.holder] << " at " << c.speed << "x";
}

class PipeHeldElsewhere : public HeldPipeJoin, public ::testing::WithParamInterface<HeldCase>
{
};

TEST_P(PipeHeldElsewhere, StaysWhereRoute1HasItAndTheJoiningRouteFails)
{
    const HeldCase& c = GetParam();
    const int n = c.joining;
    const Holder holder = Holder(c.holder);
    Route1Holds(c.speed, holder);
    ASSERT_FALSE(HasFatalFailure());
    const PipeShown pipe = Pipe();
    const WorkingRouteView route1 = LookAtWorkingRoute(1);
    const qsizetype logged = DailyLog().size();

    JoinOver1(n, Silo2);
    ASSERT_FALSE(HasFatalFailure());
    if (holder == Holder::Starting) {
        ASSERT_EQ(Route(1).Status, 3) << "route 1 no longer starts as the join is agreed";
    }
    // Longer than the preparation's bell and the pipe's turn at 1x.
    int turned = 0;
    for (int k = 0; k < 900 && turned == 0; ++k) {
        Tick();
        if (!(Pipe() == pipe))
            turned = k + 1;
    }
    EXPECT_EQ(turned, 0) << "the pipe turned at tick " << turned << "; at silo 2: " << Run(PipeAtSilo2);
    EXPECT_TRUE(PipeAt(PipeAtSilo1));
    EXPECT_EQ(ArrivalLines(PipeAtSilo2, logged), 0) << qPrintable(LogSince(logged));
    if (holder == Holder::Starting) {
        EXPECT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label);
        EXPECT_EQ(FailureLines(1, logged).join(QLatin1Char('\n')).toStdString(), "");
    } else {
        ExpectWorkingRouteUntouched(route1, false);
    }
    ASSERT_FALSE(HasFatalFailure());

    const QString failure = QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА %1! (%2)").arg(n).arg(QString::fromUtf8(c.first));
    EXPECT_EQ(Route(n).PrepareDelay, 0);
    EXPECT_NE(Route(n).Status, 2);
    EXPECT_TRUE(Failure().startsWith(failure)) << qPrintable(Failure());
    EXPECT_EQ(plant->mainWindow.RouteLabel(n).BackColor, VbRgb(255, 128, 128));
    EXPECT_EQ(plant->mainWindow.RouteLabel(n).ToolTipText.toStdString(), "АВАРИЯ ПРИ ПОДГОТОВКА МАРШРУТА!");
    const QString log = LogSince(logged);
    EXPECT_EQ(log.count(failure), 1) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("АВАРИЯ")), 1) << qPrintable(log);

    // Route 1 at rest and let go: the pipe is no other route's, and the
    // joining route's preparation turns it.
    PressWorkplace(n, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !(Route(1).Status == 0 && Route(1).Timer == 0); ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 0) << qPrintable(Route(1).Label);
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype again = DailyLog().size();
    PressWorkplace(n, 1);
    ASSERT_FALSE(HasFatalFailure());
    if (n == 2) {
        Compose(2, Pit, Silo2, QString(), QStringLiteral("2"));
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(2);
    }
    for (int k = 0; k < 900 && Route(n).PrepareDelay > 0; ++k)
        Tick();
    EXPECT_EQ(Route(n).Status, 2) << qPrintable(Route(n).Label) << qPrintable(Failure());
    EXPECT_TRUE(PipeAt(PipeAtSilo2));
    EXPECT_EQ(ArrivalLines(PipeAtSilo2, again), 1) << qPrintable(LogSince(again));
}

// Every holder with both joining routes, at 1x and 10x.
std::vector<HeldCase> HeldCases()
{
    std::vector<HeldCase> cases;
    for (const int holder : { 0, 1, 2 })
        for (const auto& [joining, first] : { std::pair { 2, "Труба 1 позиция 2" }, std::pair { 3, "Клапан 1" } })
            for (const int speed : { 1, 10 })
                cases.push_back(HeldCase { holder, joining, first, speed });
    return cases;
}

std::string HeldCaseName(const ::testing::TestParamInfo<HeldCase>& info)
{
    static const char* const holders[] = { "Starting", "Working", "Failed" };
    const HeldCase& c = info.param;
    return "Route" + std::to_string(c.joining) + "Over" + holders[c.holder] + "Speed" + std::to_string(c.speed);
}

INSTANTIATE_TEST_SUITE_P(Joins, PipeHeldElsewhere, ::testing::ValuesIn(HeldCases()), HeldCaseName);

// Route 1 works; route 2 composed from the pit to silo 1 over it ("ДА")
// wants the pipe where route 1 has it: it is prepared and starts, and works
// beside route 1, which works on untouched; the pipe never moves.
class PipeWhereItStands : public HeldPipeJoin, public ::testing::WithParamInterface<int>
{
};

TEST_P(PipeWhereItStands, AJoinWantingItThereIsPreparedAndStarts)
{
    Route1Holds(GetParam(), Holder::Working);
    ASSERT_FALSE(HasFatalFailure());
    const PipeShown pipe = Pipe();
    const WorkingRouteView route1 = LookAtWorkingRoute(1);

    JoinOver1(2, Silo1);
    ASSERT_FALSE(HasFatalFailure());
    int turned = 0;
    for (int k = 0; k < 600 && Route(2).PrepareDelay > 0; ++k) {
        Tick();
        if (!(Pipe() == pipe) && turned == 0)
            turned = k + 1;
    }
    ASSERT_EQ(Route(2).Status, 2) << qPrintable(Route(2).Label) << qPrintable(Failure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(2).Status != 4; ++k) {
        Tick();
        if (!(Pipe() == pipe) && turned == 0)
            turned = k + 1;
    }
    EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label) << qPrintable(Failure());
    EXPECT_EQ(turned, 0) << "the pipe moved at tick " << turned;
    EXPECT_TRUE(PipeAt(PipeAtSilo1));
    ExpectWorkingRouteUntouched(route1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PipeWhereItStands, ::testing::Values(1, 10), SpeedName);

}  // namespace
}  // namespace granary
