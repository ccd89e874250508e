// The bell-failure window on screen: both variants, its buttons and the
// answer of the route that asked.
#include "routes/sequencing/bell_failure.h"
#include "routes/sequencing/route_cycle.h"
#include "support/plant_fixture.h"
#include "ui/operator/bell_failure_ui.h"
#include "support/test_app.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives the bell-failure window with mouse clicks over a plant fixture and checks both of its
// faces: the question put for a route and the notice of the test mode. The window is built first,
// on the same plant context that the Show call receives, and that call makes it visible. The
// route's answer is then read back by route number, -1 after cmdNO and 1 after cmdYES.
TEST(BellFailureWindow, StartVariantAnswersForTheRouteThatAsked)
{
    TestApp();
    PlantFixture p;
    PlantContext plant = p.Context();
    frmBellFailure window(plant);

    ShowBellFailureForRoute(plant, 3);
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ОШИБКА ЗВОНКА"));
    EXPECT_EQ(window.labSend()->text(), QStringLiteral("НЕТ ЗВУКОВОЙ СИГНАЛИЗАЦИИ!  ПРОДОЛЖАТЬ РАБОТУ?"));
    EXPECT_TRUE(window.cmdYES()->isVisible());
    EXPECT_TRUE(window.cmdNO()->isVisible());
    EXPECT_FALSE(window.cmdOk()->isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmBellFailure.png")));

    QTest::mouseClick(window.cmdNO(), Qt::LeftButton);
    // Zero is neither answer, so the -1 below must have been written by the call.
    qint16 answer = 0;
    EXPECT_TRUE(BellFailureAnswerOf(plant, 3, answer));
    EXPECT_EQ(answer, -1);
    // A refusal leaves the window up as an instruction without buttons, so the test closes it
    // itself; closing also clears Loaded.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.labSend()->text(), QStringLiteral("ПУСК ПРЕКРАЩЕН! ОТОЖМИТЕ КНОПКУ С НОМЕРОМ МАРШРУТА!"));
    EXPECT_FALSE(window.cmdYES()->isVisible());
    EXPECT_FALSE(window.cmdNO()->isVisible());
    window.close();
    EXPECT_FALSE(p.routeCycle.BellFailure.Loaded);

    // The closed window object serves again, now for route 4, and a yes hides it without a further
    // notice.
    ShowBellFailureForRoute(plant, 4);
    QTest::mouseClick(window.cmdYES(), Qt::LeftButton);
    EXPECT_TRUE(BellFailureAnswerOf(plant, 4, answer));
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(BellFailureWindow, TestVariantShowsOnlyOk)
{
    TestApp();
    PlantFixture p;
    PlantContext plant = p.Context();
    frmBellFailure window(plant);
    // Set before the call, so that this showing takes the variant with one button.
    p.routeCycle.BellFailure.BellTestMode = -1;
    ShowBellFailure(plant);
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.labSend()->text(), QStringLiteral("ЗВУКОВАЯ СИГНАЛИЗАЦИЯ НЕ РАБОТАЕТ!"));
    EXPECT_FALSE(window.cmdYES()->isVisible());
    EXPECT_FALSE(window.cmdNO()->isVisible());
    EXPECT_TRUE(window.cmdOk()->isVisible());
    EXPECT_TRUE(
        window.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmBellFailure_test.png")));
    QTest::mouseClick(window.cmdOk(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(p.dialogs.Texts().isEmpty());  // the window answered, not the dialog service
}

}  // namespace
}  // namespace granary::test
