// The start-up reads the process devices' settings file, loads the device
// exchange host when the command port is on, and the program's end unloads it.
#include "commands/command_layer.h"
#include "commands/device_menus.h"
#include "devices/device_commands.h"
#include "devices/humidifier.h"
#include "devices/urz_device.h"
#include "model/tables.h"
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

// Each test fills the station folder through builder first and calls Start() after, because the
// start-up reads elev_Devices.ini; a setting written later would not be in the state the tests
// check.
struct DeviceHostRun : test::StartedStation
{
    // Gives the file's raw bytes rather than decoded text, so the checks can match the CRLF line
    // ends exactly as they stand on disk.
    QByteArray DevicesIni() const { return dir.ReadBytes(QStringLiteral("DATA/elev_Devices.ini")); }
};

// The test itself sets only ShowRichExpressionsFlag, so one start shows both directions: a value
// going from the file into the settings, and the other keys standing in the file afterwards.
TEST(DeviceHostLoad, WithoutDevicesOrPortTheFileGainsItsKeysAndNoHostLoads)
{
    DeviceHostRun run;
    run.builder.SetIni(run.builder.DataFile(QStringLiteral("elev_Devices.ini")), QStringLiteral("Common"),
        QStringLiteral("ShowRichExpressionsFlag"), QStringLiteral("True"));
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(run.station->runtime.startDevices.DevicesHostLoaded);
    EXPECT_TRUE(run.station->settings.devicesCommon.ShowRichExpressionsFlag);
    EXPECT_TRUE(run.DevicesIni().contains("DevicesInterval=1000\r\n"));
    // The match runs across the line end, so SocketFlag must also be the first key under its
    // section header.
    EXPECT_TRUE(run.DevicesIni().contains("[CommandPort]\r\nSocketFlag=False\r\n"));
}

TEST(DeviceHostLoad, TheCommandPortLoadsTheHostAndTheEndUnloadsIt)
{
    DeviceHostRun run;
    const QString ini = run.builder.DataFile(QStringLiteral("elev_Devices.ini"));
    run.builder.SetIni(ini, QStringLiteral("CommandPort"), QStringLiteral("SocketFlag"), QStringLiteral("True"));
    run.builder.SetIni(ini, QStringLiteral("CommandPort"), QStringLiteral("SocketAsServerFlag"), QStringLiteral("True"));
    // Port 0 lets the system pick a free port, so runs side by side do not collide; the check
    // below can therefore ask only for a port other than 0.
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
    // host and port are references into the station's runtime and are read again after this call,
    // so the end has to unload and close them while the station object stays alive.
    run.end.End(0);
    EXPECT_FALSE(host.DevicesHostLoaded);
    EXPECT_FALSE(port.IsOpen());
}

TEST(DeviceHostLoad, ThePlanMakesTheRegulatorWithItsOwnSettingsAndTheMenuReachesIt)
{
    DeviceHostRun run;
    // The first number, 43, is the one the device is later found under; 130 comes back as
    // IndexPic() and 2250 as the display's Left.
    EquipRecord& eq = run.builder.AddSlot(43, 130, 130, 2250, 8700);
    eq.Name = QStringLiteral("УРЗ 1");
    eq.TechNum = QStringLiteral("т/ч");
    eq.Chan[0].Controller = 5;
    eq.Chan[0].Channel = 2;
    const QString ini = run.builder.DataFile(QStringLiteral("elev_Devices.ini"));
    run.builder.SetIni(ini, QStringLiteral("Common"), QStringLiteral("DevicesDisplayLabelWidth"), QStringLiteral("1000"));
    // The device's own section bears the record's Name, so this text and eq.Name must stay
    // identical or the flag does not reach the regulator.
    run.builder.SetIni(ini, QStringLiteral("УРЗ 1"), QStringLiteral("IsWriteLogFlag"), QStringLiteral("True"));
    ASSERT_TRUE(run.Start());
    frmStartDevices& host = run.station->runtime.startDevices;
    // The devices read the settings file while the plan loads, so the host
    // loads for them and starts the value log the regulator asked for.
    ASSERT_TRUE(host.DevicesHostLoaded);
    EXPECT_TRUE(host.WriteLogTimer.isActive());
    // The cast gives null both when nothing is registered under 43 and when the object is of
    // another type, so the assertion below covers both before the pointer is used.
    auto* regulator = dynamic_cast<URZDevice*>(run.station->runtime.engine.Context().devices.Find(43));
    ASSERT_NE(regulator, nullptr);
    EXPECT_EQ(regulator->IndexPic(), 130);
    EXPECT_TRUE(regulator->IsWriteLogFlag);
    EXPECT_EQ(regulator->Display().FrameCaption, QStringLiteral("УРЗ 1"));
    // The label width of 1000 set under Common gives a display 1120 wide, 120 more than the
    // setting.
    EXPECT_EQ(regulator->Display().Width, 1120.0f);
    EXPECT_EQ(regulator->Display().Left, 2250);
    // Demonstration: the control window is not offered, and nothing is sent.
    PlantContext& plant = run.station->runtime.engine.Context();
    // The call returns true although only the message appears, so true does not mean that a window
    // opened.
    EXPECT_TRUE(DeviceSetTaskShow(plant, 43));
    EXPECT_TRUE(run.dialogs.Contains(QStringLiteral("В демонстрационном режиме устройство не активно!")));
    // One pass of the request loop is run by hand, so the test need not wait for a timer.
    DevicesRequestLoopTick(host);
    EXPECT_EQ(host.DevicePacketCounter, 0);
    EXPECT_EQ(regulator->Display().lab2.Caption, QStringLiteral("0"));
}

