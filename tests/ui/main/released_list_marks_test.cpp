// What a route gives up when its composition or preparation ends, on the
// demonstration main window: only what it alone held is drawn free and
// released. A working route over the same machines keeps its marks, its
// pictures and lines, and its machines run on with no start written for
// them; a machine the operator switched on by hand stays as he left it; a
// machine another route's immediate stop switches off in the same tick is
// recorded off once.
#include "alarms/history_view.h"
#include "mimic/display_record.h"
#include "mimic/line_colours.h"
#include "mimic/route_links.h"
#include "model/main_window_display.h"
#include "ui/main/route_operator_steps.h"

#include <map>
#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Flap2 = 9;

class ReleasedListMarks : public test::RouteOperatorSteps
{
protected:
    // The switch-ons of item `i` in today's state history.
    int OnEvents(int i) const
    {
        HistoryQuery query;
        query.day = clock.Now().date();
        int count = 0;
        for (const HistoryRow& row : LoadStatusHistory(*plant, query).rows)
            if (row.index == QString::number(i) && row.text.startsWith(QStringLiteral("ВКЛЮЧЕНО")))
                ++count;
        return count;
    }

    // What a working route shows and has written so far, to be found as it was.
    struct Working
    {
        int n = 0;
        std::set<int> machines;
        std::map<int, int> onEvents;
        std::map<int, QString> items;
        std::map<int, qint16> marks;
        std::map<int, qint32> lines;
        qint16 status = 0;
        QString label;
        qint32 labelColour = 0;
        QString toolTip;
        qsizetype logged = 0;
        qsizetype archived = 0;
    };
    Working Look(int n)
    {
        Working w;
        w.n = n;
        w.machines = RunningMachines(n);
        for (const int i : w.machines)
            w.onEvents[i] = OnEvents(i);
        for (const int i : RouteItems(n)) {
            const ElementDisplayRecord* e = plant->mimic.Element(i);
            const EquipStateRecord& st = station->tables.EquipState[size_t(i)];
            w.items[i] = e ? e->StatePicture : QString();
            w.marks[i] = st.RouteMarks[size_t(n - 1)];
        }
        // The lines in a route's colour: the working route's drawing.
        for (int line = 1; line <= station->tables.MimicLineCount; ++line) {
            const qint32 c = LineColour(line);
            if (c != LineModeColor(LineModeFree))
                w.lines[line] = c;
        }
        w.status = Route(n).Status;
        w.label = Route(n).Label;
        w.labelColour = plant->mainWindow.RouteLabel(n).BackColor;
        w.toolTip = plant->mainWindow.RouteLabel(n).ToolTipText;
        w.logged = DailyLog().size();
        w.archived = ArchiveLines().size();
        return w;
    }
    // The working route as it was: its machines run with no new start or
    // stop written for them, its items hold its marks and show what they
    // showed, its lines keep their colours, its label is unchanged, and the
    // route archive got nothing.
    void ExpectAsItWas(const Working& w)
    {
        const QString log = DailyLog().mid(w.logged);
        for (const int i : w.machines) {
            EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
            EXPECT_FALSE(log.contains(Eq(i).Name + QStringLiteral("включено")))
                << qPrintable(Name(i)) << "\n" << qPrintable(log);
            EXPECT_FALSE(log.contains(Eq(i).Name + QStringLiteral("выключено"))) << qPrintable(Name(i));
            EXPECT_EQ(OnEvents(i), w.onEvents.at(i)) << qPrintable(Name(i));
        }
        for (const auto& [i, shown] : w.items) {
            const ElementDisplayRecord* e = plant->mimic.Element(i);
            EXPECT_EQ(e ? e->StatePicture : QString(), shown) << qPrintable(Name(i));
            EXPECT_EQ(station->tables.EquipState[size_t(i)].RouteMarks[size_t(w.n - 1)], w.marks.at(i))
                << qPrintable(Name(i));
        }
        for (const auto& [line, colour] : w.lines)
            EXPECT_EQ(LineColour(line), colour) << "line " << line;
        EXPECT_EQ(Route(w.n).Status, w.status);
        EXPECT_EQ(Route(w.n).Label, w.label);
        EXPECT_EQ(plant->mainWindow.RouteLabel(w.n).BackColor, w.labelColour);
        EXPECT_EQ(plant->mainWindow.RouteLabel(w.n).ToolTipText, w.toolTip);
        EXPECT_FALSE(log.contains(QStringLiteral("АВАРИЯ"))) << qPrintable(log);
        EXPECT_EQ(ArchiveLines().mid(w.archived), QStringList());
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
};

// How the operator ends the composition of a route over route 4 (silo 6 to
// silo 7, working, its workplace let go).
enum class Ending
{
    No,                // workplace 1 composes route 1 and asks; "НЕТ"
    WorkplaceLetGo,    // workplace 1, "ДА" to the join, workplace 1 let go
    Cancel,            // workplace 2, ВЫБОР, the pit and silo 7, "ДА", ОТМЕНА
    SiloNumberAsksAgain,  // workplace 2, ВЫБОР, the pit and silo 7, "ДА",
                          // silo number 7 typed, asked again, "ДА"
};

struct EndingCase
{
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnEndedSelection : public ReleasedListMarks, public ::testing::WithParamInterface<EndingCase>
{
};

// Route 4 works on as it did: each of its machines runs with no start
// written for it, in the daily log or the state history, its items (the
// flap it holds among them) show what they showed and its lines (the
// aspiration duct from the separator to the fan among them) keep their
// colours, twenty seconds after the end and more.
TEST_P(AnEndedSelection, LeavesTheWorkingRouteAsItWas)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    // The drawing has settled.
    for (int k = 0; k < 50; ++k)
        Tick();
    const Working route4 = Look(4);
    ASSERT_TRUE(route4.items.count(Flap2));
    ASSERT_TRUE(route4.machines.count(Fan));
    ASSERT_TRUE(route4.lines.size() > 0);

