// A flap a failed route shows red keeps that red once a composition over it
// ends, also when a later failure of the same route has taken the route's
// failure record elsewhere. Route 1 works; the operator turns Клапан 2 from
// its menu ("---> v") and route 1 fails there, the flap drawn red; he lets
// workplace 1 go and switches Вентилятор АС off, and route 1's failure now
// names the fan. Route 2 composed from the intake pit to silo 8 covers
// Клапан 2 with its selection; the join refused ("НЕТ"), Клапан 2 shows
// route 1's failure again, never the selection's dark green with no route
// composed, and route 1's other flap keeps its working frame. At 1x and 10x.
#include "mimic/element_display.h"
#include "ui/main/route_operator_steps.h"
#include "util/vb_color.h"

#include <map>

namespace granary {
namespace {

using namespace test::demo;

const qint32 FailedRed = VbRgb(255, 0, 0);
const qint32 Selected = VbRgb(3, 150, 18);

class FailedFlapFrame : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    qint32 Frame(int flap) const { return plant->mimic.Element(flap)->BackColor; }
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

INSTANTIATE_TEST_SUITE_P(Speeds, FailedFlapFrame, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