TEST(DeviceHostLoad, ThePlanMakesTheHumidifierFedByItsRegulatorAndTheLogDatabaseReadsIt)
{
    DeviceHostRun run;
    EquipRecord& urz = run.builder.AddSlot(43, 130, 130, 2250, 8700);
    urz.Name = QStringLiteral("УРЗ 1");
    urz.TechNum = QStringLiteral("т/ч");
    urz.Chan[0].Controller = 5;
    urz.Chan[0].Channel = 2;
    // 44 is the humidifier's slot number: this links the regulator to it, which GrainStreamGiven()
    // confirms after the start.
    urz.PosCode = 44;
    EquipRecord& eq = run.builder.AddSlot(44, 131, 131, 3450, 8550);
    eq.Name = QStringLiteral("Увлажнитель 1");
    eq.PictureFile = QStringLiteral("% т/ч л/ч");
    eq.Chan[0].Controller = 6;
    eq.AuxParams[0] = 3;
    eq.Flags = 0x10;
    ASSERT_TRUE(run.Start());
    PlantContext& plant = run.station->runtime.engine.Context();
    auto* humidifier = dynamic_cast<Humidifier*>(plant.devices.Find(44));
    ASSERT_NE(humidifier, nullptr);
    EXPECT_EQ(humidifier->IndexPic(), 131);
    EXPECT_TRUE(humidifier->GrainStreamGiven());
    // The caption lacks the record's number, unlike the regulator's, which repeats its whole Name.
    EXPECT_EQ(humidifier->Display().FrameCaption, QStringLiteral("Увлажнитель"));
    // Marked for the log database as the plan made it; the station hands
    // the database the object's values.
    EXPECT_EQ(plant.processLog.LogDBHumidifiers, (std::vector<qint16> { 44 }));
    // This must be set before the two calls below; slot 43 holds a device too, but no humidifier,
    // so it yields no values.
    ASSERT_TRUE(plant.processLog.humidifierValues);
    EXPECT_TRUE(plant.processLog.humidifierValues(44).has_value());
    EXPECT_FALSE(plant.processLog.humidifierValues(43).has_value());
    // Demonstration: the menu's window is not offered; the humidifier never
    // reports a grain-stream mode, so its regulator's stream is not handed
    // on, and nothing is sent.
    EXPECT_TRUE(DeviceSetTaskShow(plant, 44));
    EXPECT_TRUE(run.dialogs.Contains(QStringLiteral("В демонстрационном режиме устройство не активно!")));
    frmStartDevices& host = run.station->runtime.startDevices;
    DevicesRequestLoopTick(host);
    EXPECT_EQ(host.DevicePacketCounter, 0);
    EXPECT_EQ(plant.devices.HumidifierList, std::vector<int> { 44 });
    EXPECT_FALSE(humidifier->GrainStreamQual());
    // After the tick the grain-stream request is still not marked invalid: a stream that is not
    // handed on leaves the slot's mark unset.
    EXPECT_FALSE(humidifier->Requests()[Humidifier::GrainStreamSlot].ValueInvalid);
}

}  // namespace
}  // namespace granary
