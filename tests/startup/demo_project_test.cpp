// The demonstration project: its description reads, the station folder it
// gives holds every element it describes, and the whole start-up runs over
// it without a message.
#include "startup/project_description.h"

#include "devices/humidifier.h"
#include "exchange/remote_command_server.h"
#include "devices/urz_device.h"
#include "mimic/line_links.h"
#include "exchange/silo_file.h"
#include "model/equip_kinds.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "startup/load_pictures.h"
#include "startup/main_window_load.h"
#include "startup/mimic_lines.h"
#include "startup/proc_polling.h"
#include "startup/station.h"
#include "startup/station_links.h"
#include "support/demo_description.h"
#include "support/event_wait.h"
#include "support/log_capture.h"
#include "support/recording_file_writes.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "util/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace granary {
namespace {

using test::DemoDescription;

// Checks the demonstration description from its text to a running plant. The fixture parses it
// into a StationProject and writes that into a temporary station folder; the tests then load the
// folder, through the single loaders or through the whole start-up, and compare the loaded tables
// with the parsed project still held in memory. Later members depend on earlier steps, as the
// folder can only be written from a project that was read. The tests at the end leave the fixture
// aside and feed short descriptions straight to the reader, for the fields it fills and the errors
// it gives.
class DemoProjectTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests may take the project as
    // read and the folder as written.
    void SetUp() override
    {
        const QString text = DemoDescription();
        ASSERT_FALSE(text.isEmpty()) << "demo/elevator.txt not found";
        QString error;
        ASSERT_TRUE(ReadProjectDescription(text, project, &error)) << qPrintable(error);
        ASSERT_TRUE(WriteStationFolder(station.Path(), project, &error)) << qPrintable(error);
    }

    // The expected number of mimic elements, taken from the parsed project rather than written as
    // a figure, so that the description can gain items without a change here.
    int InUse() const
    {
        return int(std::count_if(
            project.Equip.begin(), project.Equip.end(), [](const EquipRecord& e) { return e.InUse != 0; }));
    }

    StationProject project;
    test::TempStation station;
};

// Takes the loaders one at a time, without a Station, so that a failure points to the description,
// the element load or the line load. Mode and picture kind are counted as a pair: the same kind
// under another mode does not count.
TEST_F(DemoProjectTest, ThePlantLoadsWithEveryElementAndLine)
{
    // The elevator the demonstration promises.
    auto count = [this](qint16 mode, quint8 kind) {
        return std::count_if(project.Equip.begin(), project.Equip.end(),
            [&](const EquipRecord& e) { return e.InUse != 0 && e.Mode == mode && e.PictureType == kind; });
    };
    EXPECT_EQ(count(1, PictureKind::BucketElevatorMainV), 2);
    // Four conveyors and the feeder of the intake pit.
    EXPECT_EQ(count(1, PictureKind::Conveyor) + count(1, PictureKind::ReversibleConveyor), 5);
    // The reversible conveyor is one of the five above, which leaves four of the plain kind, the
    // pit's feeder among them.
    EXPECT_EQ(count(1, PictureKind::ReversibleConveyor), 1);
    EXPECT_EQ(count(7, PictureKind::Silo), 8);
    // The eight silo gates and the two slot gates of the silo selection at a route start.
    EXPECT_EQ(count(4, PictureKind::Gate), 10);
    EXPECT_EQ(count(6, PictureKind::PipePosition), 6);
    EXPECT_EQ(count(8, PictureKind::ThreeWayFlap), 1);
    // The flap picture appears under two modes; only their sum is fixed, so a flap may move from
    // one mode to the other without failing here.
    EXPECT_EQ(count(2, PictureKind::Flap) + count(3, PictureKind::Flap), 2);
    EXPECT_EQ(count(5, PictureKind::AspirationFan), 1);
    EXPECT_EQ(count(1, PictureKind::MimicClock), 1);

    Settings settings;
    settings.BmpPath = station.FilePath(QStringLiteral("BMP/"));
    Tables tables;
    MimicElements mimic;
    test::ScriptedDialogService dialogs;
    QStringList log;
    // The project's path without an extension. The element load gets it with .pln11 added, the
    // line load gets it bare.
    const QString base = station.FilePath(project.ProjectFile({}));
    const PlantModelLoad result = LoadPictures(base + QStringLiteral(".pln11"), tables, settings, station.Path(), mimic,
        dialogs, [&log](const QString& line) { log << line; });
    EXPECT_TRUE(result.Completed);
    // Created and skipped are both checked: together they show that the load made an element for
    // each described slot and passed over none.
    EXPECT_EQ(result.ElementsCreated, InUse());
    EXPECT_EQ(result.ElementsSkipped, 0);
    EXPECT_TRUE(log.isEmpty()) << qPrintable(log.join('\n'));
    EXPECT_TRUE(dialogs.Texts().isEmpty());

    // The order matters: the line records must be in the tables before the links are made from
    // them, and the links go into the mimic that LoadPictures has filled.
    LoadMimicLines(base, tables.MimicLineCount, tables.MimicLines);
    CreateAllLineLinks(mimic, tables.MimicLines);
    size_t segments = 0;
    // A line of n points is drawn as n - 1 segments, so one of 3 points adds 2. The reader refuses
    // a line of fewer than 2 points, which keeps the subtraction from reaching the unsigned sum as
    // a negative number.
    for (const MimicLineRecord& line : project.Lines.Lines)
        segments += size_t(line.PointCount - 1);
    // Without this the comparison below would also hold for a plan with no lines at all, 0 against
    // 0.
    EXPECT_GT(segments, 0u);
    EXPECT_EQ(mimic.Segments.size(), segments);
}

