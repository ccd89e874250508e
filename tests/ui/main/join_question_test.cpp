// The join question on the demonstration main window. A workplace pressed
// while another route works over some of its machines composes its route,
// begins the preparation and asks "Вы хотите использовать маршрут № n!" …
// "Производить присоединение маршрута?". Nothing of the preparation moves
// while the question is open, at any speed, with or without the start bell;
// "НЕТ" leaves everything as it was and lets the workplace go; "ДА" lets the
// preparation go on to a route that starts. The window answers for the route
// it asked about, whichever route the toolbar holds by then.
#include "alarms/route_archive.h"
#include "mimic/display_record.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "ui/main/demo_route_runs.h"
#include "support/event_wait.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/send_question_ui.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>

namespace granary {
namespace {

// Items of the demonstration elevator (demo/elevator.txt).
constexpr int Pit = 1;
constexpr int Silo1 = 18;
constexpr int Silo6 = 23;
constexpr int Silo7 = 24;

// Ticks of the main timer (200 ms of station time each).
constexpr int TicksPerMinute = 300;

// What the plant and the mimic show of every item that moves or runs, and
// what route n shows of itself: unchanged while nothing moves.
struct PlantView
{
    std::vector<qint16> runStates;
    QStringList pictures;
    qint16 status = 0;
    QString label;
    qint32 labelColour = 0;
    QString toolTip;
    bool operator==(const PlantView&) const = default;
};

// What differs between two views, item by item.
std::string Differences(const PlantView& now, const PlantView& was)
{
    std::ostringstream out;
    if (now.status != was.status || now.label != was.label || now.labelColour != was.labelColour
        || now.toolTip != was.toolTip)
        out << "route status " << now.status << " label '" << qPrintable(now.label.trimmed()) << "' ("
            << qPrintable(now.toolTip) << "), was " << was.status << " '" << qPrintable(was.label.trimmed())
            << "' (" << qPrintable(was.toolTip) << ")\n";
    for (size_t k = 0; k < now.runStates.size() && k < was.runStates.size(); ++k) {
        if (now.runStates[k] != was.runStates[k])
            out << "item " << k + 1 << " run state " << now.runStates[k] << ", was " << was.runStates[k] << "\n";
        if (now.pictures[qsizetype(k)] != was.pictures[qsizetype(k)])
            out << "item " << k + 1 << " shows " << qPrintable(now.pictures[qsizetype(k)]) << ", was "
                << qPrintable(was.pictures[qsizetype(k)]) << "\n";
    }
    return out.str();
}

class JoinQuestion : public test::DemoRouteRunTest
{
protected:
    QToolButton* Workplace(int n) const { return window->WorkplaceToolbar()->Button(3 * n - 2); }

    PlantView View(int n) const
    {
        const Tables& t = station->tables;
        PlantView v;
        for (int i = 1; i <= t.EquipCount; ++i) {
            const EquipStateRecord& st = t.EquipState[size_t(i)];
            v.runStates.push_back(st.RunState);
            // Another route's selection draws itself over the items only
            // that route holds; the route's own items show what they do.
            const ElementDisplayRecord* e = plant->mimic.Element(i);
            v.pictures.append(e && st.RouteMarks[size_t(n - 1)] != 0 ? e->StatePicture : QString());
        }
        const RouteRecord& r = t.Routes[size_t(n - 1)];
        v.status = r.Status;
        v.label = r.Label;
        const RouteLabelState& label = plant->mainWindow.RouteLabel(n);
        v.labelColour = label.BackColor;
        v.toolTip = label.ToolTipText;
        return v;
    }