    switch (GetParam().ending) {
    case Ending::No:
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        AnswerJoin(1, false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(WorkplaceDown(1));
        break;
    case Ending::WorkplaceLetGo:
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        AnswerJoin(1, true);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(WorkplaceDown(1));
        break;
    case Ending::Cancel:
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Select(2, Pit, Silo7);
        AnswerJoin(2, true);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Unselect");
        break;
    case Ending::SiloNumberAsksAgain:
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Select(2, Pit, Silo7);
        AnswerJoin(2, true);
        ASSERT_FALSE(HasFatalFailure());
        TypeSiloNumber(Silo7, QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        AnswerJoin(2, true);
        ASSERT_FALSE(HasFatalFailure());
        break;
    }
    for (int k = 0; k < 100; ++k)
        Tick();
    ExpectAsItWas(route4);
    // Route 2 asked again stays composed over route 4.
    for (const int n : { 1, 2 })
        EXPECT_EQ(Route(n).Selected, n == 2 && GetParam().ending == Ending::SiloNumberAsksAgain ? 1 : 0) << n;
}

INSTANTIATE_TEST_SUITE_P(Endings, AnEndedSelection,
    ::testing::Values(EndingCase { "No", Ending::No }, EndingCase { "WorkplaceLetGo", Ending::WorkplaceLetGo },
        EndingCase { "Cancel", Ending::Cancel }, EndingCase { "SiloNumberAsksAgain", Ending::SiloNumberAsksAgain }),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// Конвейер 4 switched on by hand from its menu ("ВКЛЮЧИТЬ"); workplace 2,
// ВЫБОР, the pit and silo 7 compose route 2 over it, and ОТМЕНА gives the
// route up. Route 3
// does not pass the conveyor: its ПРИОСТ. leaves it running as the operator
// left it, with no switch-off written, in the daily log or the state
// history, and nothing in the route archive.
TEST_F(ReleasedListMarks, AMachineSwitchedOnByHandOutlivesACancelledRoute)
{
    ChooseMenuItem(Conveyor4, "mnuEquip1", 2);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 50 && !Runs(Conveyor4); ++k)
        Tick();
    ASSERT_TRUE(Runs(Conveyor4));
    for (int k = 0; k < 10; ++k)
        Tick();
    ASSERT_TRUE(DailyLog().contains(Eq(Conveyor4).Name + QStringLiteral("включено")));
    const ElementDisplayRecord shown = *plant->mimic.Element(Conveyor4);
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();
    const int offBefore = OffEvents(Conveyor4);

    {
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());
        Select(2, Pit, Silo7);
        ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
        Press("tbr1Unselect");
        ASSERT_EQ(Route(2).Selected, 0);
        PressWorkplace(2, 1);
        ASSERT_FALSE(HasFatalFailure());

        PressWorkplace(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Stop1");
        PressWorkplace(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 100; ++k)
            Tick();
        EXPECT_TRUE(Runs(Conveyor4));
        EXPECT_EQ(plant->mimic.Element(Conveyor4)->StatePicture, shown.StatePicture);
        EXPECT_FALSE(DailyLog().mid(logged).contains(Eq(Conveyor4).Name + QStringLiteral("выключено")))
            << qPrintable(DailyLog().mid(logged));
        EXPECT_EQ(OffEvents(Conveyor4), offBefore);
        EXPECT_EQ(ArchiveLines().mid(archived), QStringList());
    }
}

// Route 4 works, and route 2 (the pit to silo 7) is started over its
// machines, joined. Route 4's stop by plan, or at once, ends with route 2
// working on as it did: each of its machines runs with no start or stop
// written for it, its items show what they showed, and its lines keep their
// colours.
class StopOfTheRouteJoinedOver : public ReleasedListMarks, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StopOfTheRouteJoinedOver, LeavesTheJoinedRouteAsItWas)
{
    const bool planned = GetParam();
    plant->timerAsp.TimerAsp.setInterval(10);
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Select(2, Pit, Silo7);
    AnswerJoin(2, true);
    ASSERT_FALSE(HasFatalFailure());
    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    AnswerJoin(2, true);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(2);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 50; ++k)
        Tick();
    const Working route2 = Look(2);
    ASSERT_TRUE(route2.machines.count(Conveyor4));
    ASSERT_TRUE(route2.machines.count(Elevator2));

