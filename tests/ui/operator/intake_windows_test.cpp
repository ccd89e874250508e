// The wagon number and barcode test windows on screen, opened the way the
// element menus open them (IntakeWindows through the window registry).
#include "exchange/truck_intake.h"
#include "model/images.h"
#include "support/event_wait.h"
#include "support/machine_plant.h"
#include "support/test_app.h"
#include "ui/operator/intake_windows_ui.h"
#include "ui/operator/window_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives the barcode test window and the wagon number window on a simulated plant. Register
// connects IntakeWindows to the registry, Show opens a window through it, and BarcodeWindow or
// WagonWindow then returns the open window, or null if there is none. Input goes in at the
// widgets; results are read from the plant's recorded frames and queries and from the intake
// state, which the tests also write to directly.
constexpr int Reader = 5;
constexpr int Silo = 9;

QString Png(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

struct IntakeWindowsTest : ::testing::Test
{
    IntakeWindowsTest()
    {
        TestApp();
        // The barcode window depends on Chan[2]: the demonstration test later zeroes its
        // Controller, and no window opens.
        plant.AddItem(Reader, 1, 37).Chan[2] = { 0, 1, 1, 0 };
        plant.AddItem(Silo, 7, 23);
        // The route's start is an element number kept as text, padded with spaces to 32
        // characters; here it matches Reader.
        plant.tables.Routes[0].NumBegTerminal = QStringLiteral("5").leftJustified(32);
        windows.Register(registry);
    }

    MachinePlant plant;
    IntakeWindows windows { plant.ctx };
    WindowRegistry registry;
};

TEST_F(IntakeWindowsTest, BarcodeTestWindowShowsOnlyTheCodeRowInNetworkMode)
{
    plant.settings.WorkMode = true;
    ASSERT_TRUE(registry.Show({ MenuWindow::frmStatusEquip, Reader }));
    frmStatusEquip* w = windows.BarcodeWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ПРОСМОТР ШТРИХКОДА"));
    EXPECT_FALSE(w->ButtonPanel()->isVisible());
    EXPECT_EQ(w->height(), 3 * w->txtStroke()->sizeHint().height());
    // click() fires the button even though its panel is hidden.
    w->Command(9)->click();
    ASSERT_EQ(plant.frames.size(), 1u);
    EXPECT_EQ(plant.frames[0][4], 36);
    EXPECT_TRUE(w->grab().save(Png("frmStatusEquip_network.png")));

    // The code box follows the reader's last classified card.
    plant.ctx.intake.TruckCardCode[0] = QStringLiteral("0103340102271");
    plant.ctx.intake.LastCardKind[0] = CardKind::Truck;
    // The box catches up while events are processed, so the check polls for up to EventWaitMs
    // instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->txtStroke()->text() == QStringLiteral("0103340102271"); }, EventWaitMs));
    w->close();
}

TEST_F(IntakeWindowsTest, BarcodeTestWindowFeedsTheReaderInDemonstration)
{
    ASSERT_TRUE(registry.Show({ MenuWindow::frmStatusEquip, Reader }));
    frmStatusEquip* w = windows.BarcodeWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->ButtonPanel()->isVisible());
    EXPECT_EQ(w->Command(8)->text(), QStringLiteral("УБОРКА 1"));
    QTest::mouseClick(w->Command(8), Qt::LeftButton);
    EXPECT_TRUE(plant.images.PlatformBusy[0]);
    QTest::mouseClick(w->cmdClear(), Qt::LeftButton);
    EXPECT_EQ(plant.frames.back(), (std::vector<int> { 1, 1, 0, 4, 35, 1 }));
    EXPECT_TRUE(w->grab().save(Png("frmStatusEquip.png")));
    w->close();

    // An element without a reader node opens nothing.
    plant.tables.Equip[Reader].Chan[2].Controller = 0;
    windows.ShowBarcodeTest(Reader);
    // Null here also requires that the close above dropped the first window, so w must not be used
    // after it.
    EXPECT_FALSE(windows.BarcodeWindow());
}

TEST_F(IntakeWindowsTest, WagonWindowAsksAndForgetsItsAnswerWhenClosed)
{
    ASSERT_TRUE(registry.Show({ MenuWindow::frmWagNum, Silo, 0 }));
    frmWagNum* w = windows.WagonWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ВВОД НОМЕРА ВАГОНА"));
    EXPECT_TRUE(w->Timer1().isActive());
    // Weighting the first seven digits 2,1,2,1,2,1,2 and adding the digits of the products gives
    // 2+2+6+4+1+6+5 = 26. A last digit of 4 completes 30, so 12345674 passes and 12345675 does
    // not.
    QTest::keyClicks(w->Text1(), QStringLiteral("12345675"));
    QTest::mouseClick(w->cmdYES(), Qt::LeftButton);
    EXPECT_EQ(w->Label1()->text(), QStringLiteral("НЕДОПУСТИМЫЙ НОМЕР ВАГОНА!\r\nПОВТОРИТЕ ВВОД!"));
    // The refused entry is wiped, otherwise the next digits would be appended to it.
    EXPECT_TRUE(w->Text1()->text().isEmpty());
    EXPECT_TRUE(w->grab().save(Png("frmWagNum.png")));
    QTest::keyClicks(w->Text1(), QStringLiteral("12345674"));
    QTest::mouseClick(w->cmdYES(), Qt::LeftButton);
    // One query in all, so the refused number sent none.
    EXPECT_EQ(plant.tcpQueries.size(), 1u);
    EXPECT_TRUE(w->Label1()->text().isEmpty());

    // A reply is planted by hand so that its reset on closing can be seen.
    plant.ctx.intake.WagonReply = 3;
    w->close();
    EXPECT_EQ(plant.ctx.intake.WagonReply, 0);

    // A route that starts at no number opens no window.
    plant.tables.Routes[0].NumBegTerminal = QStringLiteral("Яма").leftJustified(32);
    windows.ShowWagonNumber(Silo, 0);
    EXPECT_FALSE(windows.WagonWindow());
}

}  // namespace
}  // namespace granary::test
