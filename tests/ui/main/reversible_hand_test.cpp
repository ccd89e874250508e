// Конвейер 3, the reversible gallery, run by hand from its menu on the
// demonstration main window. "СТОП" given at once after "---> ^" or
// "<--- V", before the scan has seen the gallery run, stops it: it does not
// come on a few seconds later with the bells silent and for no route. The
// direction commands still run it either way and turn it, "СТОП" on a
// standing gallery commands nothing, and route 3 still starts it as its own.
#include "model/images.h"
#include "ui/main/route_operator_steps.h"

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

}  // namespace
}  // namespace granary
