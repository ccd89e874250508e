// The real program on a copy of the demonstration station with its Modbus RTU
// link on a pseudo-terminal: in network mode a libmodbus server playing the
// devices sees the terminal device's two writes, then the cyclic read; in
// demonstration mode the line stays silent for a whole run.
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "support/demo_description.h"
#include "support/event_wait.h"
#include "support/modbus_pty_server.h"
#include "support/pty_pair.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace granary {
namespace {

constexpr int ControllerPort = 1;
constexpr int ModbusPort = 3;

// However busy the machine, the program starts and ends well within this.
constexpr int RunBoundMs = 60000;

void StartHeadless(QProcess& process, const QString& folder, int exitAfterMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    process.setProcessEnvironment(env);
    // Nobody reads the program's output while the test waits on the line, so
    // it goes straight to the test's own and can never fill a pipe.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(GRANARY_BINARY),
        { QStringLiteral("--station"), folder, QStringLiteral("--headless"), QStringLiteral("--exit-after"),
            QString::number(exitAfterMs) });
}

// The demonstration station with its Modbus RTU link on `modbus`, in network
// or demonstration mode.
void WriteStation(const QString& folder, bool network, const test::PtyPair& controllers, const test::PtyPair& modbus)
{
    StationProject project;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(test::DemoDescription(), project, &error)) << qPrintable(error);
    QStringList& control = project.TextFiles[QStringLiteral("control.ini")];
    ASSERT_TRUE(SetSectionValue(control, QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), network ? QStringLiteral("1;0") : QStringLiteral("0;0")));
    ASSERT_TRUE(SetSectionValue(control, QStringLiteral("[КОМПОРТ]"), QString::number(ControllerPort)));
    QStringList& link = project.TextFiles[project.DataFolder + QStringLiteral("/zizazoz_e.ini")];
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("Enabled"), QStringLiteral("True"));
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("CommPort"), QString::number(ModbusPort));
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("Settings"), QStringLiteral("9600,n,8,1"));
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("Period"), QStringLiteral("200"));
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("req1"), QStringLiteral("03 03 00 64 00 04"));
    project.TextFiles[QStringLiteral("comports.ini")] = { QStringLiteral("[COM]"),
        QStringLiteral("%1=%2").arg(ControllerPort).arg(controllers.SlaveName()),
        QStringLiteral("%1=%2").arg(ModbusPort).arg(modbus.SlaveName()) };
    ASSERT_TRUE(WriteStationFolder(folder, project, &error)) << qPrintable(error);
}

TEST(ModbusRtuStation, NetworkModeWritesTheTerminalDeviceThenPolls)
{
    test::PtyPair controllers;
    test::PtyPair modbus;
    ASSERT_TRUE(controllers.IsValid() && modbus.IsValid());
    test::TempStation folder;
    ASSERT_NO_FATAL_FAILURE(WriteStation(folder.Path(), true, controllers, modbus));

    // Each request may keep the server waiting as long as a busy machine
    // takes to start the program; the server ends after the third.
    test::ModbusPtyServer server(modbus.MasterFd(), test::EventWaitMs / 1000);
    server.SetHolding(100, 1234);
    server.Serve({ { 16, 2 }, { 3, 1 } });
    // The long --exit-after only ends a program this test could not end.
    QProcess process;
    StartHeadless(process, folder.Path(), 10 * RunBoundMs);
    ASSERT_TRUE(process.waitForStarted(RunBoundMs));
    server.Join();
    EXPECT_EQ(process.state(), QProcess::Running) << "the program ended before it was told to";
    // SIGTERM keeps its default action: the program ends at once.
    process.terminate();
    if (!process.waitForFinished(RunBoundMs)) {
        process.kill();
        process.waitForFinished();
    }

    const std::vector<QByteArray> seen = server.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], QByteArray::fromHex("1006000000008A8B"));
    EXPECT_EQ(seen[1], QByteArray::fromHex("100600010000DB4B"));
    EXPECT_EQ(seen[2].left(6), QByteArray::fromHex("030300640004"));
}

TEST(ModbusRtuStation, DemonstrationModeLeavesTheLineSilent)
{
    test::PtyPair controllers;
    test::PtyPair modbus;
    ASSERT_TRUE(controllers.IsValid() && modbus.IsValid());
    test::TempStation folder;
    ASSERT_NO_FATAL_FAILURE(WriteStation(folder.Path(), false, controllers, modbus));

    // --exit-after counts from the end of the start-up, so a clean end means
    // the program ran five seconds with its link loaded, however long it took
    // to start. Nobody reads the line meanwhile: whatever the program wrote
    // waits on the far end, which the pair holds open.
    QProcess process;
    StartHeadless(process, folder.Path(), 5000);
    ASSERT_TRUE(process.waitForStarted(RunBoundMs));
    if (!process.waitForFinished(RunBoundMs)) {
        process.kill();
        process.waitForFinished();
        FAIL() << "the program did not end";
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray heard = modbus.ReadAvailable();
    EXPECT_TRUE(heard.isEmpty()) << "the line carried " << heard.toHex(' ').constData();
}

}  // namespace
}  // namespace granary
