// The real program on a copy of the demonstration station with its Modbus RTU
// link on a pseudo-terminal, a libmodbus server playing the devices: in
// network mode the terminal device gets its two writes, then the cyclic read
// goes out; in demonstration mode the line stays silent.
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "support/demo_description.h"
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

// Runs granary headless on `folder` for `ms` milliseconds of its own clock.
int RunHeadless(const QString& folder, int ms)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GRANARY_BINARY),
        { QStringLiteral("--station"), folder, QStringLiteral("--headless"), QStringLiteral("--exit-after"),
            QString::number(ms) });
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

std::vector<QByteArray> LineTraffic(bool network)
{
    test::PtyPair controllers;
    test::PtyPair modbus;
    EXPECT_TRUE(controllers.IsValid() && modbus.IsValid());
    test::TempStation folder;
    StationProject project;
    QString error;
    EXPECT_TRUE(ReadProjectDescription(test::DemoDescription(), project, &error)) << qPrintable(error);
    QStringList& control = project.TextFiles[QStringLiteral("control.ini")];
    EXPECT_TRUE(SetSectionValue(control, QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), network ? QStringLiteral("1;0") : QStringLiteral("0;0")));
    EXPECT_TRUE(SetSectionValue(control, QStringLiteral("[КОМПОРТ]"), QString::number(ControllerPort)));
    QStringList& link = project.TextFiles[project.DataFolder + QStringLiteral("/zizazoz_e.ini")];
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("Enabled"), QStringLiteral("True"));
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("CommPort"), QString::number(ModbusPort));
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("Settings"), QStringLiteral("9600,n,8,1"));
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("Period"), QStringLiteral("200"));
    SetIniValue(link, QStringLiteral("ModbusRTU"), QStringLiteral("req1"), QStringLiteral("03 03 00 64 00 04"));
    project.TextFiles[QStringLiteral("comports.ini")] = { QStringLiteral("[COM]"),
        QStringLiteral("%1=%2").arg(ControllerPort).arg(controllers.SlaveName()),
        QStringLiteral("%1=%2").arg(ModbusPort).arg(modbus.SlaveName()) };
    EXPECT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);

    test::ModbusPtyServer server(modbus.MasterFd(), 8);
    server.SetHolding(100, 1234);
    server.Serve({ { 16, 2 }, { 3, 1 } });
    EXPECT_EQ(RunHeadless(folder.Path(), 5000), 0);
    server.Join();
    return server.Seen();
}

TEST(ModbusRtuStation, NetworkModeWritesTheTerminalDeviceThenPolls)
{
    const std::vector<QByteArray> seen = LineTraffic(true);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], QByteArray::fromHex("1006000000008A8B"));
    EXPECT_EQ(seen[1], QByteArray::fromHex("100600010000DB4B"));
    EXPECT_EQ(seen[2].left(6), QByteArray::fromHex("030300640004"));
}

TEST(ModbusRtuStation, DemonstrationModeLeavesTheLineSilent)
{
    EXPECT_TRUE(LineTraffic(false).empty());
}

}  // namespace
}  // namespace granary
