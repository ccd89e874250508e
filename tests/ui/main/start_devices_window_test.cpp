// The widgets of the device exchange host paint what the host keeps.
#include "commands/command_layer.h"
#include "devices/device_collection.h"
#include "devices/start_devices.h"
#include "support/plant_fixture.h"
#include "ui/main/start_devices_window.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

class Idle : public ProcessDevice
{
public:
    bool IsActiveMode() const override { return false; }
};

// Reads the palette's Window role, not painted pixels, so the colour checks below see a background
// only if it is set through that role.
QColor Back(const QLabel& label)
{
    return label.palette().color(QPalette::Window);
}

TEST(StartDevicesWindow, TheExchangeLabelAndTheLogFollowTheHost)
{
    TestApp();
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    // Slot 3 holds a device that reports itself inactive, and it is in place before the host
    // loads.
    plant.devices.Items[3] = std::make_unique<Idle>();
    frmStartDevices host;
    host.Yield = [] {};
    QWidget main;
    main.resize(800, 600);
    main.show();
    // Built before the host loads, so the label found after the load shows that the window follows
    // the host's later changes.
    StartDevicesWindow window(host, main);
    EXPECT_EQ(window.lblExchange(), nullptr);  // nothing before the host loads

    DeviceHostServices services;
    services.commandPort = &plant.commands.DevicePort;
    services.workMode = &plant.commands.Devices;
    ShowStartDevicesForm(ctx, host, services);
    ASSERT_NE(window.lblExchange(), nullptr);
    EXPECT_EQ(window.lblExchange()->text(), QStringLiteral("обмен"));
    EXPECT_EQ(Back(*window.lblExchange()), QColor(Qt::black));
    EXPECT_EQ(window.cmdMillingBlend(), nullptr);
    // Integer division gives 680 / 15 = 45 and 255 / 15 = 17, so the label spans y 555 to 572 in a
    // 600 high window. QRect's bottom() is top + height - 1, hence the + 1.
    EXPECT_EQ(window.lblExchange()->geometry().bottom() + 1, 600 - 680 / 15 + 255 / 15);
    main.resize(1000, 700);  // the label keeps its distance to the bottom edge
    EXPECT_EQ(window.lblExchange()->y(), 700 - 680 / 15);
    SetExchangeIndicator(host, true, true);
    EXPECT_EQ(Back(*window.lblExchange()), QColor(0, 255, 0));
    // With the first flag kept true, the second alone turns the label from green to red.
    SetExchangeIndicator(host, true, false);
    EXPECT_EQ(Back(*window.lblExchange()), QColor(255, 0, 0));

    host.ShowText(QStringLiteral("[0] Listen"));
    EXPECT_EQ(window.txtLog()->toPlainText(), QStringLiteral("[0] Listen\n"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.cmdSendTestStart()->text(), QStringLiteral("Тестовая посылка \"СТАРТ"));
    window.cmdSendTestStart()->click();  // not a client: nothing is sent

    UnloadDevices(ctx, host);
    // The main window is still shown, so this means the label itself was hidden, not its parent.
    EXPECT_FALSE(window.lblExchange()->isVisible());
}

TEST(StartDevicesWindow, TheMillingBlendFlagMakesTheButtonEvenWhenTheHostDoesNotLoad)
{
    TestApp();
    frmStartDevices host;
    host.Settings.MillingBlendFlag = true;
    QWidget main;
    main.resize(800, 600);
    StartDevicesWindow window(host, main);
    // Shown after the button is made: isVisible() below needs a shown parent.
    main.show();
    ASSERT_NE(window.cmdMillingBlend(), nullptr);
    EXPECT_TRUE(window.cmdMillingBlend()->isVisible());
    EXPECT_EQ(window.lblExchange(), nullptr);
    window.cmdMillingBlend()->click();  // no blend window installed: nothing happens
}

}  // namespace
}  // namespace granary::test
