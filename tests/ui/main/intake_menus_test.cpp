// The truck intake on the demonstration station: the platform's menu opens
// the barcode test window, whose sample cards reach the platform at the next
// tick, and the question window that confirms the end of a move.
#include "exchange/truck_intake.h"
#include "plant/plant_context.h"
#include "plant/status_element_view.h"
#include "support/demo_main_window.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/operator/intake_windows_ui.h"
#include "ui/operator/send_question_ui.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace granary {
namespace {

constexpr int Platform = 66;  // "Площадка 1"

class DemoIntake : public test::DemoRouteWindowTest
{
protected:
    void Choose(int item)
    {
        Pick(Platform);
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, Platform);
        const QPoint at = station->runtime.elements.Element(Platform)->Pixels().center();
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, at);
        QMenu* menu = window->Picking()->LastPopup();
        ASSERT_NE(menu, nullptr);
        menu->hide();
        QAction* action = window->Menus()->Item(QStringLiteral("mnuEquip1"), item);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << item;
        action->trigger();
    }
    frmSend* Send() const { return bar->SendWindow(); }
};

TEST_F(DemoIntake, TestWindowCardsReachThePlatform)
{
    ASSERT_EQ(station->tables.Equip[Platform].Name.trimmed(), QStringLiteral("Площадка 1"));
    Tick();  // the sample card of reader 0 is only acknowledged
    Choose(20);
    frmStatusEquip* test = window->Intake()->BarcodeWindow();
    ASSERT_NE(test, nullptr);
    ASSERT_TRUE(test->isVisible());

    QTest::mouseClick(test->Command(6), Qt::LeftButton);  // "ОТПРАВИТЬ НЕ С ТОЙ ПЛОЩ."
    Tick();
    ASSERT_NE(Send(), nullptr);
    EXPECT_EQ(Send()->Label1()->text(), QStringLiteral("Накладная не на ту площадку!\r\n"));
    EXPECT_TRUE(Send()->cmdExit()->isVisibleTo(Send()));
    QTest::mouseClick(Send()->cmdExit(), Qt::LeftButton);

    // The demonstration has no intake server: the request is built and dropped,
    // and nothing waits for an answer.
    QTest::mouseClick(test->Command(1), Qt::LeftButton);  // "ОТПРАВИТЬ ШТРИХ-АВТ1"
    Tick();
    EXPECT_EQ(plant->intake.IntakeEquip, 0);
    EXPECT_EQ(plant->intake.SentKind, 0);

    QTest::mouseClick(test->Command(8), Qt::LeftButton);  // "УБОРКА 1"
    Tick();
    EXPECT_EQ(IntakeState(station->tables.EquipState[Platform]).Occupied(), 1);
    // The simulated drive's control output and its feedback are on.
    Tick();
    EXPECT_EQ(station->tables.EquipState[Platform].InBits[0], 1);
    EXPECT_EQ(station->tables.EquipState[Platform].InBits[1], 1);
    const QStringList lines = ArchiveLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("ПЛOЩАДКА1(уборка)/09:00")) && line.endsWith(QStringLiteral("////"));
    })) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DemoIntake, TheEndOfAMoveIsConfirmedOnThePlatform)
{
    Choose(19);
    ASSERT_NE(Send(), nullptr);
    EXPECT_EQ(Send()->Label1()->text(), QStringLiteral("Подтвердите завершение перемещения!\r\n"));
    QTest::mouseClick(Send()->cmdYES(), Qt::LeftButton);
    EXPECT_EQ(IntakeState(station->tables.EquipState[Platform]).MoveConfirmed(), 1);
}

}  // namespace
}  // namespace granary
