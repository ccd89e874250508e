// The single-instance lock as the real program meets it: only a station
// running on the same folder keeps a second copy out; whatever a station
// killed at some moment left in the lock file, or a lock file that cannot
// be written, keeps no station from its folder; and a folder where no lock
// file can be made is held by one station all the same.
#include "demo_station_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTcpSocket>

#include <csignal>
#include <sys/resource.h>

namespace granary {
namespace {

// A copy on a folder whose station runs ends at once, silently, with 0.
void ExpectASecondCopyEndsSilently(const test::TempStation& dir)
{
    test::StationProcess second;
    second.Start(dir.Path(), true);
    ASSERT_TRUE(second.WaitForEnd()) << "the second copy did not end";
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.process.readAllStandardError().isEmpty());
    EXPECT_TRUE(second.process.readAllStandardOutput().isEmpty());
}

TEST(StationLock, ALockNoStationOfTheFolderHoldsIsTakenOver)
{
    // A station that runs on a folder of its own: its process number in a
    // lock left on another folder names a running station, but not one of
    // that folder.
    test::TempStation elsewhere;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(elsewhere, QStringLiteral("127.0.0.81"), &error)) << qPrintable(error);
    test::StationProcess other;
    other.Start(elsewhere.Path(), true);
    ASSERT_TRUE(other.WaitWhileRunning([&] { return test::FirstScans(elsewhere) == 1; }));
    const QByteArray otherPid = QByteArray::number(other.process.processId());

    const struct
    {
        const char* name;
        QByteArray lock;
    } cases[] = {
        { "empty (killed as the lock appeared)", QByteArray() },
        { "unreadable", QByteArray::fromHex("9f00c3ff1a2b7e0d0a41fe") },
        { "a running program that is no station", QByteArray::number(QCoreApplication::applicationPid()) + "\n" },
        { "the station of another folder", otherPid + "\n" },
        { "the station of another folder, as the lock of an older build names it",
            otherPid + "\ngranary\n" + QSysInfo::machineHostName().toUtf8() + "\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.82"), &error)) << qPrintable(error);
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("granary.lock"), c.lock));

        test::StationProcess station;
        station.Start(dir.Path(), true);
        if (!station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; })) {
            ADD_FAILURE() << "the station did not start: " << station.process.readAllStandardError().toStdString();
            continue;
        }
        // Taken over, the lock keeps the folder to this station.
        ExpectASecondCopyEndsSilently(dir);
        EXPECT_EQ(station.process.state(), QProcess::Running);
        station.process.terminate();
        EXPECT_TRUE(station.WaitForEnd());
    }
    other.process.terminate();
    EXPECT_TRUE(other.WaitForEnd());
}

TEST(StationLock, ALockThatCannotBeWrittenKeepsNoStationFromItsFolder)
{
    test::TempStation dir;
    QString error;
    const QString address = QStringLiteral("127.0.0.83");
    ASSERT_TRUE(test::WriteDemoStation(dir, address, &error)) << qPrintable(error);
    // No file of the program may grow past one byte, as on a full disk (and
    // unlike a file's permissions, for root too); the program that goes past
    // it gets the error, not the signal that would end it.
    test::StationProcess station;
    station.Start(dir.Path(), false, [] {
        const struct rlimit oneByte = { 1, 1 };
        ::setrlimit(RLIMIT_FSIZE, &oneByte);
        ::signal(SIGXFSZ, SIG_IGN);
    });
    // Its logs cannot be written either: the main window's remote command
    // server listening shows the station past its lock.
    // A refused connection leaves the socket unconnected; it asks again until
    // the server takes it.
    QTcpSocket client;
    ASSERT_TRUE(station.WaitWhileRunning([&] {
        if (client.state() == QAbstractSocket::UnconnectedState)
            client.connectToHost(address, 2200);
        return client.state() == QAbstractSocket::ConnectedState;
    })) << "the station did not start: "
        << station.process.readAllStandardError().toStdString();
    client.disconnectFromHost();
    const QString line = QStringLiteral("granary: cannot write the lock file %1/granary.lock").arg(dir.Path());
    QString printed;
    EXPECT_TRUE(station.WaitWhileRunning([&] {
        printed += QString::fromLocal8Bit(station.process.readAllStandardError());
        return printed.contains(line);
    })) << qPrintable(printed);
    // The lock is held all the same.
    ExpectASecondCopyEndsSilently(dir);
    station.process.terminate();
    EXPECT_TRUE(station.WaitForEnd());
}

TEST(StationLock, AFolderWhereNoLockFileCanBeMadeKeepsOneStation)
{
    // A folder standing at the lock file's path: the file cannot be made
    // there, by root either, as in a read-only folder or on a disk without a
    // free inode.
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.91"), &error)) << qPrintable(error);
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("granary.lock")));

    test::StationProcess first;
    first.Start(dir.Path(), true);
    QString printed;
    const QString line = QStringLiteral("granary: cannot write the lock file %1/granary.lock").arg(dir.Path());
    ASSERT_TRUE(first.WaitWhileRunning([&] {
        printed += QString::fromLocal8Bit(first.process.readAllStandardError());
        return test::FirstScans(dir) == 1 && printed.contains(line);
    })) << "the station did not start or say why its lock file is missing: "
        << qPrintable(printed);
    ExpectASecondCopyEndsSilently(dir);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    first.process.terminate();
    ASSERT_TRUE(first.WaitForEnd());
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0);
    // What stands at the path is not the station's to remove.
    EXPECT_TRUE(QFileInfo(dir.FilePath(QStringLiteral("granary.lock"))).isDir());
}

}  // namespace
}  // namespace granary
