// The properties window of a grain-stream regulator or a humidifier releases
// the device's interlocks ("ДЕБЛОКИРОВАНО") as the machine menu's
// "ДЕБЛОКИРОВАТЬ" does: refused, with the same word on the failure line and
// the box left clear, for a device that a route starting or working runs;
// a device no route holds is released.
#include "support/demo_description.h"
#include "ui/main/device_menus.h"
#include "ui/main/device_property_dialogs.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/operator_dialogs.h"
#include "ui/main/route_operator_steps.h"

#include <QCheckBox>
#include <QPushButton>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Regulator = 51;  // УРЗ 1
constexpr int Humid = 53;  // Увлажнитель 1, in no route
constexpr int Gate6 = 31;  // Задвижка силоса 6

template <typename Dialog> Dialog* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class DeviceDeblockUnderRoute : public test::RouteOperatorSteps, public ::testing::WithParamInterface<int>
{
protected:
    // Route 4 draws silo 6 through the regulator under its gate onto the
    // lower gallery.
    QString Description() const override
    {
        QString text = test::DemoDescription();
        const QString route4 = QStringLiteral("route 4 items=23,31,34,");
        EXPECT_TRUE(text.contains(route4));
        return text.replace(route4, QStringLiteral("route 4 items=23,31,51,34,"));
    }
    quint8 Blocked(int i) const { return station->tables.EquipState[size_t(i)].Blocked; }
    // "Свойства" of the device's own menu, as the operator reaches it: a pick
    // on its panel, a right press, the item.
    template <typename Dialog> Dialog* Properties(int index, const char* item)
    {
        const auto panel = window->Canvas()->devicePanel(index);
        EXPECT_TRUE(panel.has_value()) << index;
        const QPoint at = panel ? panel->Frame.center() / 15 : QPoint();
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, at);
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, at);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->hide();
        QAction* action = window->Dialogs()->DeviceMenus().Item(QString::fromLatin1(item));
        EXPECT_TRUE(action && action->isEnabled()) << item;
        if (action)
            action->trigger();
        return OpenDialog<Dialog>();
    }
    // A click on the box's indicator (the box is wider than its caption).
    static void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
};

TEST_P(DeviceDeblockUnderRoute, IsRefusedForADeviceOfARunningRouteAndGrantedForOneNoRouteHolds)
{
    StartFromWorkplace(4, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !Runs(Conveyor3); ++k)
        RouteOperatorSteps::Tick();
    ASSERT_TRUE(Route(4).Status == 3 || Route(4).Status == 4) << qPrintable(Route(4).Label);
    ASSERT_EQ(Blocked(Regulator), 0);
    plant->mainWindow.FailureMsg.clear();
    const qsizetype logged = DailyLog().size();

    frmURZ* urz = Properties<frmURZ>(Regulator, "mnuURZProp");
    ASSERT_NE(urz, nullptr);
    ASSERT_FALSE(urz->chkDeblock()->isChecked());
    Tick(urz->chkDeblock());
    EXPECT_TRUE(Failure().startsWith(QStringLiteral("ДЕБЛОКИРОВКА НЕВОЗМОЖНА! УРЗ 1 В МАРШРУТЕ 4")))
        << qPrintable(Failure());
    EXPECT_FALSE(urz->chkDeblock()->isChecked());
    EXPECT_EQ(Blocked(Regulator), 0);
    QTest::mouseClick(urz->cmdCancel(), Qt::LeftButton);
    EXPECT_FALSE(LogSince(logged).contains(QStringLiteral("ДЕБЛОКИРОВАНО"))) << qPrintable(LogSince(logged));

    // The humidifier beside it is in no route.
    plant->mainWindow.FailureMsg.clear();
    prop_Humidifier* hum = Properties<prop_Humidifier>(Humid, "mnuHumidifierProp");
    ASSERT_NE(hum, nullptr);
    Tick(hum->chkDeblock());
    EXPECT_TRUE(hum->chkDeblock()->isChecked());
    EXPECT_EQ(Blocked(Humid), 1);
    EXPECT_TRUE(Failure().isEmpty()) << qPrintable(Failure());
    EXPECT_EQ(LogSince(logged).count(QStringLiteral("ДЕБЛОКИРОВАНО")), 1) << qPrintable(LogSince(logged));
    QTest::mouseClick(hum->cmdCancel(), Qt::LeftButton);

    // The route goes on as before: its source gate opens.
    for (int k = 0; k < 3000 && Run(Gate6) != 1; ++k)
        RouteOperatorSteps::Tick();
    EXPECT_EQ(Run(Gate6), 1);
    EXPECT_NE(Route(4).Status, 0) << qPrintable(Route(4).Label);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DeviceDeblockUnderRoute, ::testing::Values(1, 10), test::SpeedName);

}  // namespace
}  // namespace granary