    // Workplace n pressed; the route composed from its points where the
    // workplace has not composed it, the silo numbers typed, prepared,
    // started until it works, and the workplace let go.
    void Work(int n, int start, int end, const QString& begSilo, const QString& endSilo)
    {
        test::DemoRouteRunTest::Work(n, start, end, begSilo, endSilo);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(n, 1);
    }
    // The question window, once the route toolbar has opened it, asking
    // about route n.
    frmSend* Question(int n)
    {
        frmSend* question = nullptr;
        const bool open = QTest::qWaitFor(
            [&] { return (question = bar->SendWindow()) != nullptr && question->isVisible(); }, test::EventWaitMs);
        EXPECT_TRUE(open) << qPrintable(Failure());
        if (!open)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(question));
        const QString asks = QStringLiteral("Вы хотите использовать маршрут № %1!").arg(n);
        EXPECT_TRUE(question->Label1()->text().startsWith(asks)) << qPrintable(question->Label1()->text());
        return question;
    }
    void Answer(frmSend* question, bool yes)
    {
        QTest::mouseClick(yes ? question->cmdYES() : question->cmdNO(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !bar->SendWindow() || !bar->SendWindow()->isVisible(); }, test::EventWaitMs));
    }
    // Station time runs on; each tick the plant must still show `view` of route n.
    void TickWhileUnchanged(int ticks, int n, const PlantView& view)
    {
        for (int k = 0; k < ticks; ++k) {
            Tick();
            const PlantView now = View(n);
            if (now != view) {
                ADD_FAILURE() << "after " << k + 1 << " ticks:\n" << Differences(now, view) << qPrintable(Failure());
                return;
            }
        }
    }
    // The lines the daily log got after `before` that tell of something
    // moved or stopped: a flap, gate or pipe named, a switch-off, a failure.
    QStringList MovesLogged(const QString& before) const
    {
        const Tables& t = station->tables;
        QStringList names;
        for (int i = 1; i <= t.EquipCount; ++i) {
            const qint16 mode = t.Equip[size_t(i)].Mode;
            if (mode == ElementMode::Flap1 || mode == ElementMode::Flap || mode == ElementMode::Flap3
                || mode == ElementMode::Gate || mode == ElementMode::Tube || mode == ElementMode::TubeG)
                names.append(t.Equip[size_t(i)].Name.trimmed());
        }
        QStringList moves;
        for (const QString& line : DailyLog().mid(before.size()).split(QStringLiteral("\r\n"))) {
            const bool named = std::any_of(names.begin(), names.end(), [&](const QString& n) { return line.contains(n); });
            if (named || line.contains(QStringLiteral("выключено")) || line.contains(QStringLiteral("АВАРИЯ")))
                moves.append(line);
        }
        return moves;
    }
    // The route toolbar as the operator sees it.
    bool ToolbarShown() const
    {
        bar->Refresh();
        return bar->isVisible();
    }
    bool ToolbarButtonEnabled(const char* key) const
    {
        bar->Refresh();
        const QToolButton* b = bar->Button(QString::fromLatin1(key));
        return b && b->isVisible() && b->isEnabled();
    }
};

struct OpenCase
{
    int speed;
    bool bell;
};

void PrintTo(const OpenCase& c, std::ostream* out)
{
    *out << c.speed << "x, " << (c.bell ? "with" : "without") << " the start bell";
}

class JoinQuestionOpen : public JoinQuestion, public ::testing::WithParamInterface<OpenCase>
{
protected:
    QString Description() const override
    {
        return GetParam().bell ? QString() : test::DemoDescription() + QStringLiteral("\ncontrol \"[НАЛИЧИЕ_ЗВОНКА]\" \"0\"\n");
    }
};