// Runs the same folder through the real start-up form. Dialogs, clock and program end are test
// doubles, so a message or a request to end shows up as a recorded entry instead of stopping the
// run.
TEST_F(DemoProjectTest, TheStartUpRunsToItsTimersWithoutAMessage)
{
    test::TestApp();
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd programEnd;
    // The doubles are declared before the station and so are destroyed after it; keep that order,
    // since the station works with them while it lives.
    auto s = std::make_unique<Station>(station.Path(), dialogs, clock, programEnd);
    frmProcPolling startup(*s);
    EXPECT_TRUE(startup.Form_Load());
    EXPECT_FALSE(programEnd.Ended());
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << qPrintable(dialogs.Texts().join('\n'));
    EXPECT_FALSE(s->settings.WorkMode);
    EXPECT_EQ(s->runtime.elements.Created(), InUse());
    EXPECT_EQ(s->runtime.elements.Segments.empty(), false);
    EXPECT_TRUE(s->runtime.cycle.CycleEnabled);

    // The routes: every variant as described, in the cell the station reads.
    ASSERT_EQ(s->tables.RouteCount, 4);
    // RouteVariants is one flat array with a fixed number of cells per route, and the setting
    // holds that number less one. With 2 cells, variant v of route index r lies at r * 2 + v:
    // route 3, index 2, begins at cell 4.
    const int variants = s->settings.RouteVariantCount + 1;
    EXPECT_EQ(variants, 2);
    const qint16 expectedVariants[] = { 1, 2, 1, 1 };
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(s->tables.Routes[size_t(r)].ComplPathNum, expectedVariants[r]) << "route " << r + 1;
        // Only the described variants are compared; the second cell of a route with a single
        // variant is left unchecked.
        for (int v = 0; v < expectedVariants[r]; ++v)
            EXPECT_EQ(s->tables.RouteVariants[size_t(r * variants + v)], project.RouteVariants[size_t(r)][size_t(v)])
                << "route " << r + 1 << " variant " << v;
        const ToolbarRecord& workplace = s->tables.Toolbars.Toolbars[size_t(r)];
        // The texts read back are trimmed before the comparison, so blanks around them in the
        // stored record do not matter.
        EXPECT_EQ(workplace.Label.trimmed(), QStringLiteral("M%1").arg(r + 1));
        EXPECT_EQ(workplace.Name.trimmed(), project.Toolbar[size_t(r)].Name);
    }
    // Route 1 runs from the intake pit over the rotating pipe into silo 1,
    // with flap 1 on its second outlet (code base 512 for 511 slots).
    const RouteListRecord& intake = s->tables.RouteVariants[0];
    ASSERT_EQ(intake.Count, 11);
    EXPECT_EQ(intake.Items[0], 1);
    // An item code holds the slot plus 512 times the outlet: 4 + 2 * 512 = 1028, from which 1028 %
    // 512 gives slot 4 and 1028 / 512 gives outlet 2. A code below 512, such as the 1 above, is a
    // bare slot number.
    EXPECT_EQ(intake.Items[3], 4 + 2 * 512);
    EXPECT_EQ(intake.Items[10], 18);
    // Route 3 passes the separator, whose aspiration fan comes with it.
    const RouteListRecord& cleaning = s->tables.RouteVariants[size_t(2 * variants)];
    // The search ends at Count, not at the end of the array, so a value left in the places behind
    // the route's last item cannot satisfy it.
    EXPECT_NE(std::find(cleaning.Items.begin(), cleaning.Items.begin() + cleaning.Count, 5),
        cleaning.Items.begin() + cleaning.Count);
    // The fan is reached through the machine's own link, slot 5 to slot 6, and slot 6 must carry
    // mode 5, the mode under which the aspiration fan was counted above.
    EXPECT_EQ(s->tables.Equip[5].AspLinks[0], 6);
    EXPECT_EQ(s->tables.Equip[6].Mode, 5);

    // The regulator feeds the humidifier; both are device objects of the plan.
    const DeviceCollection& devices = s->runtime.engine.Context().devices;
    // The cast gives null both when there is no device at the slot and when it is of another type,
    // so the two assertions below cover either case before the pointers are used.
    const auto* regulator = dynamic_cast<const URZDevice*>(devices.Find(51));
    const auto* humidifier = dynamic_cast<const Humidifier*>(devices.Find(53));
    ASSERT_NE(regulator, nullptr);
    ASSERT_NE(humidifier, nullptr);
    EXPECT_EQ(regulator->HumidifierIdx(), 53);
    EXPECT_TRUE(humidifier->GrainStreamGiven());
    EXPECT_EQ(humidifier->Units2, QStringLiteral("т/ч"));
}

