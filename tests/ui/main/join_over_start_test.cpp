// The join question over a route that is starting, on the demonstration main
// window. Route 1 (the intake pit to silo 1) starts from its workplace, its
// start warning ringing; workplace 2, "ВЫБОР", the intake pit and silo 7:
// route 2 over route 1's conveyor, elevators and flaps asks "Вы хотите
// использовать маршрут № 2!" … "Производить присоединение маршрута?". Silo
// 7's number typed composes route 2 anew over the same machines, and "ПОДГ."
// begins its preparation. Until the question is answered route 2 neither
// warns nor moves: its label stays, no flap, gate or pipe is commanded, and
// once route 1 works the bells are silent. "ДА" lets the preparation go on,
// its bell warning first; a silo number typed after "ДА" asks again. At 1x
// and 10x.
#include "ui/main/route_operator_steps.h"

#include <QLabel>

#include <string>
#include <utility>
#include <vector>

namespace granary {
namespace {

using namespace test::demo;

// The tool tip of a route's label while its preparation warns (a Latin C first).
const std::string Warning = "CИГНАЛИЗАЦИЯ ПЕРЕД ПОДГОТОВКОЙ!";

class JoinQuestionOverAStart : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    // The run and command states of every flap, gate and pipe of the plant.
    std::vector<std::pair<qint16, qint16>> FlapStates() const
    {
        const Tables& t = station->tables;
        std::vector<std::pair<qint16, qint16>> states;
        for (int i = 1; i <= t.EquipCount; ++i) {
            const qint16 mode = t.Equip[size_t(i)].Mode;
            if (mode == ElementMode::Flap1 || mode == ElementMode::Flap || mode == ElementMode::Flap3
                || mode == ElementMode::Gate || mode == ElementMode::Tube || mode == ElementMode::TubeG)
                states.emplace_back(t.EquipState[size_t(i)].RunState, t.EquipState[size_t(i)].CmdState);
        }
        return states;
    }
    std::string ToolTip(int n) { return plant->mainWindow.RouteLabel(n).ToolTipText.toStdString(); }
};

TEST_P(JoinQuestionOverAStart, ACompositionMadeAnewWaitsForTheOpenQuestion)
{
    StartFromWorkplace(1, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    Tick();
    ASSERT_TRUE(BellsRing());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    Pick(Pit);
    Pick(Silo7);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    QPointer<frmSend> question = JoinQuestion();
    ASSERT_TRUE(question);
    ASSERT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № 2!")))
        << qPrintable(question->Label1()->text());
    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Prepare");
    ASSERT_EQ(Route(2).PrepareDelay, 2) << qPrintable(Failure());
    EXPECT_NE(ToolTip(2), Warning);

    const auto flaps = FlapStates();
    const std::string toolTip = ToolTip(2);
    const QString label = Route(2).Label;
    const qsizetype logged = DailyLog().size();
    // Route 1 comes to work, and half a minute more passes.
    for (int k = 0; k < 3000 && Route(1).Status != 4; ++k) {
        Tick();
        ASSERT_EQ(FlapStates(), flaps) << "after " << k + 1 << " ticks";
        ASSERT_EQ(ToolTip(2), toolTip) << "after " << k + 1 << " ticks";
    }
    ASSERT_EQ(Route(1).Status, 4) << qPrintable(Route(1).Label) << qPrintable(Failure());
    for (int k = 0; k < 30 * TicksPerSecond; ++k) {
        Tick();
        ASSERT_FALSE(BellsRing()) << "after " << k + 1 << " ticks with route 1 working";
        ASSERT_EQ(FlapStates(), flaps);
        ASSERT_EQ(ToolTip(2), toolTip);
    }
    EXPECT_EQ(Route(2).Status, 1);
    EXPECT_EQ(Route(2).Label, label);
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("МАРШРУТА 2"))) << qPrintable(LogSince(logged));
    ASSERT_TRUE(question && question->isVisible());
    EXPECT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № 2!")));

    // "ДА": the preparation warns before anything moves.
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    Tick();
    EXPECT_TRUE(BellsRing());
    EXPECT_EQ(ToolTip(2), Warning);
    EXPECT_EQ(FlapStates(), flaps);
    EXPECT_EQ(Route(1).Status, 4);
}

// Answered "ДА", the question comes again when silo 7's number is typed,
// and route 2's preparation begun meanwhile waits for the second answer.
TEST_P(JoinQuestionOverAStart, ANumberTypedAfterYesAsksAgain)
{
    StartFromWorkplace(1, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    Pick(Pit);
    Pick(Silo7);
    QPointer<frmSend> question = JoinQuestion();
    ASSERT_TRUE(question);
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());

    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    question = JoinQuestion();
    ASSERT_TRUE(question) << "no question after the silo number";
    EXPECT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № 2!")));
    Press("tbr1Prepare");
    ASSERT_EQ(Route(2).PrepareDelay, 2) << qPrintable(Failure());
    const auto flaps = FlapStates();
    for (int k = 0; k < 10 * TicksPerSecond; ++k) {
        Tick();
        ASSERT_NE(ToolTip(2), Warning) << "after " << k + 1 << " ticks";
        ASSERT_EQ(FlapStates(), flaps);
    }
    Answer(question, true);
    ASSERT_FALSE(HasFatalFailure());
    Tick();
    EXPECT_EQ(ToolTip(2), Warning);
}

INSTANTIATE_TEST_SUITE_P(Speed, JoinQuestionOverAStart, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
