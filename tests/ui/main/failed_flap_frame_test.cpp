// A flap a failed route shows red, covered by another route's composition,
// shows what the failed route shows of it once that composition ends, never
// the selection's dark green with no route composed. Route 1 works; the
// operator turns a flap of it from its menu and route 1 fails there, the flap
// drawn red; route 2, composed from the intake pit over route 1, covers the
// flap with its selection, and is then let go:
//  - route 1's failure has since moved to the fan (workplace 1 let go,
//    Вентилятор АС switched off): the flap shows route 1's failure again;
//  - route 1's start given again ("ПУСК" "ДА") still names the flap as its
//    failure: the flap shows that failure, the start going on;
//  - the flap turned back and the machines the failure stopped switched on
//    again, route 1 is back at work: the flap shows route 1 working.
// Route 1's other flaps keep their frames throughout. At 1x and 10x.
#include "mimic/element_display.h"
#include "ui/main/route_operator_steps.h"
#include "util/vb_color.h"

#include <map>
#include <set>

namespace granary {
namespace {

using namespace test::demo;

const qint32 FailedRed = VbRgb(255, 0, 0);
const qint32 Selected = VbRgb(3, 150, 18);
const qint32 Working = VbGreen;

class FailedFlapFrame : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    qint32 Frame(int flap) const { return plant->mimic.Element(flap)->BackColor; }
    // The frames of route 1's flaps other than `flap`.
    std::map<int, qint32> OtherFrames(int flap)
    {
        std::map<int, qint32> others;
        for (const int f : { Flap1, Flap2, Flap3 })
            if (f != flap && RouteItems(1).count(f))
                others[f] = Frame(f);
        return others;
    }
    // Route 1 works; `flap` turned from its menu (item `member`), ticked
    // until route 1 has failed there, the flap drawn red.
    void FailRoute1AtFlap(int flap, int member)
    {
        WorkFromWorkplace(1, GetParam());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(RouteItems(1).count(flap));
        ChooseMenuItem(flap, "mnuFlap1", member);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && Frame(flap) != FailedRed; ++k)
            Tick();
        ASSERT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);
        ASSERT_EQ(Route(1).AccidEquip, flap);
        ASSERT_EQ(Frame(flap), FailedRed);
    }
    // Workplace 1 let go, workplace 2, ВЫБОР, the intake pit and silo `end`
    // picked: route 2 covers `flap` with its selection; the join to route 1
    // agreed to when `join` says so, else left open.
    void ComposeRoute2Over(int flap, int end, bool join)
    {
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Select");
        ASSERT_FALSE(HasFatalFailure());
        Pick(Pit);
        ASSERT_FALSE(HasFatalFailure());
        Pick(end);
        ASSERT_FALSE(HasFatalFailure());
        if (join) {
            if (frmSend* question = JoinQuestion())
                Answer(question, true);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
        }
        EXPECT_EQ(Frame(flap), Selected);
    }
    // The flap never drawn in the selection's colour for 60 s of station
    // time.
    void ExpectNeverSelected(int flap)
    {
        for (int k = 0; k < 300; ++k) {
            ASSERT_NE(Frame(flap), Selected) << "tick " << k;
            Tick();
        }
    }
};

TEST_P(FailedFlapFrame, ShowsTheFailureAfterASecondFailureOnceACompositionOverItEnds)
{
    WorkFromWorkplace(1, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RouteItems(1).count(Flap2));
    std::map<int, qint32> others;
    for (const int flap : { Flap1, Flap3 })
        if (RouteItems(1).count(flap))
            others[flap] = Frame(flap);

    ChooseMenuItem(Flap2, "mnuFlap1", 2);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Frame(Flap2) != FailedRed; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);
    ASSERT_EQ(Frame(Flap2), FailedRed);
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Fan, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(1).AccidEquip != Fan; ++k)
        Tick();
    ASSERT_EQ(Route(1).AccidEquip, Fan);
    ASSERT_EQ(Frame(Flap2), FailedRed);

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    ASSERT_FALSE(HasFatalFailure());
    Pick(Pit);
    ASSERT_FALSE(HasFatalFailure());
    TypeSiloNumber(Silo8, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Frame(Flap2), Selected);
    Answer(JoinQuestion(), false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Selected, 0);
    for (int k = 0; k < 300; ++k) {
        ASSERT_EQ(Frame(Flap2), FailedRed) << "tick " << k;
        Tick();
    }
    EXPECT_EQ(Route(1).Status, 5) << qPrintable(Route(1).Label);
    for (const auto& [flap, frame] : others)
        EXPECT_EQ(Frame(flap), frame) << Name(flap).toStdString();
}

TEST_P(FailedFlapFrame, ShowsTheFailureAStartGivenAgainNamesOnceACompositionOverItEnds)
{
    FailRoute1AtFlap(Flap2, 2);
    ASSERT_FALSE(HasFatalFailure());
    const std::map<int, qint32> others = OtherFrames(Flap2);
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(1).Status, 3) << qPrintable(Route(1).Label);
    ASSERT_EQ(Route(1).AccidEquip, Flap2);

    ComposeRoute2Over(Flap2, Silo8, false);
    ASSERT_FALSE(HasFatalFailure());
    Answer(JoinQuestion(), false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Selected, 0);
    EXPECT_EQ(Frame(Flap2), FailedRed);
    // The start given again goes on.
    EXPECT_EQ(Route(1).Status, 3) << qPrintable(Route(1).Label);
    ExpectNeverSelected(Flap2);
    for (const auto& [flap, frame] : others)
        EXPECT_EQ(Frame(flap), frame) << Name(flap).toStdString();
}

TEST_P(FailedFlapFrame, ShowsItsRouteWorkingOnceTheRouteIsBackAtWorkAndACompositionOverItEnds)
{
    FailRoute1AtFlap(Flap1, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::map<int, qint32> others = OtherFrames(Flap1);
    // The failure stops the machines ahead of the flap.
    TickUntilStopped({ Conveyor1, Elevator1 });
    ASSERT_FALSE(AnyRuns({ Conveyor1, Elevator1 }));

    ComposeRoute2Over(Flap1, Silo7, true);
    ASSERT_FALSE(HasFatalFailure());
    // The flap turned back where route 1 holds it, the machines its failure
    // stopped switched on again against the flow: route 1 works again.
    ChooseMenuItem(Flap1, "mnuFlap1", 2);
    ASSERT_FALSE(HasFatalFailure());
    for (const int i : { Elevator1, Conveyor1 }) {
        SwitchOnByHand(i);
        ASSERT_FALSE(HasFatalFailure());
    }
    for (int k = 0; k < 3000 && Route(1).Status != 4; ++k)
        Tick();
    ASSERT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label) << qPrintable(Failure());
    ASSERT_EQ(Route(2).Selected, 1);
    const std::set<int> running = RunningMachines(1);

    Press("tbr1Unselect");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Selected, 0);
    EXPECT_EQ(Frame(Flap1), Working);
    ExpectNeverSelected(Flap1);
    EXPECT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label);
    EXPECT_EQ(RunningMachines(1), running);
    for (const auto& [flap, frame] : others)
        EXPECT_EQ(Frame(flap), frame) << Name(flap).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Speeds, FailedFlapFrame, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