// The device settings of the demonstration hold a few keys; the first start
// adds every other one, those of the plan's devices and those of the device
// host's links alike, in one replacement, and a later start finds them all
// and leaves the file alone.
TEST_F(DemoProjectTest, TheFirstStartWritesTheDeviceSettingsOnceAndALaterStartNotAtAll)
{
    test::TestApp();
    const QString file = station.FilePath(QStringLiteral("DATA/demo_Devices.ini"));
    // Read before the first start: the file must already hold the project's own keys, or the check
    // that they survive would prove nothing.
    const QByteArray given = station.ReadBytes(QStringLiteral("DATA/demo_Devices.ini"));
    ASSERT_FALSE(given.isEmpty());
    // Compares through QFileInfo, so a recorded path counts even where it is spelled differently
    // from the one built here.
    const auto writesOfTheFile = [&](const test::RecordingFileWrites& writes) {
        return int(std::count_if(writes.written.begin(), writes.written.end(),
            [&](const QString& path) { return QFileInfo(path) == QFileInfo(file); }));
    };
    QByteArray complete;
    // Both rounds use the same folder but a new station, which is destroyed at the end of its
    // round. What the second start knows of the first is therefore what it finds on the disk.
    for (const int start : { 1, 2 }) {
        SCOPED_TRACE(start == 1 ? "first start" : "later start");
        test::ScriptedDialogService dialogs;
        test::SettableClock clock;
        test::RecordingProgramEnd programEnd;
        auto s = std::make_unique<Station>(station.Path(), dialogs, clock, programEnd);
        // Installed after the station's own report, so that this one hears.
        test::RecordingFileWrites writes;
        frmProcPolling startup(*s);
        ASSERT_TRUE(startup.Form_Load());
        // Counts writes, not keys: adding the missing keys one by one, each with its own
        // replacement of the file, would give more than 1 on the first start.
        EXPECT_EQ(writesOfTheFile(writes), start == 1 ? 1 : 0) << qPrintable(writes.written.join(QLatin1Char('\n')));
        EXPECT_TRUE(writes.failed.isEmpty()) << qPrintable(writes.failed.join('\n'));
        const QByteArray now = station.ReadBytes(QStringLiteral("DATA/demo_Devices.ini"));
        if (start == 1) {
            // What the project gave stays; the plan's settings and the host's
            // link both gained their keys.
            EXPECT_TRUE(now.startsWith("[Common]\r\nChiefPassword=chief\r\n")) << now.constData();
            for (const char* line : { "HardwareTimeout=70\r\n", "MillingBlendLineMaxStream=5000\r\n",
                     "LogDBPath=\"\"\r\n", "SocketPort=0\r\n", "TestCommandEquip=169\r\n" })
                EXPECT_TRUE(now.contains(line)) << line;
            complete = now;
        } else {
            // Compared byte for byte, so a reordered key or a changed line ending fails as well as
            // a changed value.
            EXPECT_EQ(now, complete);
        }
    }
}

