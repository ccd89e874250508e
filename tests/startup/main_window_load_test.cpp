// What the main window's load reads and the texts of its life.
#include "startup/main_window_load.h"

#include "exchange/remote_command_server.h"
#include "exchange/remote_report.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/site_profile.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "startup/station.h"
#include "support/started_station.h"
#include "support/temp_station.h"
#include "util/single_instance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(MainWindowLoad, CommonKeysOfControllersIni)
{
    test::TempStation dir;
    // With no controllers.ini in the folder the size stays an invalid QSize, which tells a missing
    // setting from a real one.
    EXPECT_FALSE(ReadMainWindowCommon(dir.Path()).size.isValid());
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/controllers.ini"),
        { QStringLiteral("[COMMON]"), QStringLiteral("Size=1200x800"), QStringLiteral("ProtocolGate=4"),
            QStringLiteral("BarCode=False") }));
    const MainWindowCommon c = ReadMainWindowCommon(dir.Path());
    EXPECT_EQ(c.size, QSize(1200, 800));
    EXPECT_EQ(c.ProtocolGate, 4);
    EXPECT_TRUE(ReadsAsFalse(c.BarCodeMode));
    for (const char* t : { "0", "false", " FALSE " })
        EXPECT_TRUE(ReadsAsFalse(QString::fromLatin1(t))) << t;
    // An empty or unreadable text is not false, and the loops below show that it is not true
    // either. ReadsAsFalse and ReadsAsTrue are therefore not opposites: "" and "да" fail both, so
    // a caller must pick the one whose default it wants.
    for (const char* t : { "", "-1", "True", "да", "1" })
        EXPECT_FALSE(ReadsAsFalse(QString::fromUtf8(t))) << t;
    // Only a readable True registers routes for the remote client; a missing
    // or unreadable key is neither.
    for (const char* t : { "True", " true ", "-1", "1", "2" })
        EXPECT_TRUE(ReadsAsTrue(QString::fromLatin1(t))) << t;
    for (const char* t : { "", "False", "0", "да", "yes" })
        EXPECT_FALSE(ReadsAsTrue(QString::fromUtf8(t))) << t;
    // The file read into c has no [RemoteServer] section, so these are the defaults: the server is
    // bound to the loopback address and only that peer is listed.
    EXPECT_EQ(c.RemoteBindAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(c.RemoteAllowedPeers, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/controllers.ini"),
        { QStringLiteral("[COMMON]"), QStringLiteral("[RemoteServer]"), QStringLiteral("BindAddress=0.0.0.0"),
            QStringLiteral("AllowedPeers=127.0.0.1, 192.168.1.20") }));
    const MainWindowCommon r = ReadMainWindowCommon(dir.Path());
    EXPECT_EQ(r.RemoteBindAddress, QStringLiteral("0.0.0.0"));
    // The list comes back as the raw text, with its comma and space; splitting it is left to
    // whoever uses it.
    EXPECT_EQ(r.RemoteAllowedPeers, QStringLiteral("127.0.0.1, 192.168.1.20"));

    qint16 count = 0;
    // The count is passed by reference and a missing frequency.ini leaves it at 0.
    ReadFrequencyCount(dir.Path(), count);
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(dir.WriteLines(
        QStringLiteral("DATA/frequency.ini"), { QStringLiteral("[FREQUENCY]"), QStringLiteral("countFrequencys=3") }));
    ReadFrequencyCount(dir.Path(), count);
    EXPECT_EQ(count, 3);
    // A count other than 0 going in wins over the file: 5 stays 5 although the file still says 3.
    count = 5;  // already known: kept
    ReadFrequencyCount(dir.Path(), count);
    EXPECT_EQ(count, 5);
}

