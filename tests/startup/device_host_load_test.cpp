// The start-up reads the process devices' settings file, loads the device
// exchange host when the command port is on, and the program's end unloads it.
#include "commands/command_layer.h"
#include "devices/device_commands.h"
#include "startup/proc_polling.h"
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/started_station.h"
#include "support/station_builder.h"
#include "support/temp_station.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

struct DeviceHostRun : test::StartedStation
{
    QByteArray DevicesIni() const { return dir.ReadBytes(QStringLiteral("DATA/elev_Devices.ini")); }
};

TEST(DeviceHostLoad, WithoutDevicesOrPortTheFileGainsItsKeysAndNoHostLoads)
{
    DeviceHostRun run;
    run.builder.SetIni(run.builder.DataFile(QStringLiteral("elev_Devices.ini")), QStringLiteral("Common"),
        QStringLiteral("ShowRichExpressionsFlag"), QStringLiteral("True"));
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(run.station->runtime.startDevices.DevicesHostLoaded);
    EXPECT_TRUE(run.station->settings.devicesCommon.ShowRichExpressionsFlag);
    EXPECT_TRUE(run.DevicesIni().contains("DevicesInterval=1000\r\n"));
    EXPECT_TRUE(run.DevicesIni().contains("[CommandPort]\r\nSocketFlag=False\r\n"));
}

TEST(DeviceHostLoad, TheCommandPortLoadsTheHostAndTheEndUnloadsIt)
{
    DeviceHostRun run;
    const QString ini = run.builder.DataFile(QStringLiteral("elev_Devices.ini"));
    run.builder.SetIni(ini, QStringLiteral("CommandPort"), QStringLiteral("SocketFlag"), QStringLiteral("True"));
    run.builder.SetIni(ini, QStringLiteral("CommandPort"), QStringLiteral("SocketAsServerFlag"), QStringLiteral("True"));
    run.builder.SetIni(ini, QStringLiteral("CommandPort"), QStringLiteral("Port"), QStringLiteral("0"));
    ASSERT_TRUE(run.Start());
    frmStartDevices& host = run.station->runtime.startDevices;
    ASSERT_TRUE(host.DevicesHostLoaded);
    DeviceCommandPort& port = run.station->runtime.commands.DevicePort;
    EXPECT_TRUE(port.IsServer());
    EXPECT_NE(port.ListeningPort(), 0);
    EXPECT_TRUE(host.txtLog().contains(QStringLiteral("[0] Listen")));
    EXPECT_TRUE(host.lblExchange.Visible);
    EXPECT_TRUE(run.DevicesIni().contains("BindAddress=127.0.0.1\r\n"));
    run.end.End(0);
    EXPECT_FALSE(host.DevicesHostLoaded);
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace granary