// The main window's load opens the remote command server before the
// start-up, and the splash shown during the start-up lets due timers run:
// neither report may tick before the plant is loaded, and once it is, the
// client hears the pit feeder's state as it always did.
TEST_F(DemoProjectTest, TheRemoteServerReportsOnlyOnceThePlantIsLoaded)
{
    test::TestApp();
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd programEnd;
    test::LogCapture log("granary.exchange.remote");
    auto s = std::make_unique<Station>(station.Path(), dialogs, clock, programEnd);
    RemoteCommandServer& server = s->links.Remote;
    {
        // Port 0 lets the system pick a free port. The probe lives only in this block: it must
        // have let go of the port before the server listens on it. The port must also be set
        // before LoadMainWindowTables, which opens the server.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        server.Port = probe.serverPort();
    }
    LoadMainWindowTables(*s);
    ASSERT_EQ(server.State(), RemoteCommandServer::SocketState::Listening);

    QTcpSocket client;
    // Both flags start at the value that fails the test, so a start-up that never shows the splash
    // cannot pass unnoticed.
    bool timersBeforeThePlant = true;
    bool connectedBeforeThePlant = false;
    frmProcPolling startup(*s);
    startup.splash.show = [&] {
        // The client is taken while the splash shows, as the window's own
        // events let it be.
        client.connectToHost(QHostAddress::LocalHost, server.Port);
        // Waiting runs the event loop inside the splash, which is what lets the server accept the
        // client in the middle of the start-up. The timers are looked at only afterwards, when a
        // connected client could have set them going.
        connectedBeforeThePlant = QTest::qWaitFor(
            [&] { return server.State() == RemoteCommandServer::SocketState::Connected; }, test::EventWaitMs);
        timersBeforeThePlant = server.TimerCanal.isActive() || server.TimerRouterMonitor.isActive();
    };
    ASSERT_TRUE(startup.Form_Load());
    EXPECT_TRUE(connectedBeforeThePlant);
    EXPECT_FALSE(timersBeforeThePlant);
    EXPECT_TRUE(server.TimerCanal.isActive());
    EXPECT_TRUE(server.TimerRouterMonitor.isActive());

    QByteArray heard;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A report may arrive in several pieces, so the bytes are gathered and the whole
            // buffer is decoded and searched again on each pass.
            heard += client.readAll();
            return FromCp1251(heard).contains(QStringLiteral("63,off!"));
        },
        test::EventWaitMs))
        << heard.constData();
    EXPECT_TRUE(FromCp1251(heard).contains(QStringLiteral("Завальная яма,off!")));
    // Read before the server is closed, so nothing logged by the closing counts here.
    EXPECT_TRUE(log.Lines().isEmpty()) << qPrintable(log.Lines().join('\n'));
    server.Close();
}

