// Конвейер 3, the reversible gallery, run by hand from its menu on the
// demonstration main window. "СТОП" given at once after "---> ^" or
// "<--- V", before the scan has seen the gallery run, stops it: it does not
// come on a few seconds later with the bells silent and for no route. The
// direction commands still run it either way and turn it, "СТОП" on a
// standing gallery commands nothing, and route 3 still starts it as its own.
// A run from the gallery's menu is written as the route's start where a
// route holds the gallery, as the operator's where none does.
#include "model/images.h"
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

class ReversibleByHand : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        test::RouteOperatorSteps::SetUp();
        if (HasFatalFailure())
            return;
        if (GetParam() != 1)
            ChooseSpeed(GetParam());
    }
    // The gallery's lines saying `text` since the daily log held `logged`
    // characters.
    int GalleryLines(qsizetype logged, const char* text) const { return CountLines(Conveyor3, text, logged); }
    const EquipStateRecord& Gallery() const { return station->tables.EquipState[size_t(Conveyor3)]; }
};

TEST_P(ReversibleByHand, StopRightAfterARunCommandStopsTheGallery)
{
    for (const char* run : { "mnuRevRight", "mnuRevLeft" }) {
        SCOPED_TRACE(run);
        const qsizetype logged = DailyLog().size();
        ChooseMenuItem(Conveyor3, run);
        ASSERT_FALSE(HasFatalFailure());
        ChooseMenuItem(Conveyor3, "mnuRevStop");
        ASSERT_FALSE(HasFatalFailure());
        TickFor(100);
        EXPECT_FALSE(Runs(Conveyor3));
        EXPECT_EQ(Gallery().InBits[1], 0);
        EXPECT_EQ(Gallery().InBits[3], 0);
        EXPECT_FALSE(BellsRing());
        EXPECT_EQ(GalleryLines(logged, "включено"), 0) << qPrintable(DailyLog().mid(logged));
        EXPECT_EQ(GalleryLines(logged, "КОМАНДА: ВЫКЛЮЧИТЬ"), 1) << qPrintable(DailyLog().mid(logged));
    }
}

TEST_P(ReversibleByHand, DirectionCommandsRunAndTurnTheGallery)
{
    const qsizetype logged = DailyLog().size();
    // A stop for a gallery that stands and was given nothing commands nothing.
    ChooseMenuItem(Conveyor3, "mnuRevStop");
    ASSERT_FALSE(HasFatalFailure());
    TickFor(10);
    EXPECT_EQ(GalleryLines(logged, "КОМАНДА: ВЫКЛЮЧИТЬ"), 0);

    ChooseMenuItem(Conveyor3, "mnuRevLeft");
    ASSERT_FALSE(HasFatalFailure());
    TickFor(50);
    ASSERT_TRUE(Runs(Conveyor3));
    EXPECT_NE(Gallery().InBits[1], 0);
    EXPECT_EQ(GalleryLines(logged, "включено(ДИСТАНЦИОННО) <-"), 1) << qPrintable(DailyLog().mid(logged));

    ChooseMenuItem(Conveyor3, "mnuRevRight");
    ASSERT_FALSE(HasFatalFailure());
    TickFor(50);
    ASSERT_TRUE(Runs(Conveyor3));
    EXPECT_EQ(Gallery().InBits[1], 0);
    EXPECT_NE(Gallery().InBits[3], 0);
    EXPECT_EQ(GalleryLines(logged, "включено(ДИСТАНЦИОННО) ->"), 1) << qPrintable(DailyLog().mid(logged));

    const qsizetype turned = DailyLog().size();
    ChooseMenuItem(Conveyor3, "mnuRevStop");
    ASSERT_FALSE(HasFatalFailure());
    TickFor(50);
    EXPECT_FALSE(Runs(Conveyor3));
    EXPECT_EQ(GalleryLines(turned, "выключено"), 1) << qPrintable(DailyLog().mid(turned));
    EXPECT_FALSE(BellsRing());
}