    if (planned) {
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(StopAnsweredIfAsked());
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
    } else {
        ImmediateStopAnsweredYes(4);
        ASSERT_FALSE(HasFatalFailure());
    }
    // At rest after a stop by plan (status 0), stopped after one at once (6).
    for (int k = 0; k < 3000 && !(Route(4).Status != 4 && Route(4).Timer == 0); ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, planned ? 0 : 6) << qPrintable(Route(4).Label);
    ASSERT_TRUE(QTest::qWaitFor([this] { return plant->timerAsp.Count() == 0; }, test::EventWaitMs));
    for (int k = 0; k < 100; ++k)
        Tick();

    const QString log = DailyLog().mid(route2.logged);
    for (const int i : route2.machines) {
        EXPECT_TRUE(Runs(i)) << qPrintable(Name(i));
        EXPECT_FALSE(log.contains(Eq(i).Name + QStringLiteral("включено"))) << qPrintable(Name(i)) << "\n" << qPrintable(log);
        EXPECT_FALSE(log.contains(Eq(i).Name + QStringLiteral("выключено"))) << qPrintable(Name(i));
        EXPECT_EQ(OnEvents(i), route2.onEvents.at(i)) << qPrintable(Name(i));
    }
    for (const auto& [i, shown] : route2.items)
        EXPECT_EQ(plant->mimic.Element(i)->StatePicture, shown) << qPrintable(Name(i));
    EXPECT_EQ(Route(2).Status, route2.status);
    EXPECT_EQ(Route(2).Label, route2.label);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopOfTheRouteJoinedOver, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Planned" : "AtOnce"); });

// Route 4 works; workplace 1 composes route 1 over it and asks whether to
// join. Route 4's immediate stop (its workplace's stop button, "ДА") and
// "НЕТ" come in one tick, in either order: each of route 4's machines, the
// aspiration fan among them, goes off and is recorded off once, in the daily
// log and in the state history; route 1 stays at rest.
class StopInTheTickOfNo : public ReleasedListMarks, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StopInTheTickOfNo, RecordsEachSwitchOffOnce)
{
    const bool stopFirst = GetParam();
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::set<int> machines = RunningMachines(4);
    ASSERT_TRUE(machines.count(Fan));
    const std::map<int, int> offBefore = OffEventsOf(machines);
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = JoinQuestion();
    ASSERT_NE(question, nullptr) << qPrintable(Failure());
    plant->timerAsp.TimerAsp.setInterval(10);
    if (stopFirst) {
        ImmediateStopAnsweredYes(4);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(question->isVisible());
        Answer(question, false);
    } else {
        Answer(question, false);
        ASSERT_FALSE(HasFatalFailure());
        ImmediateStopAnsweredYes(4);
    }
    ASSERT_FALSE(HasFatalFailure());
    ExpectSwitchedOffOnce(machines, logged, offBefore);
    EXPECT_EQ(Route(1).Selected, 0);
    EXPECT_EQ(Route(1).Status, 0);
    EXPECT_EQ(ArchiveLines().mid(archived).size(), 1) << qPrintable(ArchiveLines().mid(archived).join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Orders, StopInTheTickOfNo, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "StopThenNo" : "NoThenStop"); });

}  // namespace
}  // namespace granary