// The main window's load opens the remote command server on its address and
// reads its tables; a missing RouterCommand.xml is one message, and a bunker
// listed in MotoSens.xml joins NameEquip.xml.
TEST(MainWindowLoad, OpensTheRemoteServerWithItsTables)
{
    // The first pass has neither XML file and the second has both, so each expectation below is
    // checked in its two states.
    for (const bool withFile : { false, true }) {
        test::StartedStation s;
        s.builder.SetIni(QStringLiteral("DATA/controllers.ini"), QStringLiteral("COMMON"), QStringLiteral("BarCode"),
            QStringLiteral("True"));
        s.builder.SetIni(QStringLiteral("DATA/controllers.ini"), QStringLiteral("COMMON"),
            QStringLiteral("Time_Read_Moto"), QStringLiteral("5"));
        // Slot 4 is the one that DeviceId 4 in MotoSens.xml refers to. It is named in both passes,
        // so the name alone must not bring it into NameEquip.xml.
        s.builder.AddSlot(4, ElementMode::GrainTank, PictureKind::Bunker).Name = QStringLiteral("Бункер 4");
        if (withFile) {
            s.builder.SetText(QStringLiteral("DATA/RouterCommand.xml"),
                { QStringLiteral("<Project><RouterCommand><Command><Name>A</Name><ListRouter>0</ListRouter></Command>"
                                 "</RouterCommand></Project>") });
            s.builder.SetText(QStringLiteral("DATA/MotoSens.xml"),
                { QStringLiteral("<Project><Device><DeviceId>4</DeviceId><SensorNorma>1</SensorNorma></Device></Project>") });
        }
        ASSERT_TRUE(s.Start());
        RemoteCommandServer& server = s.station->links.Remote;
        // Listening on port 0 makes the system choose a free port. The probe is closed before the
        // load so that the server can bind the same number, and server.Port must be set before
        // LoadMainWindowTables, which starts the listening.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        server.Port = probe.serverPort();
        probe.close();
        LoadMainWindowTables(*s.station);
        const RemoteReport& remote = s.station->runtime.engine.Context().remote;
        EXPECT_TRUE(remote.BarCode);
        EXPECT_EQ(server.State(), RemoteCommandServer::SocketState::Listening);
        EXPECT_EQ(server.BindAddress, QHostAddress(QHostAddress::LocalHost));
        EXPECT_EQ(s.dialogs.Texts().size(), withFile ? 0 : 1) << qPrintable(s.dialogs.Texts().join('\n'));
        EXPECT_EQ(remote.RouterCommands.size(), withFile ? 1u : 0u);
        EXPECT_EQ(QString::fromUtf8(s.dir.ReadBytes(QStringLiteral("NameEquip.xml"))).contains(QStringLiteral("Бункер 4")), withFile);
        server.Close();
    }
}

TEST(MainWindowLoad, CaptionWithTheVersion)
{
    Settings s;
    s.MainWindowCaption = QStringLiteral("ЭЛЕВАТОР");
    EXPECT_EQ(MainWindowTitle(s, QStringLiteral("1.2.3")), QStringLiteral("ЭЛЕВАТОР      (версия 1.2.3 )"));
    // A matched profile brings its own title, which replaces MainWindowCaption even though that
    // still holds ЭЛЕВАТОР; the version is appended in the same form.
    s.Site = MatchSiteProfile(QStringLiteral("dorv3"));
    EXPECT_EQ(MainWindowTitle(s, QStringLiteral("1.2.3")), QStringLiteral("РАЗМОЛ      (версия 1.2.3 )"));
    s.Site = MatchSiteProfile(QStringLiteral("dorv2"));
    EXPECT_EQ(MainWindowTitle(s, QStringLiteral("0.1.0")), QStringLiteral("ЗЕРНООЧ      (версия 0.1.0 )"));
}

TEST(SingleInstance, ASecondHolderOfTheFolderIsRefused)
{
    test::TempStation dir;
    SingleInstance first;
    ASSERT_EQ(first.Acquire(dir.Path()), SingleInstance::Outcome::Held);
    // The holder names itself.
    EXPECT_TRUE(first.Problem().isEmpty()) << qPrintable(first.Problem());
    // The lock file holds the process id in decimal and a line feed, so process 4321 would leave
    // "4321" and a newline.
    EXPECT_EQ(
        dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    SingleInstance second;
    // Both holders live in this one process, so the refusal depends on the holding object and not
    // on a different process id.
    EXPECT_EQ(second.Acquire(dir.Path()), SingleInstance::Outcome::HeldElsewhere);
    test::TempStation other;
    // A refused object is not spent: it can still take the lock of another folder, while the first
    // keeps its own.
    EXPECT_EQ(second.Acquire(other.Path()), SingleInstance::Outcome::Held);

    // A folder standing at the lock file's name: no station takes the lock.
    test::TempStation blocked;
    ASSERT_TRUE(blocked.MakeDir(QStringLiteral("granary.lock")));
    SingleInstance none;
    // A lock that cannot be created is reported as NotHeld with a text in Problem, apart from
    // HeldElsewhere, so the two causes can be told apart.
    EXPECT_EQ(none.Acquire(blocked.Path()), SingleInstance::Outcome::NotHeld);
    EXPECT_FALSE(none.Problem().isEmpty());
}

TEST(SingleInstance, ASecondCopyOfTheProgramEndsSilently)
{
    test::TempStation dir;
    // This object holds the folder's lock from the test process and has to outlive the child,
    // which would otherwise find the folder free and run on.
    SingleInstance running;
    ASSERT_EQ(running.Acquire(dir.Path()), SingleInstance::Outcome::Held);
    QProcess second;
    // Ten minutes to run: a copy that ends within the wait ended by itself,
    // however busy the machine.
    second.start(QStringLiteral(GRANARY_BINARY),
        { QStringLiteral("--headless"), QStringLiteral("--station"), dir.Path(), QStringLiteral("--exit-after"),
            QStringLiteral("600000") });
    // The wait of 60 seconds is a tenth of the child's --exit-after, so that timer cannot be what
    // ended it.
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
}

}  // namespace
}  // namespace granary
