// What the route archive and the mimic say of a route's stop, on the
// demonstration main window, by the operator's clicks. A question answered
// "НЕТ" changes no record, and a silo number typed while no route is being
// composed reaches none: the stop's record names the run whose machines it
// stopped, in the words of a start record, a silo with no number typed by its
// element. A line or item is drawn as the route that holds it now shows it:
// green only while a working route holds it, a composed or prepared route's
// own colour where only that route shows it, grey otherwise.
#include "mimic/display_record.h"
#include "mimic/line_colours.h"
#include "mimic/route_links.h"
#include "model/main_window_display.h"
#include "routes/sequencing/route_step.h"
#include "ui/main/route_operator_steps.h"
#include "util/vb_color.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

// Ticks of the main timer (200 ms of station time each).
constexpr int TicksPerMinute = 300;

class StopRecordAndDrawing : public test::RouteOperatorSteps
{
protected:
    static qint32 Colour(qint16 mode) { return LineModeColor(mode); }
    // The lines of the mimic painted in `colour`.
    std::set<int> LinesIn(qint32 colour) const
    {
        std::set<int> lines;
        for (int line = 1; line <= station->tables.MimicLineCount; ++line)
            if (LineColour(line) == colour)
                lines.insert(line);
        return lines;
    }
    // The route archive's records since it held `archived`.
    QStringList NewRecords(qsizetype archived) const { return ArchiveLines().mid(archived); }
    // The route text of a record ("<head>:/<time>//<route>/<crop>/<operator>").
    static std::string RouteText(const QString& record)
    {
        const QStringList fields = record.split(QLatin1Char('/'));
        return (fields.size() == 6 ? fields[3] : QStringLiteral("<") + record + QStringLiteral(">")).toStdString();
    }
    // The one record since `archived` that begins with `head`.
    QString RecordOf(qsizetype archived, const QString& head) const
    {
        QStringList found;
        for (const QString& record : NewRecords(archived))
            if (record.startsWith(head))
                found << record;
        EXPECT_EQ(found.size(), 1) << qPrintable(NewRecords(archived).join(QLatin1Char('\n')));
        return found.value(0);
    }
    // The join question about route n, awaited and answered.
    void AnswerJoin(int n, bool yes)
    {
        frmSend* question = JoinQuestion();
        ASSERT_NE(question, nullptr) << qPrintable(Failure());
        ASSERT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № %1!").arg(n)))
            << qPrintable(question->Label1()->text());
        Answer(question, yes);
    }
    // The stop button of workplace n, the immediate stop answered "НЕТ".
    void ImmediateStopAnsweredNo(int n)
    {
        QToolButton* stop = window->WorkplaceToolbar()->Button(3 * n - 1);
        ASSERT_NE(stop, nullptr);
        ASSERT_TRUE(stop->isVisible() && stop->isEnabled()) << n;
        QTest::mouseClick(stop, Qt::LeftButton);
        frmStartStop* confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        QTest::mouseClick(confirm->cmdNo(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    }
};

// --- The stop's record ---

// Route 2 worked from the pit to silo 7 and was rebuilt ("ПЕРЕСТР." "ДА");
// composed anew to silo 8 with "9" typed in its box, the composition given up
// ("ОТМЕНА"): the machines its rebuild let go run on for silo 7 until the
// immediate stop. Whether or not the stop, or the start of the route
// prepared to silo 9, was first asked and answered "НЕТ", the stop's record
// names silo 7.
enum class Asked
{
    Nothing,
    StopAnsweredNo,
    StartAnsweredNo,
};

void PrintTo(Asked asked, std::ostream* os)
{
    *os << (asked == Asked::Nothing ? "nothing" : asked == Asked::StopAnsweredNo ? "the stop, НЕТ" : "the start, НЕТ");
}

class StopAfterARebuild : public StopRecordAndDrawing, public ::testing::WithParamInterface<Asked>
{
};

TEST_P(StopAfterARebuild, NamesTheRunWhoseMachinesItStops)
{
    const Asked asked = GetParam();
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype started = ArchiveLines().size() - 2;
    const std::string runText = RouteText(RecordOf(started, QStringLiteral("ЗАПУЩЕН МАРШРУТ2:")));
    ASSERT_EQ(runText, std::string("Завальная яма-->нория2-->Силос 7"));
    const std::set<int> machines = RunningMachines(2);
    ASSERT_TRUE(machines.count(Elevator2));

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    Select(2, Pit, Silo8);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    TypeSiloNumber(Silo8, QStringLiteral("9"));
    ASSERT_FALSE(HasFatalFailure());
    if (asked == Asked::StopAnsweredNo) {
        ImmediateStopAnsweredNo(2);
        ASSERT_FALSE(HasFatalFailure());
    }
    if (asked == Asked::StartAnsweredNo) {
        PrepareUntilReady(2);
        ASSERT_FALSE(HasFatalFailure());
        QTest::mouseClick(bar->Button(QStringLiteral("tbr1Start")), Qt::LeftButton);
        frmStartStop* confirm = bar->StartStopWindow();
        ASSERT_NE(confirm, nullptr) << qPrintable(Failure());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        QTest::mouseClick(confirm->cmdNo(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
    }
    Press("tbr1Unselect");
    ASSERT_EQ(Route(2).Selected, 0);
    ASSERT_TRUE(Runs(Elevator2));
    const qsizetype archived = ArchiveLines().size();
    ImmediateStopAnsweredYes(2);
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines);

    const QString record = RecordOf(archived, QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):"));
    EXPECT_EQ(RouteText(record), runText) << qPrintable(record);
    EXPECT_FALSE(Runs(Elevator2));
}

INSTANTIATE_TEST_SUITE_P(Questions, StopAfterARebuild,
    ::testing::Values(Asked::Nothing, Asked::StopAnsweredNo, Asked::StartAnsweredNo),
    [](const ::testing::TestParamInfo<Asked>& info) {
        switch (info.param) {
        case Asked::StopAnsweredNo:
            return std::string("StopAnsweredNo");
        case Asked::StartAnsweredNo:
            return std::string("StartAnsweredNo");
        default:
            return std::string("NotAsked");
        }
    });

// A working route's immediate stop answered "ДА" names its run, also when a
// number was typed in a silo box of its route while it worked.
TEST_F(StopRecordAndDrawing, TheImmediateStopOfAWorkingRouteNamesItsRun)
{
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(2);
    TypeSiloNumber(Silo7, QStringLiteral("5"));
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype archived = ArchiveLines().size();
    ImmediateStopAnsweredYes(2);
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines);
    const QString record = RecordOf(archived, QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):"));
    EXPECT_EQ(RouteText(record), std::string("Завальная яма-->нория2-->Силос 7")) << qPrintable(record);
}

// Route 4 (silo 6 to silo 7) works and is rebuilt ("ПЕРЕСТР." "ДА"); "ВЫБОР"
// and "6" typed in the boxes of silo 6 and silo 7 compose it anew, silo 6 to
// silo 6, while the machines its rebuild let go run on; in some cases it is
// prepared over them too. The immediate stop names the run whose machines it
// stops; stopped at once again, once they are off or while they still run
// down, the route has no run left, and the record names the points its stop
// window showed. Must stay: a route stopped at once twice with its
// composition unchanged names its run both times. At 1x and 10x.
struct StoppedTwiceCase
{
    const char* name;
    int speed;
    bool recomposed;
    bool prepared;  // and the second stop given before the machines are off
};

void PrintTo(const StoppedTwiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImmediateStopTwice : public StopRecordAndDrawing, public ::testing::WithParamInterface<StoppedTwiceCase>
{
protected:
    // The stop button of workplace 4 answered "ДА"; the route its window showed.
    QString StopShowing()
    {
        QTest::mouseClick(window->WorkplaceToolbar()->Button(3 * 4 - 1), Qt::LeftButton);
        frmStartStop* confirm = bar->StartStopWindow();
        EXPECT_NE(confirm, nullptr);
        if (!confirm)
            return QString();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(confirm));
        const QString shown = confirm->lblTxtRoute()->text().simplified();
        QTest::mouseClick(confirm->cndYes(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
        return shown;
    }
};

TEST_P(ImmediateStopTwice, TheSecondStopNamesWhatItsWindowShowed)
{
    const StoppedTwiceCase c = GetParam();
    WorkFromWorkplace(4, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(4);
    ASSERT_FALSE(machines.empty());
    if (c.recomposed) {
        RebuildAnsweredYes();
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Select");
        TypeSiloNumber(Silo6, QStringLiteral("6"));
        ASSERT_FALSE(HasFatalFailure());
        TypeSiloNumber(Silo7, QStringLiteral("6"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(4).Selected, 1) << qPrintable(Failure());
        ASSERT_TRUE(Runs(*machines.begin()));
        if (c.prepared) {
            PrepareUntilReady(4);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    const qsizetype archived = ArchiveLines().size();
    // A scan reads the machines off at the tick after their stop command, and
    // the station's own timer ticks while a window is awaited: it is held for
    // the two stops that must both come before that tick.
    if (c.prepared)
        station->runtime.engine.StopTimers();
    StopShowing();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(RouteText(RecordOf(archived, QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):"))),
        std::string("Силос 6-->нория4-->Силос 7"));
    if (c.prepared) {
        ASSERT_TRUE(std::any_of(machines.begin(), machines.end(), [this](int m) { return Runs(m); }))
            << "the machines ran down before a tick";
    } else {
        TickUntilStopped(machines);
        ASSERT_FALSE(HasFatalFailure());
    }

    const qsizetype again = ArchiveLines().size();
    const QString shown = StopShowing();
    if (c.prepared)
        station->runtime.engine.Start();
    ASSERT_FALSE(HasFatalFailure());
    // The workplace composes its route with no silo number typed: its
    // window shows the silos without one, its records name their elements.
    EXPECT_EQ(shown.toStdString(), c.recomposed ? "Силос 6 ---->Силос 6" : "Силос ---->Силос");
    EXPECT_EQ(RouteText(RecordOf(again, QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):"))),
        c.recomposed ? std::string("Силос 6-->нория4-->Силос 6") : std::string("Силос 6-->нория4-->Силос 7"));
    TickUntilStopped(machines);
    EXPECT_EQ(RunningMachines(4), std::set<int>());
}

INSTANTIATE_TEST_SUITE_P(Cases, ImmediateStopTwice,
    ::testing::Values(StoppedTwiceCase { "RecomposedAfterARebuild_x1", 1, true, false },
        StoppedTwiceCase { "RecomposedAfterARebuild_x10", 10, true, false },
        StoppedTwiceCase { "RecomposedAndPrepared_x1", 1, true, true },
        StoppedTwiceCase { "RecomposedAndPrepared_x10", 10, true, true },
        StoppedTwiceCase { "Unchanged_x1", 1, false, false }, StoppedTwiceCase { "Unchanged_x10", 10, false, false }),
    [](const ::testing::TestParamInfo<StoppedTwiceCase>& info) { return std::string(info.param.name); });

// Workplace 4 composes and prepares route 4 (silo 6 to silo 7) with no silo
// number typed; before, with the route on the toolbar at rest (stopped at
// once while composed), a number may have been typed in silo 7's box. The immediate stop of the
// route being prepared names both silos by their elements, as its start
// would, and takes no number typed while nothing was composed.
struct UntypedCase
{
    const char* name;
    const char* typedAtRest;
};

void PrintTo(const UntypedCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopOfAnUntypedRoute : public StopRecordAndDrawing, public ::testing::WithParamInterface<UntypedCase>
{
};

TEST_P(StopOfAnUntypedRoute, NamesItsSilosByTheirElements)
{
    const QString typed = QString::fromLatin1(GetParam().typedAtRest);
    if (!typed.isEmpty()) {
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        ImmediateStopAnsweredYes(4);
        ASSERT_FALSE(HasFatalFailure());
        TickFor(TicksPerMinute / 6);
        ASSERT_TRUE(WorkplaceDown(4));
        ASSERT_EQ(Route(4).Label.trimmed(), QStringLiteral("M4:СТОП"));
        TypeSiloNumber(Silo7, typed);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(WorkplaceDown(4));
    }
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(4).Selected, 1) << qPrintable(Failure());
    ASSERT_GT(Route(4).Status, 0);
    ASSERT_LT(Route(4).Status, 3);
    const qsizetype archived = ArchiveLines().size();
    ImmediateStopAnsweredYes(4);
    ASSERT_FALSE(HasFatalFailure());
    TickFor(TicksPerMinute / 6);
    const QString record = RecordOf(archived, QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):"));
    EXPECT_EQ(RouteText(record), std::string("Силос 6-->нория4-->Силос 7")) << qPrintable(record);
}

INSTANTIATE_TEST_SUITE_P(Numbers, StopOfAnUntypedRoute,
    ::testing::Values(UntypedCase { "NoneTyped", "" }, UntypedCase { "TypedWhileAtRest", "9" }),
    [](const ::testing::TestParamInfo<UntypedCase>& info) { return std::string(info.param.name); });

// --- The drawing ---

// Route 4 (silo 6 to silo 7) works; its immediate stop ("ДА" on its
// workplace's stop button) with route 2 (the pit to silo 7) composed over
// it and its join agreed to, or alone. Once every machine of route 4 is off
// no line is green: those route 2 shows are white, as route 2 composed alone
// showed them, the others grey; the flap both pass shows route 2's selection.
class ImmediateStopLines : public StopRecordAndDrawing, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ImmediateStopLines, NoLineStaysWorkingGreen)
{
    const bool composedOver = GetParam();
    // Route 2 composed alone: its own colour.
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Select(2, Pit, Silo7);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    const std::set<int> white2 = LinesIn(Colour(5));
    ASSERT_FALSE(white2.empty());
    Press("tbr1Unselect");
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(LinesIn(Colour(5)).empty());

    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> green4 = LinesIn(Colour(7));
    ASSERT_GT(green4.size(), 10u);
    const std::set<int> machines = RunningMachines(4);
    if (composedOver) {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Select(2, Pit, Silo7);
        AnswerJoin(2, true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(2).Selected, 1);
    }
    ImmediateStopAnsweredYes(4);
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines);
    ASSERT_FALSE(AnyRuns(machines));

    EXPECT_EQ(LinesIn(Colour(7)), std::set<int>());
    for (const int line : green4) {
        const qint32 expected = composedOver && white2.count(line) ? Colour(5) : Colour(LineModeFree);
        EXPECT_EQ(LineColour(line), expected) << "line " << line;
    }
    // Клапан 1, which both routes pass: route 2's selection, or free.
    EXPECT_EQ(plant->mimic.Element(Flap1)->BackColor, composedOver ? VbRgb(3, 150, 18) : VbRgb(153, 204, 153));
}

INSTANTIATE_TEST_SUITE_P(Others, ImmediateStopLines, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Route2ComposedOver" : "Alone"); });

// Route 2 (the pit to silo 7) works and is stopped by plan ("СТОП" "ДА"),
// its workplace let go while it stops: "ОСТ.", its composition kept and
// drawn free. Route 3 (silo 6 through the separator, past Нория 1 and
// Клапан 1 as route 2) is composed on workplace 3, prepared and started
// until it works; workplace 3 let go, workplace 2 pressed and, in one case,
// "ВЫБОР" begins a composition of route 2 anew with nothing picked yet.
// Route 3 works on green beside it. Its immediate stop ("ДА" on its
// workplace's stop button) leaves no line green and Клапан 1 free, route 2
// taken up anew or not; the composition of route 2 then shows its own white
// on Нория 1's line. At 1x and 10x.
struct ComposedAnewCase
{
    const char* name;
    bool selectAgain;
    int speed;
};

void PrintTo(const ComposedAnewCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopBesideARouteComposedAnew : public StopRecordAndDrawing, public ::testing::WithParamInterface<ComposedAnewCase>
{
};

TEST_P(StopBesideARouteComposedAnew, LeavesNoLineWorkingGreen)
{
    const ComposedAnewCase c = GetParam();
    constexpr int ElevatorLine = 2;  // Нория 1's, on the way of both routes
    const qsizetype archived = ArchiveLines().size();
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(2);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines2 = RunningMachines(2);
    ASSERT_TRUE(StopAnsweredIfAsked());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    const auto stopped = [&] {
        for (const QString& record : NewRecords(archived))
            if (record.startsWith(QStringLiteral("ОСТАНОВЛЕН М2:")))
                return true;
        return false;
    };
    for (int k = 0; k < 6000 && !stopped(); ++k)
        Tick();
    ASSERT_TRUE(stopped()) << qPrintable(NewRecords(archived).join(QLatin1Char('\n')));
    TickUntilStopped(machines2);
    ASSERT_EQ(Route(2).Status, 0) << qPrintable(Route(2).Label);
    ASSERT_EQ(Route(2).Selected, 1);
    EXPECT_EQ(LinesIn(Colour(7)), std::set<int>());

    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(3);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(LinesIn(Colour(7)).count(ElevatorLine));
    ASSERT_EQ(plant->mimic.Element(Flap1)->BackColor, VbRgb(0, 255, 0));
    const std::set<int> machines3 = RunningMachines(3);
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    if (c.selectAgain) {
        Press("tbr1Select");
        ASSERT_EQ(Route(2).Status, 1) << qPrintable(Route(2).Label);
    }
    // Route 3 works on beside route 2: its lines stay green.
    TickFor(20);
    EXPECT_EQ(Route(3).Status, 4) << qPrintable(Route(3).Label);
    EXPECT_TRUE(LinesIn(Colour(7)).count(ElevatorLine));

    ImmediateStopAnsweredYes(3);
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines3);
    ASSERT_FALSE(AnyRuns(machines3));
    EXPECT_EQ(LinesIn(Colour(7)), std::set<int>());
    EXPECT_EQ(LineColour(ElevatorLine), Colour(LineModeFree));
    EXPECT_EQ(plant->mimic.Element(Flap1)->BackColor, VbRgb(153, 204, 153));

    if (c.selectAgain) {
        Pick(Pit);
        Pick(Silo7);
        ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
        EXPECT_EQ(LineColour(ElevatorLine), Colour(5));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StopBesideARouteComposedAnew,
    ::testing::Values(ComposedAnewCase { "SelectedAgainx1", true, 1 },
        ComposedAnewCase { "SelectedAgainx10", true, 10 }, ComposedAnewCase { "LeftStoppedx1", false, 1 },
        ComposedAnewCase { "LeftStoppedx10", false, 10 }),
    [](const ::testing::TestParamInfo<ComposedAnewCase>& info) { return std::string(info.param.name); });

// Route 4 works, its workplace let go; workplace 1 composes route 1 over it
// (through Клапан 1) and asks whether to join. Klapan 1 keeps the working
// route's frame while the question is open and after each ending of route
// 1's composition, a minute on.
enum class Ending
{
    No,
    YesThenLetGo,
};

struct FlapCase
{
    const char* name;
    Ending ending;
};

void PrintTo(const FlapCase& c, std::ostream* os)
{
    *os << c.name;
}

class FlapOfAWorkingRoute : public StopRecordAndDrawing, public ::testing::WithParamInterface<FlapCase>
{
};

TEST_P(FlapOfAWorkingRoute, KeepsItsWorkingFrameUnderAComposition)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    TickFor(50);
    const qint32 working = plant->mimic.Element(Flap1)->BackColor;
    ASSERT_EQ(working, VbRgb(0, 255, 0));
    const std::set<int> green4 = LinesIn(Colour(7));

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = JoinQuestion();
    ASSERT_NE(question, nullptr) << qPrintable(Failure());
    EXPECT_EQ(plant->mimic.Element(Flap1)->BackColor, working);
    switch (GetParam().ending) {
    case Ending::No:
        Answer(question, false);
        break;
    case Ending::YesThenLetGo:
        Answer(question, true);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(plant->mimic.Element(Flap1)->BackColor, working);
        PressWorkplace(1, 1);
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    TickFor(TicksPerMinute);
    EXPECT_EQ(Route(1).Selected, 0);
    EXPECT_EQ(plant->mimic.Element(Flap1)->BackColor, working);
    EXPECT_EQ(LinesIn(Colour(7)), green4);
    EXPECT_EQ(Route(4).Status, 4);
}

INSTANTIATE_TEST_SUITE_P(Endings, FlapOfAWorkingRoute,
    ::testing::Values(FlapCase { "No", Ending::No }, FlapCase { "YesThenLetGo", Ending::YesThenLetGo }),
    [](const ::testing::TestParamInfo<FlapCase>& info) { return std::string(info.param.name); });

// Route 4 (silo 6 to silo 7) starts, its workplace let go; workplace 2
// composes route 2 (the pit to silo 7) over it and its join is refused
// ("НЕТ"). The machines both share that route 4 has not started yet were
// drawn in route 2's selection; once route 2 is given up no item keeps the
// selection's dark green: each shows route 4's preparation picture until its
// start, and none is selected while route 4 goes on to work.
TEST_F(StopRecordAndDrawing, ARefusedJoinLeavesNoMachineDrawnSelected)
{
    const qint32 selection = VbRgb(3, 150, 18);
    const auto drawnSelected = [&] {
        std::set<int> items;
        for (int i = 1; i <= station->tables.EquipCount; ++i) {
            const ElementDisplayRecord* e = plant->mimic.Element(i);
            if (e && (e->BackColor == selection || e->ShapeColor[0] == selection || e->ShapeColor[1] == selection))
                items.insert(i);
        }
        return items;
    };
    BeginStart(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label);
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(Runs(Elevator1));

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Select(2, Pit, Silo7);
    AnswerJoin(2, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Selected, 0);
    ASSERT_EQ(Route(4).Status, 3) << qPrintable(Route(4).Label);
    ASSERT_FALSE(Runs(Elevator1));
    EXPECT_EQ(drawnSelected(), std::set<int>());
    EXPECT_EQ(plant->mimic.Element(Elevator1)->StatePicture.toStdString(), std::string("подгот.bmp"));

    for (int k = 0; k < 3000 && Route(4).Status != 4; ++k) {
        Tick();
        ASSERT_EQ(drawnSelected(), std::set<int>()) << "tick " << k;
    }
    ASSERT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label);
    EXPECT_TRUE(Runs(Elevator1));
}

// Workplace 3 composes and prepares route 3 (silo 6 through the separator to
// a silo); "ПУСК" "ДА"; once it works, "СТОП" "ДА", workplace 3 let go and
// workplace 4 pressed, composing route 4 over the machines still stopping.
// Once "ОСТАНОВЛЕН М3" is written no line is green, nothing working; the
// stop's record names the run its start record named. At 1x and 10x.
class PlannedStopLines : public StopRecordAndDrawing, public ::testing::WithParamInterface<int>
{
};

TEST_P(PlannedStopLines, LeaveNoLineWorkingGreen)
{
    ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype archived = ArchiveLines().size();
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(3);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> green3 = LinesIn(Colour(7));
    ASSERT_FALSE(green3.empty());
    const std::set<int> machines = RunningMachines(3);
    ASSERT_TRUE(StopAnsweredIfAsked());
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    if (JoinQuestion())
        AnswerJoin(4, true);
    ASSERT_FALSE(HasFatalFailure());
    const auto stopped = [&] {
        for (const QString& record : NewRecords(archived))
            if (record.startsWith(QStringLiteral("ОСТАНОВЛЕН М3:")))
                return true;
        return false;
    };
    for (int k = 0; k < 6000 && !stopped(); ++k)
        Tick();
    ASSERT_TRUE(stopped()) << qPrintable(NewRecords(archived).join(QLatin1Char('\n')));
    TickFor(20);

    EXPECT_NE(Route(4).Status, 4);
    EXPECT_EQ(LinesIn(Colour(7)), std::set<int>());
    EXPECT_EQ(RouteText(RecordOf(archived, QStringLiteral("ОСТАНОВЛЕН М3:"))),
        RouteText(RecordOf(archived, QStringLiteral("ЗАПУЩЕН МАРШРУТ3:"))));
    EXPECT_EQ(QString::fromStdString(RouteText(RecordOf(archived, QStringLiteral("ЗАПУЩЕН МАРШРУТ3:")))).left(18),
        QStringLiteral("Силос 6-->нория3--"));
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlannedStopLines, ::testing::Values(1, 10),
    [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

// Route 3 (silo 6 through the separator) works, its workplace let go; the
// operator turns Клапан 1 past the separator and the three-position flap to
// its right from their menus, and route 3 fails there. Route 2 (the pit to silo 7) is composed on workplace 2 over it,
// joined ("ДА"), prepared (the flap stands where it wants it) and started
// until it works. The aspiration fan's line, which route 3's
// separator drew green, is one route 2 drew only in its preparation's olive:
// its working drawing colours its equipment alone. Route 3's immediate stop ("ДА" on its workplace's stop
// button), given before or after "СТОП" "ДА" on route 2, leaves that line in
// route 2's olive, and once route 2 has stopped no line is green. At 1x and
// 10x.
struct FanLineCase
{
    const char* name;
    bool route2Stopping;
    int speed;
};

void PrintTo(const FanLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopBesideAWorkingRoutesFan : public StopRecordAndDrawing, public ::testing::WithParamInterface<FanLineCase>
{
};

TEST_P(StopBesideAWorkingRoutesFan, LeavesItsLineOutOfTheWorkingGreen)
{
    const FanLineCase c = GetParam();
    constexpr int FanLine = 37;  // the aspiration fan's, and the separator's third
    const qsizetype archived = ArchiveLines().size();
    WorkFromWorkplace(3, c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(LineColour(FanLine), Colour(7));
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap1, "mnuFlap1", 2);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap3, "mnuFlap3Right");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(3).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(3).Status, 5) << qPrintable(Route(3).Label);
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    AnswerJoin(2, true);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(3).Status, 5) << qPrintable(Route(3).Label);
    ASSERT_TRUE(Runs(Fan));
    if (c.route2Stopping) {
        ASSERT_TRUE(StopAnsweredIfAsked());
    }

    ImmediateStopAnsweredYes(3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LineColour(FanLine), Colour(6));
    if (!c.route2Stopping) {
        ASSERT_TRUE(StopAnsweredIfAsked());
    }
    const auto stopped = [&] {
        for (const QString& record : NewRecords(archived))
            if (record.startsWith(QStringLiteral("ОСТАНОВЛЕН М2:")))
                return true;
        return false;
    };
    for (int k = 0; k < 6000 && !stopped(); ++k)
        Tick();
    ASSERT_TRUE(stopped()) << qPrintable(NewRecords(archived).join(QLatin1Char('\n')));
    TickFor(20);
    EXPECT_EQ(LinesIn(Colour(7)), std::set<int>());
}

INSTANTIATE_TEST_SUITE_P(Cases, StopBesideAWorkingRoutesFan,
    ::testing::Values(FanLineCase { "Route2Stoppingx1", true, 1 }, FanLineCase { "Route2Stoppingx10", true, 10 },
        FanLineCase { "Route2Workingx1", false, 1 }, FanLineCase { "Route2Workingx10", false, 10 }),
    [](const ::testing::TestParamInfo<FanLineCase>& info) { return std::string(info.param.name); });

// --- A flap of a route whose start fails or ends ---

// The two-way flaps of the demonstration (Клапан 1 and Клапан 2) and the
// frame colours they show.
constexpr int TwoWayFlaps[] = { Flap1, Flap2 };
const qint32 FlapFree = VbRgb(153, 204, 153);
const qint32 FlapSelected = VbRgb(3, 150, 18);
const qint32 FlapPrepared = VbRgb(192, 192, 192);
const qint32 FlapWorking = VbRgb(0, 255, 0);

// Workplace n composes its route, "ПОДГ." prepares it, "ПУСК" "ДА" starts it;
// while it starts, a machine of it that runs already is switched off from
// its menu ("ВЫКЛЮЧИТЬ"), or nothing is done and the route goes on to work
// and is stopped by plan ("СТОП" "ДА"). A flap the route sets shows the
// preparation's picture until the route works, also once the start has
// failed ("ПУСК ПРИОСТ.") and a minute after; working, the working frame;
// once the route is stopped, free. A flap never keeps a selection's colour
// that no composed route shows. At 1x and 10x.
struct FailedStartCase
{
    const char* name;
    int route;
    int switchedOff;  // 0: none, the route works and stops by plan
    int speed;
};

void PrintTo(const FailedStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class FlapOfAStart : public StopRecordAndDrawing, public ::testing::WithParamInterface<FailedStartCase>
{
protected:
    // The frame colour of each two-way flap of the route, by flap.
    std::map<int, qint32> Frames(int n)
    {
        std::map<int, qint32> frames;
        const std::set<int> items = RouteItems(n);
        for (const int flap : TwoWayFlaps)
            if (items.count(flap))
                frames[flap] = plant->mimic.Element(flap)->BackColor;
        return frames;
    }
    std::map<int, qint32> AllIn(int n, qint32 colour)
    {
        std::map<int, qint32> frames = Frames(n);
        for (auto& frame : frames)
            frame.second = colour;
        return frames;
    }
    // Whether a two-way flap shows the selection's dark green.
    bool AnyFlapSelected() const
    {
        for (const int flap : TwoWayFlaps)
            if (plant->mimic.Element(flap)->BackColor == FlapSelected)
                return true;
        return false;
    }
};

TEST_P(FlapOfAStart, ShowsWhatItsRouteShows)
{
    const FailedStartCase c = GetParam();
    const int n = c.route;
    ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(n, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(n).Selected, 1) << qPrintable(Failure());
    ASSERT_EQ(Frames(n).size(), 2u);
    EXPECT_EQ(Frames(n), AllIn(n, FlapSelected));
    PrepareUntilReady(n);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Frames(n), AllIn(n, FlapPrepared));
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());

    if (c.switchedOff == 0) {
        for (int k = 0; k < 6000 && Route(n).Status == 3; ++k) {
            ASSERT_EQ(Frames(n), AllIn(n, FlapPrepared)) << "tick " << k;
            Tick();
        }
        ASSERT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label);
        TickFor(20);
        EXPECT_EQ(Frames(n), AllIn(n, FlapWorking));
        const qsizetype archived = ArchiveLines().size();
        const std::set<int> machines = RunningMachines(n);
        ASSERT_TRUE(StopAnsweredIfAsked());
        const auto stopped = [&] {
            for (const QString& record : NewRecords(archived))
                if (record.startsWith(QStringLiteral("ОСТАНОВЛЕН М%1:").arg(n)))
                    return true;
            return false;
        };
        for (int k = 0; k < 6000 && !stopped(); ++k)
            Tick();
        ASSERT_TRUE(stopped()) << qPrintable(NewRecords(archived).join(QLatin1Char('\n')));
        TickUntilStopped(machines);
        EXPECT_EQ(Frames(n), AllIn(n, FlapFree));
        EXPECT_EQ(LinesIn(Colour(7)), std::set<int>());
        return;
    }

    // The machine runs and the route still starts: it is switched off.
    for (int k = 0; k < 6000 && Route(n).Status == 3 && !Runs(c.switchedOff); ++k)
        Tick();
    ASSERT_EQ(Route(n).Status, 3) << qPrintable(Route(n).Label);
    ASSERT_TRUE(Runs(c.switchedOff));
    EXPECT_EQ(Frames(n), AllIn(n, FlapPrepared));
    ChooseMenuItem(c.switchedOff, "mnuEquip1", 0);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && Route(n).Status != 5; ++k)
        Tick();
    ASSERT_EQ(Route(n).Status, 5) << qPrintable(Route(n).Label);
    ASSERT_TRUE(Route(n).Label.contains(QStringLiteral("ПУСК ПРИОСТ."))) << qPrintable(Route(n).Label);
    for (int k = 0; k < TicksPerMinute; ++k) {
        Tick();
        ASSERT_FALSE(AnyFlapSelected()) << "tick " << k;
    }
    EXPECT_EQ(Frames(n), AllIn(n, FlapPrepared));

    const std::set<int> machines = RunningMachines(n);
    ImmediateStopAnsweredYes(n);
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines);
    EXPECT_EQ(Frames(n), AllIn(n, FlapFree));
    EXPECT_FALSE(AnyFlapSelected());
}

INSTANTIATE_TEST_SUITE_P(Cases, FlapOfAStart,
    ::testing::Values(FailedStartCase { "Route4Elevator2Offx1", 4, Elevator2, 1 },
        FailedStartCase { "Route4Elevator2Offx10", 4, Elevator2, 10 },
        FailedStartCase { "Route3Elevator2Offx1", 3, Elevator2, 1 },
        FailedStartCase { "Route3Elevator2Offx10", 3, Elevator2, 10 },
        FailedStartCase { "Route4StoppedByPlanx1", 4, 0, 1 },
        FailedStartCase { "Route4StoppedByPlanx10", 4, 0, 10 },
        FailedStartCase { "Route3StoppedByPlanx10", 3, 0, 10 }),
    [](const ::testing::TestParamInfo<FailedStartCase>& info) { return std::string(info.param.name); });

// Route 4 (silo 6 to silo 7) works, its workplace let go; the operator turns
// Клапан 1 away from it from the flap's menu ("<--- ^"), and route 4 fails
// there and shows the flap red. Workplace 1 composes route 1
// through Клапан 1: the flap shows route 1's selection while route 1 is
// composed. Once its composition ends (the join refused, or agreed to and
// the workplace let go or the route stopped at once from its workplace),
// Клапан 1 shows route 4's failure again, never the selection, and route 4's
// other flap keeps its working frame. At 1x and 10x.
enum class CompositionEnd
{
    JoinRefused,
    LetGo,
    StoppedAtOnce,
};

struct FailedFlapCase
{
    const char* name;
    CompositionEnd end;
    int speed;
};

void PrintTo(const FailedFlapCase& c, std::ostream* os)
{
    *os << c.name;
}

class FlapOfAFailedRoute : public StopRecordAndDrawing, public ::testing::WithParamInterface<FailedFlapCase>
{
};

TEST_P(FlapOfAFailedRoute, ShowsItsFailureOnceACompositionOverItEnds)
{
    const FailedFlapCase c = GetParam();
    const qint32 failedRed = VbRgb(255, 0, 0);
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(4);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(plant->mimic.Element(Flap1)->BackColor, FlapWorking);
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ChooseSpeed(c.speed);
    ASSERT_FALSE(HasFatalFailure());
    ChooseMenuItem(Flap1, "mnuFlap1", 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && plant->mimic.Element(Flap1)->BackColor != failedRed; ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    ASSERT_EQ(Route(4).AccidEquip, Flap1);
    ASSERT_EQ(plant->mimic.Element(Flap1)->BackColor, failedRed);
    std::map<int, qint32> others;
    for (const int flap : TwoWayFlaps)
        if (flap != Flap1 && RouteItems(4).count(flap))
            others[flap] = plant->mimic.Element(flap)->BackColor;
    ASSERT_FALSE(others.empty());

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(1).Selected, 1) << qPrintable(Failure());
    ASSERT_TRUE(RouteItems(1).count(Flap1));
    EXPECT_EQ(plant->mimic.Element(Flap1)->BackColor, FlapSelected);
    if (c.end == CompositionEnd::JoinRefused) {
        AnswerJoin(1, false);
    } else {
        AnswerJoin(1, true);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(plant->mimic.Element(Flap1)->BackColor, FlapSelected);
        if (c.end == CompositionEnd::LetGo)
            PressWorkplace(1, 1);
        else
            ImmediateStopAnsweredYes(1);
    }
    ASSERT_FALSE(HasFatalFailure());
    // The immediate stop keeps the composition, at rest.
    if (c.end == CompositionEnd::StoppedAtOnce)
        ASSERT_EQ(Route(1).Status, 6) << qPrintable(Route(1).Label);
    else
        ASSERT_EQ(Route(1).Selected, 0);
    for (int k = 0; k < TicksPerMinute; ++k) {
        ASSERT_EQ(plant->mimic.Element(Flap1)->BackColor, failedRed) << "tick " << k;
        Tick();
    }
    EXPECT_EQ(Route(4).Status, 5) << qPrintable(Route(4).Label);
    for (const auto& [flap, frame] : others)
        EXPECT_EQ(plant->mimic.Element(flap)->BackColor, frame) << Name(flap).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, FlapOfAFailedRoute,
    ::testing::Values(FailedFlapCase { "JoinRefusedx1", CompositionEnd::JoinRefused, 1 },
        FailedFlapCase { "JoinRefusedx10", CompositionEnd::JoinRefused, 10 },
        FailedFlapCase { "LetGox1", CompositionEnd::LetGo, 1 },
        FailedFlapCase { "StoppedAtOncex1", CompositionEnd::StoppedAtOnce, 1 },
        FailedFlapCase { "StoppedAtOncex10", CompositionEnd::StoppedAtOnce, 10 }),
    [](const ::testing::TestParamInfo<FailedFlapCase>& info) { return std::string(info.param.name); });

// --- The route toolbar of a route that starts or works ---

// Whether the route toolbar offers any of "ВЫБОР", "ПОДГ." and "ОТМЕНА".
class ToolbarOfARunningRoute : public StopRecordAndDrawing
{
protected:
    bool OffersComposition() { return Offered("tbr1Select") || Offered("tbr1Prepare") || Offered("tbr1Unselect"); }
    // Route 3 (silo 6 through the separator) composed by its workplace,
    // prepared and started until it works.
    void Route3Works()
    {
        PressWorkplace(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        PrepareAndStart(3);
    }
    // Route 2 composed from the pit to silo 7 on workplace 2, prepared and
    // started; the demonstration speed chosen once the route is composed,
    // when `speed` is given.
    void Route2Starts(int speed = 0)
    {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Compose(2, Pit, Silo7, QString(), QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        if (speed > 0)
            ChooseSpeed(speed);
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilReady(2);
        ASSERT_FALSE(HasFatalFailure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(2).Status, 3) << qPrintable(Route(2).Label);
        ASSERT_FALSE(OffersComposition());
    }
    void TickUntilWorks(int n)
    {
        for (int k = 0; k < 6000 && Route(n).Status == 3; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label);
    }
};

// Route 3 works and is rebuilt ("ПЕРЕСТР." "ДА"), its workplace let go: the
// machines the rebuild let go run on for it. Route 2 is composed, prepared
// and started on workplace 2 and works, open on the toolbar; then route 3's
// workplace stop button "ДА" stops what route 3 let go. The toolbar offers
// route 2 no composition or preparation: a silo number typed in route 2's
// box changes nothing, route 2 works on and its lines stay green, its
// machines running. Route 2's own immediate stop then brings the toolbar
// back to composing. At 1x and 10x.
class ToolbarAfterAnotherRoutesStop : public ToolbarOfARunningRoute, public ::testing::WithParamInterface<int>
{
};

TEST_P(ToolbarAfterAnotherRoutesStop, OffersAWorkingRouteNoPreparation)
{
    ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    Route3Works();
    ASSERT_FALSE(HasFatalFailure());
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(WorkplaceDown(3));
    Route2Starts();
    ASSERT_FALSE(HasFatalFailure());
    TickUntilWorks(2);
    ASSERT_FALSE(HasFatalFailure());
    TickFor(20);
    const std::set<int> green2 = LinesIn(Colour(7));
    ASSERT_TRUE(green2.count(1));
    const std::set<int> machines2 = RunningMachines(2);
    ASSERT_FALSE(OffersComposition());

    ImmediateStopAnsweredYes(3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(OffersComposition());
    // The operator types another silo number and prepares, where the
    // toolbar lets him.
    TypeSiloNumber(Silo7, QStringLiteral("8"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(OffersComposition());
    if (Offered("tbr1Prepare"))
        Press("tbr1Prepare");
    for (int k = 0; k < TicksPerMinute; ++k) {
        Tick();
        ASSERT_FALSE(OffersComposition()) << "tick " << k;
    }
    EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
    EXPECT_EQ(Route(2).Label.trimmed(), QStringLiteral("M2:РАБОТА/"));
    EXPECT_EQ(LinesIn(Colour(7)), green2);
    EXPECT_EQ(RunningMachines(2), machines2);

    ImmediateStopAnsweredYes(2);
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines2);
    EXPECT_TRUE(Offered("tbr1Select"));
    EXPECT_TRUE(Offered("tbr1Prepare"));
    EXPECT_EQ(LinesIn(Colour(7)), std::set<int>());
}

INSTANTIATE_TEST_SUITE_P(Speeds, ToolbarAfterAnotherRoutesStop, ::testing::Values(1, 10),
    [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

// Route 4 (silo 6 to silo 7) works and is stopped by plan ("СТОП" "ДА"), its
// workplace let go; route 2 (the pit to silo 7) is composed on workplace 2
// over the machines still stopping, joined ("ДА"), prepared and started.
// Once route 4's stop ends ("ОСТАНОВЛЕН М4") the toolbar offers route 2 no
// composition or preparation while it starts and works. At 1x and 10x.
class ToolbarAfterAnotherRoutesPlannedStop : public ToolbarOfARunningRoute, public ::testing::WithParamInterface<int>
{
};

TEST_P(ToolbarAfterAnotherRoutesPlannedStop, OffersAStartingRouteNoPreparation)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam() != 1)
        ChooseSpeed(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype archived = ArchiveLines().size();
    ASSERT_TRUE(StopAnsweredIfAsked());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    const auto stopped = [&] {
        for (const QString& record : NewRecords(archived))
            if (record.startsWith(QStringLiteral("ОСТАНОВЛЕН М4:")))
                return true;
        return false;
    };
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Select(2, Pit, Silo7);
    if (JoinQuestion())
        AnswerJoin(2, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilReady(2);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Status, 3) << qPrintable(Route(2).Label);
    ASSERT_FALSE(stopped()) << "route 4's stop ended before route 2 started";
    for (int k = 0; k < 6000 && !stopped(); ++k) {
        Tick();
        ASSERT_FALSE(OffersComposition()) << "tick " << k;
    }
    ASSERT_TRUE(stopped());
    for (int k = 0; k < 6000 && Route(2).Status == 3; ++k) {
        Tick();
        ASSERT_FALSE(OffersComposition()) << "tick " << k;
    }
    EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
    EXPECT_FALSE(OffersComposition());
}

INSTANTIATE_TEST_SUITE_P(Speeds, ToolbarAfterAnotherRoutesPlannedStop, ::testing::Values(1, 10),
    [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

// Route 2 (the pit to silo 7, one of two variants) starts, its workplace let
// go and pressed again: the toolbar offers no composition or preparation
// while the route starts, and the route goes on to work without showing
// itself ready again. At 1x and 10x.
class ToolbarOfAStartAgain : public ToolbarOfARunningRoute, public ::testing::WithParamInterface<int>
{
};

TEST_P(ToolbarOfAStartAgain, OffersNoPreparation)
{
    Route2Starts(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(WorkplaceDown(2));
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WorkplaceDown(2));
    ASSERT_EQ(Route(2).Status, 3) << qPrintable(Route(2).Label);
    EXPECT_FALSE(OffersComposition());
    if (Offered("tbr1Prepare"))
        Press("tbr1Prepare");
    for (int k = 0; k < 6000 && Route(2).Status != 4; ++k) {
        ASSERT_FALSE(Route(2).Label.contains(QStringLiteral("ГОТОВ"))) << "tick " << k;
        Tick();
    }
    EXPECT_EQ(Route(2).Status, 4) << qPrintable(Route(2).Label);
    EXPECT_FALSE(OffersComposition());
}

INSTANTIATE_TEST_SUITE_P(Speeds, ToolbarOfAStartAgain, ::testing::Values(1, 10),
    [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

// Route 3 works, its workplace let go; "Нория 1" switched off from its menu
// ("ВЫКЛЮЧИТЬ"), and the route fails there: its status label turns red
// (tool tip "АВАРИЯ В МАРШРУТЕ"), the elevator stands, and the route's lines
// keep the working green they had, over the elevator and what its failure
// switched off as well, for as long as the failed route stands (3 minutes
// here). The route's immediate stop draws them grey. At 1x and 10x.
class FailedRouteLines : public StopRecordAndDrawing, public ::testing::WithParamInterface<int>
{
};

TEST_P(FailedRouteLines, StayAsTheWorkingRouteDrewThemUntilItsStop)
{
    WorkFromWorkplace(3, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(3, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> green3 = LinesIn(Colour(7));
    ASSERT_GT(green3.size(), 10u);
    for (const int line : { 2, 3, 35 })  // Нория 1's
        ASSERT_TRUE(green3.count(line)) << "line " << line;
    const std::set<int> machines = RunningMachines(3);

    FailByHand(3, Elevator1);
    ASSERT_FALSE(HasFatalFailure());
    TickFor(3 * TicksPerMinute);

    EXPECT_EQ(Route(3).Status, 5) << qPrintable(Route(3).Label);
    EXPECT_FALSE(Runs(Elevator1));
    EXPECT_EQ(plant->mainWindow.RouteLabel(3).BackColor, VbRgb(255, 0, 0));
    EXPECT_EQ(plant->mainWindow.RouteLabel(3).ToolTipText, QStringLiteral("АВАРИЯ В МАРШРУТЕ"));
    EXPECT_EQ(LinesIn(Colour(7)), green3);

    ImmediateStopAnsweredYes(3);
    ASSERT_FALSE(HasFatalFailure());
    TickUntilStopped(machines);
    EXPECT_EQ(LinesIn(Colour(7)), std::set<int>());
}

INSTANTIATE_TEST_SUITE_P(Speeds, FailedRouteLines, ::testing::Values(1, 10),
    [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

}  // namespace
}  // namespace granary

