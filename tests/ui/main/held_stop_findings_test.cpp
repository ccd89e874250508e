// What a route's aspiration fan going off does to the route, on the
// demonstration main window. A planned stop held by "ПРИОСТ." while it
// switches the transport off still watches the machines it has not reached,
// its fan among them; held in its purge, the fan's failure is the item's
// own. A held stop that fails names only what failed, not what the stop had
// closed or switched off.
#include "commands/demo_inputs.h"
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

struct HeldStopCase
{
    const char* name;
    bool inPurge;  // held once the transport is off, else after Конвейер 3
    int speed;
};

void PrintTo(const HeldStopCase& c, std::ostream* os)
{
    *os << c.name;
}

class AHeldStopsFan : public test::RouteOperatorSteps, public ::testing::WithParamInterface<HeldStopCase>
{
};

// Route 4 works; "СТОП" "ДА"; "ПРИОСТ." once Конвейер 3 is off (Нория 1
// still runs), or once the label reads the purge ("M4:СТОП(АСП.)", every
// machine of the transport off, the fan running). The label reads
// "M4:СТОП ПРИОСТ.". The fan's run feedback then drops. Held in the
// transport stop, the failure line and the daily log read "АВАРИЯ
// АСПИРАЦ.СЕТИ4  Вентилятор АС" within 2 s and the label's tool tip
// "АВАРИЯ В МАРШРУТЕ", as for a working route; held in the purge, the fan's
// own failure is written ("выключено(АВАРИЯ:пускатель)") and the stop stays
// held, with no aspiration failure of the route.
TEST_P(AHeldStopsFan, IsReportedWhenItFails)
{
    const HeldStopCase& c = GetParam();
    WorkFromWorkplace(4, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Runs(Fan) && Runs(Conveyor3));
    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    if (c.inPurge) {
        for (int k = 0; k < 3000 && !Route(4).Label.contains(QStringLiteral("СТОП(АСП")); ++k)
            Tick();
        ASSERT_TRUE(Route(4).Label.contains(QStringLiteral("СТОП(АСП"))) << qPrintable(Route(4).Label);
    } else {
        for (int k = 0; k < 3000 && Runs(Conveyor3); ++k)
            Tick();
        ASSERT_FALSE(Runs(Conveyor3));
    }
    ASSERT_TRUE(Runs(Fan));
    Press("tbr1Stop1");
    RunSeconds(2);
    ASSERT_EQ(Route(4).Label.trimmed().toStdString(), std::string("M4:СТОП ПРИОСТ."));
    ASSERT_TRUE(Runs(Fan));
    const qsizetype logged = DailyLog().size();
    plant->mainWindow.FailureMsg.clear();

    const ChanRecord& feedback = Eq(Fan).Chan[1];
    SetOutputBit(*plant, feedback.Controller, feedback.Card, feedback.Channel, 0, 0);
    const QString failure = QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ4  Вентилятор АС");
    if (c.inPurge) {
        const QString own = QStringLiteral("выключено(АВАРИЯ:пускатель)");
        for (int k = 0; k < 2 * TicksPerSecond && !DailyLog().mid(logged).contains(own); ++k)
            Tick();
        EXPECT_TRUE(DailyLog().mid(logged).contains(own)) << qPrintable(DailyLog().mid(logged));
        EXPECT_FALSE(DailyLog().mid(logged).contains(failure)) << qPrintable(DailyLog().mid(logged));
        EXPECT_EQ(Route(4).Label.trimmed().toStdString(), std::string("M4:СТОП ПРИОСТ."));
        return;
    }
    for (int k = 0; k < 2 * TicksPerSecond && !DailyLog().mid(logged).contains(failure); ++k)
        Tick();
    EXPECT_TRUE(DailyLog().mid(logged).contains(failure)) << qPrintable(DailyLog().mid(logged));
    EXPECT_TRUE(Failure().contains(QStringLiteral("АВАРИЯ АСПИРАЦ.СЕТИ4"))) << qPrintable(Failure());
    EXPECT_EQ(plant->mainWindow.RouteLabel(4).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AHeldStopsFan,
    ::testing::Values(HeldStopCase { "TransportSpeed1", false, 1 }, HeldStopCase { "TransportSpeed10", false, 10 },
        HeldStopCase { "PurgeSpeed1", true, 1 }, HeldStopCase { "PurgeSpeed10", true, 10 }),
    [](const ::testing::TestParamInfo<HeldStopCase>& info) { return std::string(info.param.name); });

// Route 3 or 4 works; "СТОП" "ДА"; once its first machine is off, "ПРИОСТ."
// holds the stop. A machine the stop has not reached is then switched off
// from its menu: the route fails, and its failure names that machine. No
// failure line names what the route's own stop had switched off or closed
// before (its first machine, the gate of its source silo). At 1x and 10x.
struct FailedHeldStopCase
{
    const char* name;
    int route;
    int offFirst;  // switched off by the stop before "ПРИОСТ."
    int handOff;  // "ВЫКЛЮЧИТЬ" while the stop is held
    int speed;
};

void PrintTo(const FailedHeldStopCase& c, std::ostream* os)
{
    *os << c.name;
}

class AHeldStopThatFails : public test::RouteOperatorSteps,
                           public ::testing::WithParamInterface<FailedHeldStopCase>
{
};

TEST_P(AHeldStopThatFails, NamesOnlyWhatFailed)
{
    const FailedHeldStopCase& c = GetParam();
    WorkFromWorkplace(c.route, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Runs(c.offFirst) && Runs(c.handOff));
    const qsizetype logged = DailyLog().size();
    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Runs(c.offFirst); ++k)
        Tick();
    ASSERT_FALSE(Runs(c.offFirst));
    Press("tbr1Stop1");
    RunSeconds(2);
    ASSERT_TRUE(Route(c.route).Label.contains(QStringLiteral("СТОП ПРИОСТ."))) << qPrintable(Route(c.route).Label);
    ASSERT_TRUE(Runs(c.handOff));

    ChooseMenuItem(c.handOff, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    RunSeconds(15);
    const QString named
        = QStringLiteral("АВАРИЯ В МАРШРУТЕ") + QString::number(c.route) + QStringLiteral("  ") + Name(c.handOff);
    EXPECT_TRUE(LogSince(logged).contains(named)) << qPrintable(LogSince(logged));
    QStringList wrong;
    for (const QString& line : FailureLines(c.route, logged))
        if (!line.contains(named))
            wrong << line;
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Cases, AHeldStopThatFails,
    ::testing::Values(FailedHeldStopCase { "Route4Speed1", 4, Conveyor3, Conveyor4, 1 },
        FailedHeldStopCase { "Route4Speed10", 4, Conveyor3, Conveyor4, 10 },
        FailedHeldStopCase { "Route3Speed1", 3, Conveyor3, Conveyor2, 1 },
        FailedHeldStopCase { "Route3Speed10", 3, Conveyor3, Conveyor2, 10 }),
    [](const ::testing::TestParamInfo<FailedHeldStopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
