// The demonstration elevator as the truck intake plant, in network mode: a
// fake barcode reader on the controllers' line reports a truck card, the
// station asks the intake server on loopback, the server lets the truck on,
// and the platform's drive starts and the arrival is archived.
#include "alarms/route_archive.h"
#include "commands/intake_dialogs.h"
#include "link/controller_frame.h"
#include "mimic/element_display.h"
#include "plant/machine_view.h"
#include "startup/proc_polling.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/pty_pair.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "util/cp1251.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

constexpr int Platform = 66;  // "Площадка 1" of the demonstration elevator
constexpr int Unloader = 67;
const QString Plant = QStringLiteral("волдеринка");

// Wraps the values as they travel on the controllers' line. The prefix str stands outside the
// checksums, and each int is cut to one byte, so values must fit 0 to 255.
QByteArray Frame(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return QByteArrayLiteral("str") + WithChecksums(bytes);
}

// Gives a card frame without prefix or checksums, which the caller adds. The second byte, 13,
// matches the number of digits after the five leading bytes; digits must point to at least 13
// characters, because exactly that many are copied.
QByteArray CardFrame(int type, int command, const char* digits)
{
    QByteArray bytes;
    for (int v : { 0, 13, 1, type, command })
        bytes.append(char(v));
    bytes.append(digits, 13);
    return bytes;
}

TEST(TruckIntakeStation, ACardReadAtThePlatformLetsTheTruckOn)
{
    test::TestApp();
    test::PtyPair controllers;
    ASSERT_TRUE(controllers.IsValid());
    test::LoopbackPeer server;
    ASSERT_TRUE(server.IsListening());

    test::TempStation folder;
    StationProject project;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(test::DemoDescription(), project, &error)) << qPrintable(error);
    // The same plan under the intake plant's project name.
    const QString oldBase = project.DataFolder + QLatin1Char('/') + project.ProjectName;
    // The project name is part of the map keys, which cannot be changed in place, so the files go
    // into a new map. A renamed path keeps what followed the old name; other paths stay as they
    // are.
    std::map<QString, QStringList> files;
    for (auto& [path, lines] : project.TextFiles) {
        QString p = path;
        if (p.startsWith(oldBase))
            p = project.DataFolder + QLatin1Char('/') + Plant + p.mid(oldBase.size());
        files[p] = lines;
    }
    project.TextFiles = files;
    project.ProjectName = Plant;
    // Taken after the map has been replaced, since that assignment could leave an earlier
    // reference dangling. Adding comports.ini below does not disturb it.
    QStringList& control = project.TextFiles[QStringLiteral("control.ini")];
    ASSERT_TRUE(SetSectionValue(control, QStringLiteral("[ЭЛЕВАТОР]"), Plant + QStringLiteral(";1")));
    ASSERT_TRUE(SetSectionValue(control, QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), QStringLiteral("1;0")));
    ASSERT_TRUE(SetSectionValue(control, QStringLiteral("[КОМПОРТ]"), QStringLiteral("1")));
    ASSERT_TRUE(SetSectionValue(control, QStringLiteral("[ИМЯ КОМПЬЮТЕРА]"), QStringLiteral("intake")));
    // Port 1, chosen above, leads to the slave side of the pseudo-terminal; the test plays the
    // controllers from the other side.
    project.TextFiles[QStringLiteral("comports.ini")]
        = { QStringLiteral("[COM]"), QStringLiteral("1=%1").arg(controllers.SlaveName()) };
    ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);

    test::ScriptedDialogService dialogs;
    // The archive check depends on this moment: its date gives the file name, and 11:45:00 appears
    // in the entry.
    test::SettableClock clock(QDateTime(QDate(2026, 12, 13), QTime(11, 45, 0)));
    test::RecordingProgramEnd programEnd;
    auto s = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
    // The port has to be in place before Form_Load, after which the server expects the connection.
    s->links.SiteClient.intakeServerPort = server.Port();
    frmProcPolling startup(*s);
    ASSERT_TRUE(startup.Form_Load());
    ASSERT_TRUE(s->settings.WorkMode);
    ASSERT_TRUE(s->settings.Site.HasIntakeServerLink());
    ASSERT_TRUE(server.WaitForConnections(1));
    PlantContext& plant = s->runtime.engine.Context();

    // Collects what the station sends across calls, because a frame may arrive in pieces. It is
    // not cleared, so a wait also finds frames that came before it began.
    QByteArray line;
    const auto lineCarries = [&](const QByteArray& frame) {
        line += controllers.ReadAvailable();
        return line.contains(frame);
    };
    // The reader is asked for its card (command 34) on its poll step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineCarries(Frame({ 1, 0, 0, 4, 34 })); }, test::EventWaitMs));

    ASSERT_TRUE(controllers.Write(
        QByteArrayLiteral("str") + WithChecksums(CardFrame(4, IoCommand::ReadBarcode, "1031201103590"))));
    // The card 1031201103590 goes out as 0103120110359: the last digit is gone and a 0 stands in
    // front of the other twelve. In CP1251 each character is one byte, so size() is the byte count
    // to wait for.
    const QByteArray request = ToCp1251(QStringLiteral("запрос;авто 01 0103120110359;силос 312;0\r\n"));
    ASSERT_TRUE(server.WaitForReceived(request.size()));
    EXPECT_EQ(server.Received(), request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineCarries(Frame({ 1, 1, 0, 4, 35, 1 })); }, test::EventWaitMs));

    // The reply repeats the request's fields in capitals, then gives the yes and the vehicle's
    // name, which reaches the tooltip as sent and the archive in capitals.
    ASSERT_TRUE(server.Send(ToCp1251(QStringLiteral("ЗАПРОС;АВТО 01 0103120110359;СИЛОС 312;0;ДА;машина 5\r\n"))));
    const EquipStateRecord& st = s->tables.EquipState[Platform];
    ASSERT_TRUE(QTest::qWaitFor([&] { return MachineRunState(st).StartCommanded() == 1; }, test::EventWaitMs));
    EXPECT_EQ(s->tables.Equip[Platform].TechNum.trimmed(), QStringLiteral("312"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plant.mimic.Element(Unloader)->Hidden; }, test::EventWaitMs));
    EXPECT_EQ(plant.mimic.Element(Unloader)->ToolTip, QStringLiteral("машина 5"));
    QFile archive(s->settings.ArchivePath + RouteArchiveName(clock.Now().date()));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_TRUE(FromCp1251(archive.readAll()).contains(QStringLiteral("ПЛOЩАДКА1(заезд)МАШИНА 5/11:45:00//312//")));

    // The test window sends its sample card to the test reader (command 36).
    BarcodeTestLogic test(plant, Platform);
    test.Command_Click(9);
    // The explicit length of 5 is needed because the third byte is zero, where a C string would
    // end. Byte 0x0d is 13, the number of digits, and 0x24 is command 36.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lineCarries(QByteArrayLiteral("str") + WithChecksums(QByteArray::fromRawData("\x01\x0d\x00\x04\x24", 5) + "1033401022710")); },
        test::EventWaitMs));
    s->runtime.engine.StopTimers();
}

}  // namespace
}  // namespace granary
