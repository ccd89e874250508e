// What a route's preparation leaves when it ends, on the demonstration main
// window. Route 4 (silo 6 to silo 7) works; a second route is composed over
// its machines and its preparation ends: "НЕТ" to the join question at once
// or after a minute, its workplace let go with the question open or after
// "ДА", the immediate stop, "ОТМЕНА" with the question open or after "ДА",
// or the failure on the three-position flap route 4 holds elsewhere. However
// it ends, the preparation's bells are off, the route is neither prepared
// nor asked about again, it is not left joined to route 4, and route 4's
// open immediate-stop question stays open for route 4. Route 4 works on with
// its machines, flaps, label, daily log and route archive. After "ДА" the
// preparation's warning sounds its full time before anything moves.
#include "mimic/line_colours.h"
#include "model/bell_tables.h"
#include "model/images.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "support/demo_description.h"
#include "ui/main/route_operator_steps.h"

#include <QLabel>
#include <QPointer>
#include <map>
#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

// Ticks of the main timer (200 ms of station time each).
constexpr int TicksPerMinute = 300;

class PreparationEnd : public test::RouteOperatorSteps
{
protected:
    // The join question about route n, awaited shown.
    frmSend* AskedAbout(int n)
    {
        frmSend* question = JoinQuestion();
        EXPECT_TRUE(question) << qPrintable(Failure());
        if (question) {
            EXPECT_TRUE(
                question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № %1!").arg(n)))
                << qPrintable(question->Label1()->text());
        }
        return question;
    }
    // The open join question about route n, if the toolbar shows one.
    frmSend* OpenQuestionAbout(int n)
    {
        bar->Refresh();
        frmSend* question = bar->SendWindow();
        if (!question || !question->isVisible()
            || !question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № %1!").arg(n)))
            return nullptr;
        return question;
    }

    // Route 4 from silo 6 to silo 7 works, its workplace let go.
    void Route4Works()
    {
        Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
    }

    // What the operator sees of route 4 and what the station has written,
    // to be found unchanged.
    struct Route4Shown
    {
        WorkingRouteView view;
        qsizetype archived = 0;
    };
    Route4Shown LookAtRoute4()
    {
        return { LookAtWorkingRoute(4), ArchiveLines().size() };
    }
    void ExpectRoute4Untouched(const Route4Shown& s)
    {
        ExpectWorkingRouteUntouched(s.view, false);
        for (const QString& line : ArchiveLines().mid(s.archived))
            EXPECT_FALSE(line.contains(QStringLiteral("МАРШРУТ4")) || line.contains(QStringLiteral("МАРШРУТА4")))
                << qPrintable(line);
    }

    // Route 4 stopped by plan from its workplace and at rest, the workplace
    // let go; then route n's workplace pressed, its route prepared alone and
    // started until it works.
    void StartAloneAfterRoute4Stopped(int n)
    {
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmButton("tbr1Stop");
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 3000 && !(Route(4).Status == 0 && Route(4).Timer == 0); ++k)
            Tick();
        ASSERT_EQ(Route(4).Status, 0) << qPrintable(Route(4).Label);
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(OpenQuestionAbout(n), nullptr) << "route 4 at rest: nothing to join";
        PrepareAndStart(n);
    }
};

// How the preparation ends.
enum class Way {
    No,
    NoAfterAMinute,
    WorkplaceLetGo,
    WorkplaceLetGoAfterYes,
    ImmediateStop,
    CancelWithTheQuestionOpen,
    CancelAfterYes,
    FlapFailure,
};

struct EndCase
{
    const char* name;
    Way way;
    int route;  // route 1 from its workplace (one variant), route 2 with "ВЫБОР"
    int end;  // route 2's end silo, whose box takes "7"
    bool loneStart;  // the route then started alone, with route 4 at rest
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class EveryWayAPreparationEnds : public PreparationEnd, public ::testing::WithParamInterface<EndCase>
{
protected:
    // Route n composed over route 4 and its preparation begun: the workplace
    // of route 1 composes it and begins it; route 2 takes "ВЫБОР", the pit,
    // its end and the end's number, and "ПОДГ.". The question stays open unless
    // `agree`, else "ДА" (each time it is asked).
    void BeginOverRoute4(int n, int end, bool agree)
    {
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        if (n == 2) {
            Press("tbr1Select");
            Pick(Pit);
            Pick(end);
            ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
            ASSERT_TRUE(AskedAbout(2));
            if (agree)
                Answer(bar->SendWindow(), true);
            ASSERT_FALSE(HasFatalFailure());
            TypeSiloNumber(end, QStringLiteral("7"));
            ASSERT_FALSE(HasFatalFailure());
            Press("tbr1Prepare");
        }
        ASSERT_TRUE(AskedAbout(n));
        if (agree) {
            Answer(bar->SendWindow(), true);
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_EQ(Route(n).PrepareDelay, n) << qPrintable(Failure());
    }
};

TEST_P(EveryWayAPreparationEnds, LeavesNoBellPreparationQuestionOrJoinAndRoute4Alone)
{
    const EndCase& c = GetParam();
    const int n = c.route;
    Route4Works();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(BellsRing());
    const Route4Shown route4 = LookAtRoute4();

    const bool agree = c.way == Way::WorkplaceLetGoAfterYes || c.way == Way::ImmediateStop
        || c.way == Way::CancelAfterYes || c.way == Way::FlapFailure;
    BeginOverRoute4(n, c.end, agree);
    ASSERT_FALSE(HasFatalFailure());
    if (!agree) {
        // The question holds the preparation: nothing warns of a move.
        EXPECT_FALSE(BellsRing());
        if (c.way == Way::NoAfterAMinute) {
            for (int k = 0; k < TicksPerMinute; ++k)
                Tick();
            EXPECT_FALSE(BellsRing());
        }
    } else if (c.way == Way::FlapFailure) {
        const QString failed = QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА %1!").arg(n);
        for (int k = 0; k < 900 && !Failure().startsWith(failed); ++k)
            Tick();
        ASSERT_TRUE(Failure().startsWith(failed)) << qPrintable(Failure());
    } else if (n == 1) {
        // The warning before the preparation sounds (route 2 finds every
        // item in place: its preparation has nothing to warn of).
        ASSERT_TRUE(BellsRing());
    }

    // Route 4's immediate stop asked from its workplace, left open; the
    // route's own immediate stop takes that window.
    QPointer<frmStartStop> route4Stop;
    if (c.way != Way::ImmediateStop) {
        PressWorkplace(4, 2);
        ASSERT_FALSE(HasFatalFailure());
        route4Stop = bar->StartStopWindow();
        ASSERT_TRUE(route4Stop);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(route4Stop));
        ASSERT_EQ(route4Stop->Label1()->text(), QStringLiteral("КОМАНДА:НЕМЕДЛЕННЫЙ СТОП МАРШ 4:"));
    }

    switch (c.way) {
    case Way::No:
    case Way::NoAfterAMinute:
        Answer(bar->SendWindow(), false);
        break;
    case Way::WorkplaceLetGo:
    case Way::WorkplaceLetGoAfterYes:
        PressWorkplace(n, 1);
        break;
    case Way::ImmediateStop:
        ImmediateStopAnsweredYes(n);
        break;
    case Way::CancelWithTheQuestionOpen:
    case Way::CancelAfterYes:
        Press("tbr1Unselect");
        break;
    case Way::FlapFailure:
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    if (route4Stop) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(route4Stop && route4Stop->isVisible()) << "route 4's immediate stop was dropped";
    }
    // A question left on the screen about the route answers for a route that
    // no longer waits for it: "ДА" there prepares nothing.
    if (frmSend* left = OpenQuestionAbout(n))
        Answer(left, true);
    ASSERT_FALSE(HasFatalFailure());

    // A minute later: no bell, nothing of the route prepared or moving, no
    // question about it, the route not joined.
    for (int k = 0; k < TicksPerMinute; ++k)
        Tick();
    EXPECT_FALSE(BellsRing());
    EXPECT_EQ(Route(n).PrepareDelay, 0);
    EXPECT_NE(Route(n).Status, 2) << qPrintable(Route(n).Label);
    EXPECT_FALSE(Route(n).Label.contains(QStringLiteral("ГОТОВ"))) << qPrintable(Route(n).Label);
    EXPECT_EQ(Route(n).Joint, 0);
    EXPECT_EQ(OpenQuestionAbout(n), nullptr);
    if (c.way == Way::CancelWithTheQuestionOpen || c.way == Way::CancelAfterYes) {
        EXPECT_EQ(Route(n).Selected, 0);
    }

    // Route 4's question answers for route 4: "НЕТ" leaves it working.
    if (route4Stop) {
        ASSERT_TRUE(route4Stop && route4Stop->isVisible());
        QTest::mouseClick(route4Stop->cmdNo(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    }
    ExpectRoute4Untouched(route4);
    const QStringList archived = ArchiveLines().mid(route4.archived);
    if (c.way == Way::ImmediateStop) {
        ASSERT_EQ(archived.size(), 1) << qPrintable(archived.join(QLatin1Char('\n')));
        EXPECT_TRUE(archived.front().startsWith(QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ)"))) << qPrintable(archived.front());
    } else {
        EXPECT_EQ(archived.join(QLatin1Char('\n')).toStdString(), "");
    }
    const QString log = DailyLog().mid(route4.view.logged);
    EXPECT_EQ(log.count(QStringLiteral("АВАРИЯ")), c.way == Way::FlapFailure ? 1 : 0) << qPrintable(log);

    if (!c.loneStart)
        return;
    if (WorkplaceDown(n)) {
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
    }
    StartAloneAfterRoute4Stopped(n);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(n).Joint, 0);
    EXPECT_EQ(LineColour(Eq(Pit).Lines[0]), LineModeColor(7)) << "drawn as a route of its own";
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryWayAPreparationEnds,
    ::testing::Values(EndCase { "No", Way::No, 1, 0, true },
        EndCase { "NoAfterAMinute", Way::NoAfterAMinute, 1, 0, false },
        EndCase { "WorkplaceLetGo", Way::WorkplaceLetGo, 1, 0, false },
        EndCase { "WorkplaceLetGoAfterYes", Way::WorkplaceLetGoAfterYes, 1, 0, false },
        EndCase { "ImmediateStop", Way::ImmediateStop, 1, 0, false },
        EndCase { "CancelWithTheQuestionOpen", Way::CancelWithTheQuestionOpen, 2, Silo7, false },
        EndCase { "CancelAfterYes", Way::CancelAfterYes, 2, Silo7, false },
        EndCase { "FlapFailure", Way::FlapFailure, 1, 0, true }),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The join question about route 1 open for a minute of station time, then
// "ДА": the preparation's warning begins only with the answer and sounds its
// full time (6 s of countdown, faster by the demonstration speed) before the
// first item is commanded ("M1:ПОДГ."); without a bell nothing rings and the
// preparation goes on at once.
struct WarningCase
{
    int speed;
    bool bell;
};

void PrintTo(const WarningCase& c, std::ostream* os)
{
    *os << c.speed << "x, " << (c.bell ? "with" : "without") << " the start bell";
}

class WarningAfterYes : public PreparationEnd, public ::testing::WithParamInterface<WarningCase>
{
protected:
    QString Description() const override
    {
        return GetParam().bell ? QString()
                               : test::DemoDescription() + QStringLiteral("\ncontrol \"[НАЛИЧИЕ_ЗВОНКА]\" \"0\"\n");
    }
};

TEST_P(WarningAfterYes, SoundsItsFullTimeBeforeTheFirstMove)
{
    const WarningCase& c = GetParam();
    ASSERT_EQ(station->settings.BellPresent, c.bell);
    Route4Works();
    ASSERT_FALSE(HasFatalFailure());
    if (c.speed != 1)
        ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const Route4Shown route4 = LookAtRoute4();

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = AskedAbout(1);
    ASSERT_TRUE(question);
    bool rang = false;
    for (int k = 0; k < TicksPerMinute; ++k) {
        Tick();
        rang = rang || BellsRing();
    }
    EXPECT_FALSE(rang) << "the warning sounded while the question was open";
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());

    // The first items are commanded as the label turns to "М1:ПОДГ.".
    const auto moving = [this] { return Route(1).Label.trimmed().endsWith(QStringLiteral(":ПОДГ.")); };
    int ticks = 0;
    bool rangBeforeTheMove = true;
    for (; ticks < 600 && !moving(); ++ticks) {
        rangBeforeTheMove = rangBeforeTheMove && BellsRing() == c.bell;
        Tick();
    }
    ASSERT_TRUE(moving()) << qPrintable(Route(1).Label) << qPrintable(Failure());
    EXPECT_TRUE(rangBeforeTheMove);
    const int warningTicks = c.bell ? 6000 / (200 * c.speed) : 0;
    EXPECT_GE(ticks, warningTicks);
    EXPECT_LE(ticks, warningTicks + 2);

    // The preparation ends on the flap route 4 holds: the bells are off.
    const QString failed = QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА 1!");
    for (int k = 0; k < 900 && !Failure().startsWith(failed); ++k)
        Tick();
    ASSERT_TRUE(Failure().startsWith(failed)) << qPrintable(Failure());
    for (int k = 0; k < TicksPerMinute; ++k)
        Tick();
    EXPECT_FALSE(BellsRing());
    ExpectRoute4Untouched(route4);
}

INSTANTIATE_TEST_SUITE_P(SpeedAndBell, WarningAfterYes,
    ::testing::Values(
        WarningCase { 1, true }, WarningCase { 10, true }, WarningCase { 1, false }, WarningCase { 10, false }),
    [](const ::testing::TestParamInfo<WarningCase>& info) {
        return "Speed" + std::to_string(info.param.speed) + (info.param.bell ? "WithBell" : "WithoutBell");
    });

}  // namespace
}  // namespace granary
