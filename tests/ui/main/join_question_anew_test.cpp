// The join question answers for the composition it was asked about. Route 4
// works; workplace 2, "ВЫБОР", the intake pit and silo 7: route 2 over route
// 4's machines asks "Вы хотите использовать маршрут № 2!". Silo 8 picked
// composes route 2 anew, and a "НЕТ" given before the question is asked
// about the new composition cancels nothing: the window closes and the
// question comes back for the route as it now stands, whose "НЕТ" then
// cancels it; route 4 works on. At 1x and 10x.
#include "ui/main/route_operator_steps.h"

#include <QLabel>
#include <QPushButton>

namespace granary {
namespace {

using namespace test::demo;

class JoinQuestionAnew : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
};

TEST_P(JoinQuestionAnew, ANoAboutTheFormerCompositionLeavesTheNewOneAskedAgain)
{
    WorkFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Select(2, Pit, Silo7);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    QPointer<frmSend> question = JoinQuestion();
    ASSERT_TRUE(question);
    const RouteListRecord toSilo7 = Route(2).Equipment;

    // Silo 8 picked at once, and "НЕТ" on the window still about silo 7.
    Pick(Silo8);
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    const RouteListRecord toSilo8 = Route(2).Equipment;
    ASSERT_NE(toSilo8, toSilo7);
    ASSERT_TRUE(question && question->isVisible());
    QTest::mouseClick(question->cmdNO(), Qt::LeftButton);
    EXPECT_EQ(Route(2).Selected, 1);
    EXPECT_TRUE(Route(2).Equipment == toSilo8);
    EXPECT_TRUE(Route(2).JoinUnanswered);

    // Asked again, its "НЕТ" is about silo 8's composition, and cancels it.
    question = JoinQuestion();
    ASSERT_TRUE(question) << "not asked again";
    EXPECT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № 2!")))
        << qPrintable(question->Label1()->text());
    Answer(question, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(2).Selected, 0);
    EXPECT_FALSE(Route(2).JoinUnanswered);
    RunSeconds(5);
    EXPECT_EQ(Route(4).Status, 4) << qPrintable(Route(4).Label) << qPrintable(Failure());
}

INSTANTIATE_TEST_SUITE_P(Speeds, JoinQuestionAnew, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
