// A station in network mode whose controllers.ini names two Modbus TCP PLCs:
// its own start-up loads the Modbus TCP client, which connects to both
// libmodbus servers, polls them and echoes the first PLC's heartbeat.
#include "fieldbus/opc_server.h"
#include "model/images.h"
#include "startup/proc_polling.h"
#include "startup/station.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/modbus_tcp_server.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/station_builder.h"
#include "support/temp_station.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

TEST(ModbusTcpStartup, TheStationsStartUpLoadsTheClientWhichPollsAndEchoesTheHeartbeat)
{
    test::TestApp();
    test::ModbusTcpServer plc2;
    test::ModbusTcpServer plc3;
    ASSERT_TRUE(plc2.IsListening() && plc3.IsListening());
    test::TempStation dir;
    test::StationBuilder builder(QStringLiteral("elev"));
    builder.SetControl(QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), QStringLiteral("1;0"));
    builder.SetControl(QStringLiteral("[КОМПОРТ]"), QStringLiteral("0"));
    const QString ini = builder.DataFile(QStringLiteral("controllers.ini"));
    builder.SetIni(ini, QStringLiteral("COMMON"), QStringLiteral("NumControllers"), QStringLiteral("3"));
    // The heartbeat is set once and never changes again: the watchdog would
    // count the link lost (and forget the heartbeat it saw) once this much
    // time passed after it, which a busy machine may take to run the test.
    builder.SetIni(ini, QStringLiteral("COMMON"), QStringLiteral("Time_Connect_PLC"), QStringLiteral("600000"));
    // Controller 2 has its heartbeat on coil 0 (card 1, channel 1) and takes
    // the echo on coil 7; controller 3 has no heartbeat.
    for (int c : { 2, 3 }) {
        const QString section = QStringLiteral("Controller_%1").arg(c);
        const quint16 port = c == 2 ? plc2.Port() : plc3.Port();
        const std::pair<const char*, QString> keys[] = { { "Exist", "True" }, { "Communication", "1" },
            { "Protocol", "4" }, { "IP_addr", "127.0.0.1" }, { "Port", QString::number(port) },
            { "ConnecToPlc", c == 2 ? "True" : "False" }, { "ContolPlc", "2" }, { "CardPlc", "1" },
            { "ChanPlc", "1" }, { "ContolScada", "2" }, { "CardScada", "1" }, { "ChanScada", "8" },
            { "AddrContr", "1" }, { "NumSlots", "2" }, { "St_1", "DO_16" }, { "St_2", "AI_2" } };
        for (const auto& [key, value] : keys)
            builder.SetIni(ini, section, QString::fromLatin1(key), value);
    }
    ASSERT_TRUE(builder.Write(dir.Path())) << qPrintable(builder.Error());
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd end;
    Station station(dir.Path(), dialogs, clock, end);
    frmProcPolling polling(station);
    ASSERT_TRUE(polling.Form_Load());

    const frmModbusTCP& client = station.fieldBus.modbusTCP;
    ASSERT_TRUE(client.Loaded());
    EXPECT_EQ(client.SocketCount(), 2);
    EXPECT_EQ(station.tables.Controllers[1].SocketIndex, 1);
    EXPECT_EQ(station.tables.Controllers[2].SocketIndex, 2);
    plc2.SetCoil(0, true);
    plc3.SetInputRegister(1, 1234);
    // Nine ticks of 200 ms poll every coil and register once.
    ASSERT_TRUE(test::WaitFor([&] { return plc2.Connections() == 1 && plc3.Connections() == 1; }, test::EventWaitMs));
    EXPECT_TRUE(test::WaitFor([&] { return station.tables.Images.AnalogInputs.At(2, 1, 1) == 1234; }, test::EventWaitMs));
    EXPECT_TRUE(test::WaitFor([&] { return plc2.Coil(7); }, test::EventWaitMs)) << "the heartbeat's echo";
    EXPECT_TRUE(test::WaitFor([&] { return station.tables.Controllers[1].HeartbeatSeen; }, test::EventWaitMs));
    EXPECT_EQ(end.Calls(), 0);
}

TEST(OpcStartup, AStationWithOpcTalksToItsInProcessItemTable)
{
    test::TestApp();
    test::TempStation dir;
    test::StationBuilder builder(QStringLiteral("elev"));
    builder.SetControl(QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), QStringLiteral("1;0"));
    builder.SetControl(QStringLiteral("[КОМПОРТ]"), QStringLiteral("0"));
    const QString ini = builder.DataFile(QStringLiteral("controllers.ini"));
    const std::pair<const char*, const char*> keys[] = { { "OPC_Enable", "True" }, { "OPC_Name", "Plc.Server.1" },
        { "OPC_Connect_Name", "S7:[PLC]" }, { "OPC_Time_Delay", "0" }, { "OPC_Tag_Array", "False" },
        { "OPC_Tag_Connect_Read", "HB_R" }, { "OPC_Tag_ConectWrite", "HB_W" } };
    for (const auto& [key, value] : keys)
        builder.SetIni(ini, QStringLiteral("COMMON"), QString::fromLatin1(key), QString::fromLatin1(value));
    builder.SetIni(ini, QStringLiteral("Controller_1"), QStringLiteral("AddrContr"), QStringLiteral("1"));
    ASSERT_TRUE(builder.Write(dir.Path())) << qPrintable(builder.Error());
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd end;
    Station station(dir.Path(), dialogs, clock, end);
    frmProcPolling polling(station);
    ASSERT_TRUE(polling.Form_Load());

    ASSERT_TRUE(station.fieldBus.opcClientInside.Loaded());
    EXPECT_FALSE(station.fieldBus.modbusTCP.Loaded());
    InProcessOpcServer& server = station.fieldBus.opcServer;
    EXPECT_EQ(server.ProgId(), QStringLiteral("Plc.Server.1"));
    // The read-back of the outputs, byte by byte, after the ten ticks of the start delay.
    const QString block = station.tables.Controllers.OpcItemNames[2];
    ASSERT_FALSE(block.isEmpty());
    server.SetValue(block + QStringLiteral(".0"), 0x05);
    EXPECT_TRUE(test::WaitFor([&] { return station.tables.Images.InputWords.At(0, 0) == 0x05; }, test::EventWaitMs));
    end.End(0);
    EXPECT_FALSE(server.IsConnected()) << "disconnected at the end in work mode";
}

}  // namespace
}  // namespace granary