TEST_P(ReversibleByHand, RouteThreeStillStartsTheGalleryAsItsOwn)
{
    const qsizetype logged = DailyLog().size();
    ChooseMenuItem(Conveyor3, "mnuRevStop");
    ASSERT_FALSE(HasFatalFailure());
    ReadyFromWorkplace(3);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Runs(Conveyor3));
    EXPECT_EQ(GalleryLines(logged, "включено(МАРШРУТНЫЙ ПУСК)"), 1) << qPrintable(DailyLog().mid(logged));
    EXPECT_EQ(GalleryLines(logged, "КОМАНДА: ВЫКЛЮЧИТЬ"), 0);
    TickFor(50);
    EXPECT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label);
    EXPECT_TRUE(Runs(Conveyor3));
}

INSTANTIATE_TEST_SUITE_P(Speeds, ReversibleByHand, ::testing::Values(1, 10), test::SpeedName);

// "<--- V" or "---> ^" beside a route: route 4 ready (silo 6 to silo 7), or
// route 3 working, the gallery turned against its way, writes the run as the
// route's start; route 3 only composed by its workplace, its preparation's
// warning ringing, holds nothing yet: the run is the operator's, with its
// arrow.
enum class Beside
{
    ReadyRoute4,
    WorkingRoute3,
    ComposedRoute3
};

struct BesideRouteCase
{
    const char* name;
    Beside beside;
    const char* run;
    const char* line;
    int speed;
};

void PrintTo(const BesideRouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class AGalleryRunBesideARoute : public test::RouteOperatorSteps, public ::testing::WithParamInterface<BesideRouteCase>
{
};

TEST_P(AGalleryRunBesideARoute, IsWrittenAsTheRoutesStartWhereTheRouteHoldsIt)
{
    const BesideRouteCase& c = GetParam();
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    switch (c.beside) {
    case Beside::ReadyRoute4:
        ReadyFromWorkplace(4);
        break;
    case Beside::WorkingRoute3:
        WorkFromWorkplace(3, 1);
        ASSERT_TRUE(Runs(Conveyor3));
        break;
    case Beside::ComposedRoute3:
        PressWorkplace(3, 1);
        ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
        ASSERT_EQ(Route(3).Status, 1) << qPrintable(Route(3).Label);
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype logged = DailyLog().size();

    ChooseMenuItem(Conveyor3, c.run);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 100 && CountLines(Conveyor3, "включено", logged) == 0; ++k)
        Tick();
    EXPECT_EQ(CountLines(Conveyor3, "включено", logged), 1) << qPrintable(LogSince(logged));
    EXPECT_EQ(CountLines(Conveyor3, c.line, logged), 1) << qPrintable(LogSince(logged));
}

INSTANTIATE_TEST_SUITE_P(Cases, AGalleryRunBesideARoute,
    ::testing::Values(
        BesideRouteCase { "ReadyRoute4LeftSpeed1", Beside::ReadyRoute4, "mnuRevLeft", "включено(МАРШРУТНЫЙ ПУСК)", 1 },
        BesideRouteCase {
            "ReadyRoute4RightSpeed10", Beside::ReadyRoute4, "mnuRevRight", "включено(МАРШРУТНЫЙ ПУСК)", 10 },
        BesideRouteCase {
            "WorkingRoute3TurnedSpeed1", Beside::WorkingRoute3, "mnuRevRight", "включено(МАРШРУТНЫЙ ПУСК)", 1 },
        BesideRouteCase {
            "WorkingRoute3TurnedSpeed10", Beside::WorkingRoute3, "mnuRevRight", "включено(МАРШРУТНЫЙ ПУСК)", 10 },
        BesideRouteCase {
            "ComposedRoute3Speed1", Beside::ComposedRoute3, "mnuRevLeft", "включено(ДИСТАНЦИОННО) <-", 1 }),
    [](const ::testing::TestParamInfo<BesideRouteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