// Checks the link between silo and group from both ends: the slot names a group, and that group
// must name the slot in return. A group number is counted from 1, so group 8 is groups[7].
TEST_F(DemoProjectTest, EverySiloSystemOwnsTheGroupItNamesInTheSiloFile)
{
    SiloGroupTable groups;
    LoadSiloFile(station.FilePath(project.ProjectFile({})), groups);
    // The file has a fixed size, one record for each possible group whether described or not, with
    // nothing before or after them.
    EXPECT_EQ(QFileInfo(station.FilePath(project.ProjectFile(QStringLiteral(".syl")))).size(),
        SiloGroupCount * SiloGroupRecordSize);
    int systems = 0;
    for (size_t i = 1; i < project.Equip.size(); ++i) {
        const EquipRecord& e = project.Equip[i];
        if (e.InUse == 0 || e.Mode != 7)
            continue;
        ++systems;
        const int link = SiloView(e).SiloGroup();
        // These bounds are fatal because link - 1 is used as an index next; a link of 0 would wrap
        // to a huge one.
        ASSERT_GE(link, 1) << i;
        ASSERT_LE(link, SiloGroupCount) << i;
        EXPECT_EQ(groups[size_t(link - 1)].GroupNo, qint16(i));
        EXPECT_NE(groups[size_t(link - 1)].Sections[0].Param2, 0) << i;
    }
    // Shows that the loop met the silos at all; with none found, its checks would pass without
    // having run.
    EXPECT_EQ(systems, 8);
    // Silo 8's second corps: row 1, an empty third place, names as given.
    const SiloSectionRecord& second = groups[7].Sections[1];
    EXPECT_EQ(second.Param2, 5);
    // The row stands in the high byte and the silo number in the low one: row 1, silo 2 is 256 + 2
    // = 258.
    EXPECT_EQ(second.Silos[1], qint16((1 << 8) | 2));
    EXPECT_EQ(second.Silos[2], 0);
    EXPECT_EQ(second.PosCodes[3], 16);
    EXPECT_EQ(second.SiloNames[3], QStringLiteral("5104 "));
    // The top bit is set beside the number 12. In the signed field this reads as -32756, so the
    // expected value needs the same cast.
    EXPECT_EQ(groups[7].Sections[0].Silos[5], qint16(0x8000 | 12));
}

// One small description sets many item fields to values that mostly differ, so that a value stored
// in the wrong field is noticed.
TEST(ProjectDescriptionTest, ItemFieldsReachTheSlot)
{
    const QString text
        = QStringLiteral("project elev routes=2\n"
                         "station 3\n"
                         "# a comment\n"
                         "line colour=255,0,0 points=0,0;900,0;900,450\n"
                         "item 7 mode=4 kind=22 at=600,900 size=300x200 name=\"Задвижка 7\" tech=З7 chan2=1.3.5/16384 "
                         "next=8,9 lines=1 time=15 zorder=1 modes=3,2,6\n");
    StationProject p;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(text, p, &error)) << qPrintable(error);
    EXPECT_EQ(p.ProjectName, QStringLiteral("elev"));
    EXPECT_TRUE(p.TextFiles[QStringLiteral("control.ini")].contains(QStringLiteral("elev;3")));
    const EquipRecord& slot = p.Equip[7];
    EXPECT_EQ(slot.InUse, 1);
    EXPECT_EQ(slot.Mode, 4);
    EXPECT_EQ(slot.PictureType, PictureKind::Gate);
    EXPECT_EQ(slot.PosLeft, 600);
    EXPECT_EQ(slot.PosTop, 900);
    EXPECT_EQ(slot.PicWidth, 300);
    EXPECT_EQ(slot.Name, QStringLiteral("Задвижка 7"));
    // The figure after the slash comes first in the record, before the three address parts, and
    // the number in chan2 is the index itself, not one counted from 1.
    EXPECT_EQ(slot.Chan[2], (ChanRecord { 16384, 1, 3, 5 }));
    EXPECT_EQ(slot.NextLinks[0], 8);
    EXPECT_EQ(slot.NextLinks[1], 9);
    EXPECT_EQ(slot.Lines[0], 1);
    EXPECT_EQ(slot.TimeParam, 15);
    EXPECT_EQ(slot.ZOrder, 1);
    // Three values are given for twelve places; the other nine must be zero, as the shorter
    // initialiser leaves them.
    EXPECT_EQ(slot.AuxParams, (std::array<qint16, 12> { 3, 2, 6 }));
    ASSERT_EQ(p.Lines.Lines.size(), 1u);
    EXPECT_EQ(p.Lines.Lines[0].PointCount, 3);
    EXPECT_EQ(p.Lines.Lines[0].ColorSet, 1);
    // Points are stored from index 1, unlike the lines: the third point, 900,450, is at [3].
    EXPECT_EQ(p.Lines.Points[0][3].Y, 450.0f);
    EXPECT_EQ(p.PlanHeader.LineCount, 1);
}