// Route 4 (silo 6 to silo 7) works; workplace 1 composes route 1 over route
// 4's elevators, conveyor and flaps, where route 1 wants the three-position
// flap in another position. The question stays open for a minute of station
// time, then "НЕТ", and another minute: nothing of the plant moves, route 1
// is at rest, and route 4 keeps its machines, status, label and flaps. The
// daily log gets nothing while the question is open, and nothing of a move,
// a switch-off or a failure after it; the route archive gets nothing.
TEST_P(JoinQuestionOpen, NothingMovesWhileTheQuestionIsOpenNorAfterNo)
{
    ASSERT_EQ(station->settings.BellPresent, GetParam().bell);
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam().speed != 1)
        ChooseSpeed(GetParam().speed);
    ASSERT_FALSE(HasFatalFailure());
    const PlantView route4 = View(4);
    const QString log = DailyLog();
    const QStringList archive = ArchiveLines();

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(1).PrepareDelay, 1) << "the workplace begins the preparation";
    frmSend* question = Question(1);
    ASSERT_TRUE(question);
    TickWhileUnchanged(TicksPerMinute, 4, route4);
    EXPECT_EQ(Route(1).Status, 1);
    EXPECT_EQ(DailyLog().mid(log.size()).toStdString(), "");
    Answer(question, false);
    ASSERT_FALSE(HasFatalFailure());
    TickWhileUnchanged(TicksPerMinute, 4, route4);

    EXPECT_EQ(Route(1).Status, 0);
    EXPECT_EQ(Route(1).Selected, 0);
    EXPECT_EQ(Route(1).PrepareDelay, 0);
    EXPECT_TRUE(DailyLog().startsWith(log));
    EXPECT_EQ(MovesLogged(log).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(ArchiveLines().join(QLatin1Char('\n')).toStdString(), archive.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(SpeedAndBell, JoinQuestionOpen,
    ::testing::Values(OpenCase { 1, true }, OpenCase { 10, true }, OpenCase { 1, false }, OpenCase { 10, false }),
    [](const ::testing::TestParamInfo<OpenCase>& info) {
        return "Speed" + std::to_string(info.param.speed) + (info.param.bell ? "WithBell" : "WithoutBell");
    });

// "НЕТ" lets workplace 1 go, as the operator lets it go: its button comes up
// and the route toolbar hides; another workplace is pressed and holds its
// route, and workplace 1 pressed again asks again, also after a resize of the
// main window closed the question unanswered.
TEST_F(JoinQuestion, NoLetsTheWorkplaceGo)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const PlantView route4 = View(4);

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Workplace(1)->isChecked());
    QPointer<frmSend> question = Question(1);
    ASSERT_TRUE(question);
    Answer(question, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Workplace(1)->isChecked());
    EXPECT_FALSE(ToolbarShown());

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Workplace(2)->isChecked());
    EXPECT_TRUE(ToolbarShown());
    for (const char* key : { "tbr1Select", "tbr1Prepare", "tbr1Unselect" })
        EXPECT_TRUE(ToolbarButtonEnabled(key)) << key;
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Workplace(1)->isChecked());
    question = Question(1);
    ASSERT_TRUE(question);
    // A resize of the main window closes the question unanswered: it comes
    // back while the route waits for the answer.
    window->resize(window->size() + QSize(-40, -40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !question || !question->isVisible(); }, test::EventWaitMs));
    question = Question(1);
    ASSERT_TRUE(question);
    Answer(question, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Workplace(1)->isChecked());
    EXPECT_EQ(Route(1).Status, 0);
    TickWhileUnchanged(TicksPerMinute / 12, 4, route4);
}

// Route 4 works; workplace 1 composes route 1 over it and asks, "ДА". The
// workplace composed the route (no "ВЫБОР" is down): "1" typed in silo 1's
// box reaches the route and asks nothing more, and the preparation goes on
// to its end at the three-position flap route 4 holds, route 4 working on.
TEST_F(JoinQuestion, ANumberTypedIntoAWorkplacesRouteAsksNoMore)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const PlantView route4 = View(4);

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = Question(1);
    ASSERT_TRUE(question);
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(bar->Button(QStringLiteral("tbr1Select"))->isChecked());
    TypeSiloNumber(Silo1, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(1).NumEndTerminal.trimmed(), QStringLiteral("1"));

    const QString failed = QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА 1! (Клапан трёхпозиционный)");
    for (int k = 0; k < TicksPerMinute && !Failure().startsWith(failed); ++k) {
        Tick();
        bar->Refresh();
        ASSERT_FALSE(Route(1).JoinUnanswered) << "asked again after " << k << " ticks";
        ASSERT_FALSE(bar->SendWindow() && bar->SendWindow()->isVisible()) << "asked again after " << k << " ticks";
    }
    EXPECT_TRUE(Failure().startsWith(failed)) << qPrintable(Failure());
    EXPECT_EQ(Route(4).Status, route4.status);
    EXPECT_EQ(Route(4).Label, route4.label);
}