// Each case pairs a faulty description with the beginning of its message. Line numbers count from
// 1 and name the statement where the fault shows, so a slot described twice is reported at the
// second item. A description with no statements has no line to name.
TEST(ProjectDescriptionTest, AFaultyStatementNamesItsLine)
{
    struct Case
    {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        { "item 1 mode=4 kind=22 at=0,0", "line 1: the description must start" },
        { "project p\nitem 512 mode=4 kind=22 at=0,0", "line 2: item takes a slot number 1..511" },
        { "project p\nitem 1 mode=4 kind=22", "line 2: an item needs" },
        { "project p\nitem 1 mode=4 kind=300 at=0,0", "line 2: bad value of kind" },
        { "project p\nitem 1 mode=4 kind=22 at=0,0 colour=1", "line 2: unknown item field" },
        { "project p\nitem 1 mode=4 kind=22 at=0,0\nitem 1 mode=4 kind=22 at=0,0",
            "line 3: slot 1 is described twice" },
        { "project p\nitem 1 mode=4 kind=22 at=0,0\ncapacity 1023", "line 3: capacity must come before" },
        { "project p\nline points=0,0", "line 2: a line has 2 to 9 points" },
        { "project p\nitem 1 mode=4 kind=22 at=0,0 chan12=1.1.1", "line 2: bad value of chan12" },
        { "project p\nitem 1 name=\"open", "line 2: unclosed quote" },
        { "project p\ncontrol \"[НЕТ]\" 1", "line 2: control.ini has no section" },
        { "project p routes=2\nroute 3 items=1", "line 2: route takes a route number 1..2" },
        { "project p\nroute 1 items=1", "line 2: route item 1 is not described" },
        { "project p\nitem 1 mode=4 kind=22 at=0,0\nroute 1 items=1:4", "line 3: bad value of items" },
        { "project p\nitem 1 mode=4 kind=22 at=0,0\nroute 1 items=1\ncapacity 1023",
            "line 4: capacity must come before" },
        { "project p\nsilo \"1\" at=0,0", "line 2: a silo belongs to the binblock before it" },
        { "project p\nbinblock \"A\" users=600", "line 2: bad value of users" },
        { "project p\nbinblock \"A\" users=1\nsilo \"1\" at=0,0 gate=1.1.1", "line 3: bad value of gate" },
        { "project p\nbinblock \"A\" users=1\nsilo \"1\" at=0,0 gatetime=5", "line 3: bad value of gatetime" },
        { "project p\nitem 1 mode=71 kind=71 at=0,0 savetop=2", "line 2: bad value of savetop" },
        { "project p\nitem 1 mode=7 kind=23 at=0,0 systemnum=2\nsilogroup 1 owner=1",
            "line 3: item 1 does not name silo group 1" },
        { "project p\nsilogroup 37 owner=1", "line 2: silogroup takes a group 1..36" },
        { "project p\nsilocorps 0 number=1 silos=1", "line 2: a silo corps belongs to the silogroup" },
        { "project p\nitem 1 mode=7 kind=23 at=0,0 systemnum=1\nsilogroup 1 owner=1\nsilocorps 0 number=1 silos=100",
            "line 4: bad value of silos" },
        { "# nothing\n", "the description is empty" },
    };
    for (const Case& c : cases) {
        // A new project for each case, or slot 1 of an earlier case could make a later one fail
        // for the wrong reason.
        StationProject p;
        QString error;
        EXPECT_FALSE(ReadProjectDescription(QString::fromUtf8(c.text), p, &error)) << c.text;
        // Only the beginning is compared, so the rest of a message may be reworded freely. The
        // texts are decoded as UTF-8 because one case holds Cyrillic.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.reason))) << c.text << " -> " << qPrintable(error);
    }
}

}  // namespace
}  // namespace granary