// The question about route 1 stays open while the operator lets workplace 1
// go, presses workplace 2, "ВЫБОР" and picks the intake pit. Its "НЕТ" is
// about route 1: workplace 2 keeps its route, "ВЫБОР" stays down and the
// silo picked next composes route 2, which asks its own question.
TEST_F(JoinQuestion, TheAnswerIsAboutTheRouteTheQuestionAskedFor)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const PlantView route4 = View(4);

    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = Question(1);
    ASSERT_TRUE(question);
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    Pick(Pit);
    ASSERT_EQ(bar->SendWindow(), question);
    Answer(question, false);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(Workplace(2)->isChecked());
    EXPECT_TRUE(ToolbarShown());
    EXPECT_TRUE(bar->Button(QStringLiteral("tbr1Select"))->isChecked());
    Pick(Silo7);
    EXPECT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    question = Question(2);
    ASSERT_TRUE(question);
    // Route 2 has two variants: refused, its composition ends and the
    // workplace stays with it for another.
    Answer(question, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(2).Selected, 0);
    EXPECT_TRUE(Workplace(2)->isChecked());
    EXPECT_TRUE(ToolbarButtonEnabled("tbr1Select"));
    EXPECT_EQ(Route(1).Status, 0);
    TickWhileUnchanged(TicksPerMinute / 12, 4, route4);
}

// Route 4 works; workplace 2 held, "ВЫБОР", the intake pit and silo 7: route
// 2 over route 4's elevators and conveyors asks the question. "ПОДГ." pressed
// while it is open begins a preparation that waits for the answer; "ДА" lets
// it go on to a route that is prepared and starts beside route 4.
TEST_F(JoinQuestion, APreparationBegunWhileTheQuestionIsOpenWaitsForTheAnswer)
{
    Work(4, Silo6, Silo7, QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const PlantView route4 = View(4);

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    Pick(Pit);
    Pick(Silo7);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    frmSend* question = Question(2);
    ASSERT_TRUE(question);
    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Prepare");
    ASSERT_EQ(Route(2).PrepareDelay, 2) << qPrintable(Failure());
    TickWhileUnchanged(TicksPerMinute / 2, 4, route4);
    EXPECT_EQ(Route(2).Status, 1) << qPrintable(Route(2).Label);

    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(4).Status, 4);
    EXPECT_EQ(Route(4).Label, route4.label);
}

// Route 2 (the intake pit to silo 7) works; workplace 4 composes route 4 over
// its elevators and conveyors and asks. The question stays open for half a
// minute of station time, with nothing moved; "ДА", the silo numbers typed:
// route 4 is prepared and starts, and route 2 works on with its machines,
// status and label, and nothing failed.
TEST_F(JoinQuestion, YesFromAWorkplacePreparesAndStartsTheJoinedRoute)
{
    Work(2, Pit, Silo7, QString(), QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    const PlantView route2 = View(2);
    const QString log = DailyLog();
    const qsizetype archived = ArchiveLines().size();

    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = Question(4);
    ASSERT_TRUE(question);
    TickWhileUnchanged(TicksPerMinute / 2, 2, route2);
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    TypeSiloNumber(Silo6, QStringLiteral("6"));
    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareAndStart(4);
    ASSERT_FALSE(HasFatalFailure());

    // Route 2's items (its flaps among them) run and show as they did.
    const PlantView now = View(2);
    EXPECT_EQ(now.status, route2.status);
    EXPECT_EQ(now.label, route2.label);
    EXPECT_EQ(now.labelColour, route2.labelColour);
    for (size_t k = 0; k < route2.runStates.size(); ++k) {
        if (station->tables.EquipState[k + 1].RouteMarks[1] > 0) {
            EXPECT_EQ(now.runStates[k], route2.runStates[k]) << "item " << k + 1;
            EXPECT_EQ(now.pictures[qsizetype(k)], route2.pictures[qsizetype(k)]) << "item " << k + 1;
        }
    }
    EXPECT_EQ(MovesLogged(log).join(QLatin1Char('\n')).toStdString(), "");
    for (const QString& line : ArchiveLines().mid(archived))
        EXPECT_TRUE(line.contains(QStringLiteral("МАРШРУТА4:")) || line.contains(QStringLiteral("МАРШРУТ4:")))
            << qPrintable(line);
}

}  // namespace
}  // namespace granary
