// The start-up sequence run against station folders written by the station
// builder: its three fatal faults, the faults it reports and passes over, and
// what a good start leaves behind.
#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "interlocks/sensor_files.h"
#include "startup/proc_polling.h"
#include "startup/station.h"
#include "support/pty_pair.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/started_station.h"
#include "support/station_builder.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "support/test_app.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <memory>

namespace granary {
namespace {

// Joined directly to the file path in the messages, so the leading blanks are part of the text
// compared.
const QString Advice = QStringLiteral("     ЗАДАЙТЕ В РЕДАКТОРЕ СОСТАВ КОНТРОЛЛЕРНОЙ СЕТИ!!");
const QString EntryLine = QStringLiteral("ВХОД В ПРОГРАММУ:");

// One station folder with its services and, after Start(), its station.
struct StartupRun : test::StartedStation
{

    // Absolute path of the controller list as the messages name it.
    QString ControllerList() const { return dir.FilePath(QStringLiteral("DATA/elev_contr.txt")); }
    // Text records of today's route-event archive.
    QStringList ArchiveRecords() const
    {
        // The file is an array of records of ArchiveRecordSize bytes. Slot 0 begins with the count
        // as a 16-bit little-endian number, so record 1 starts at byte ArchiveRecordSize and
        // record k at k times that size.
        const QByteArray file = dir.ReadBytes(QStringLiteral("ARJ/") + RouteArchiveName(clock.Now().date()));
        QStringList records;
        // A file too short to hold the count gives an empty list, which the tests take to mean
        // that no entry was written.
        if (file.size() < 2)
            return records;
        const qint16 count = qFromLittleEndian<qint16>(file.constData());
        // If the count exceeds what the file holds, mid() returns short or empty pieces, so a
        // damaged file shows up as odd records and not as a read past the end.
        for (int k = 1; k <= count; ++k)
            records << FromCp1251(file.mid(qsizetype(k) * ArchiveRecordSize, ArchiveRecordSize));
        return records;
    }
};

// Joins the run to the test fixture for tests that need one station. The table tests create
// StartupRun objects themselves, a new one for each case.
class StartupSequence : public ::testing::Test, public StartupRun
{
};

TEST_F(StartupSequence, GoodStationStartsTheCycleWithoutAMessage)
{
    // Changes to the builder have to be made before Start(), which writes the folder and then
    // starts the station from it.
    builder.SetText(builder.DataFile(QStringLiteral("shift.txt")), { QStringLiteral("Иванов"), QStringLiteral("7") });
    ASSERT_TRUE(Start());
    EXPECT_EQ(dialogs.Count(), 0) << qPrintable(dialogs.Texts().join(QLatin1Char('|')));
    EXPECT_FALSE(end.Ended());

    const StationRuntime& rt = station->runtime;
    EXPECT_TRUE(rt.cycle.CycleEnabled);
    EXPECT_TRUE(rt.cycle.PlanLoaded);
    EXPECT_TRUE(rt.cycle.FirstCycle);  // cleared by the first scan
    EXPECT_FALSE(rt.cycle.RestoringState);
    EXPECT_TRUE(rt.engine.Timer1Enabled());
    EXPECT_EQ(rt.engine.Timer1Interval(), 200);  // the project's tick
    EXPECT_FALSE(rt.engine.Timer2Enabled());  // switched on by the first route tick
    EXPECT_FALSE(station->tables.Commut.TimerCommutEnabled);

    EXPECT_EQ(station->tables.Operator.Name, QStringLiteral("Иванов"));
    EXPECT_EQ(station->tables.Operator.Code, QStringLiteral("7"));
    EXPECT_EQ(rt.mainControls.cmdRegistrBackColor, VbRgb(0, 255, 0));
    EXPECT_EQ(station->settings.SpeedFactor, 1);

    const QStringList archive = ArchiveRecords();
    ASSERT_EQ(archive.size(), 1);
    EXPECT_TRUE(archive[0].startsWith(EntryLine + QLatin1Char('/'))) << qPrintable(archive[0]);
    // The fields are separated by slashes, and those without a value are filled with # to their
    // width of 32 and 16. The operator's name follows, so the shift file must have been read by
    // the time the entry is written.
    EXPECT_TRUE(archive[0].contains(QStringLiteral("//") + QString(32, QLatin1Char('#')) + QLatin1Char('/')
        + QString(16, QLatin1Char('#')) + QStringLiteral("/Иванов")));
}

struct FatalCase
{
    const char* name;
    std::function<void(test::StationBuilder&)> damage;
    // A function rather than a string, because the expected text can contain the path of the
    // folder, which differs from run to run.
    std::function<QString(const StartupRun&)> message;
    bool entryWritten;  // the archive entry comes before the controller list is read
};

struct FatalRun : StartupRun
{
    // Runs one case on a fresh folder. The whole list of texts is compared, so a second message
    // fails as much as a wrong one, and the program must be ended exactly once with code 1 while
    // timer and cycle stay off.
    void Check(const FatalCase& c)
    {
        SCOPED_TRACE(c.name);
        c.damage(builder);
        EXPECT_FALSE(Start());
        EXPECT_EQ(dialogs.Texts(), QStringList { c.message(*this) });
        EXPECT_EQ(end.Calls(), 1);
        EXPECT_EQ(end.ExitCode(), 1);
        EXPECT_FALSE(station->runtime.engine.Timer1Enabled());
        EXPECT_FALSE(station->runtime.cycle.CycleEnabled);
        const QStringList archive = ArchiveRecords();
        // The check for an empty archive comes first, since archive[0] may only be read when there
        // is a record.
        EXPECT_EQ(!archive.isEmpty() && archive[0].startsWith(EntryLine), c.entryWritten);
    }
};

TEST(StartupFatal, EachFaultShowsItsTextAndEndsTheProgram)
{
    auto listWith = [](QStringList lines) {
        // The lines are captured by value because the returned function is called long after
        // listWith has returned.
        return [lines](test::StationBuilder& b) { b.SetText(b.ProjectFile(QStringLiteral("_contr.txt")), lines); };
    };
    auto badLine
        = [](const StartupRun& t) { return QStringLiteral("ОШИБКА В ФАЙЛЕ   ") + t.ControllerList() + Advice; };
    // Valid controller numbers run from 1 to 31, so 0 and 32 stand just outside either end. A
    // missing list is noticed before the archive entry is written and a bad line only after it,
    // hence the different last fields.
    const FatalCase cases[] = {
        { "no controller list", [](test::StationBuilder& b) { b.Omit(b.ProjectFile(QStringLiteral("_contr.txt"))); },
            [](const StartupRun& t) { return QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ    ") + t.ControllerList() + Advice; },
            false },
        { "controller 32", listWith({ QStringLiteral("1"), QStringLiteral("32") }), badLine, true },
        { "controller 0", listWith({ QStringLiteral("0") }), badLine, true },
        { "not a number", listWith({ QStringLiteral("1"), QStringLiteral("x2") }), badLine, true },
        // The 33rd line is checked too, though not stored.
        { "bad line past 32", listWith(QStringList(32, QStringLiteral("5")) << QStringLiteral("40")), badLine, true },
        { "no project name",
            [](test::StationBuilder& b) {
                // Its files then carry no prefix: the plan and the controller
                // list are found, and the project check is what stops it.
                b.SetControl(QStringLiteral("[ЭЛЕВАТОР]"), QStringLiteral(";1"));
                b.Project().ProjectName.clear();
                b.SetText(QStringLiteral("DATA/_contr.txt"), { QStringLiteral("1") });
            },
            [](const StartupRun&) {
                return QStringLiteral("КРИТИЧЕСКАЯ ОШИБКА ФАЙЛА ПРОЕКТА!ПРОВЕРЬТЕ ФАЙЛ control.ini");
            },
            false },
    };
    for (const FatalCase& c : cases) {
        // A fresh station folder and services per case.
        FatalRun fresh;
        fresh.Check(c);
    }
}

TEST(StartupCases, ControllerListIsStoredInOrderUpTo32Entries)
{
    QStringList forty;
    // The numbers cycle through 1 to 31, so all forty lines are valid: k = 30 gives 31 and k = 31
    // gives 1 again.
    for (int k = 0; k < 40; ++k)
        forty << QString::number(1 + k % 31);
    // Blanks around a number are accepted, and places without a line stay 0. An empty list is no
    // fault, unlike a missing file: the station starts with all 32 places at 0.
    struct Case
    {
        QStringList lines;
        std::array<qint16, 32> expected;
    } cases[] = {
        { { QStringLiteral("1"), QStringLiteral("3"), QStringLiteral(" 31 ") }, { 1, 3, 31 } },
        { {}, {} },
        { forty, {} },
    };
    // The expected array of the last case is filled here. It stops after 32 entries, while the
    // remaining eight lines must be dropped without a message.
    for (int k = 0; k < 32; ++k)
        cases[2].expected[size_t(k)] = qint16(1 + k % 31);
    for (const Case& c : cases) {
        StartupRun t;
        t.builder.SetText(t.builder.ProjectFile(QStringLiteral("_contr.txt")), c.lines);
        ASSERT_TRUE(t.Start()) << qPrintable(c.lines.join(QLatin1Char(',')));
        EXPECT_EQ(t.station->settings.ControllerList, c.expected) << qPrintable(c.lines.join(QLatin1Char(',')));
        EXPECT_EQ(t.dialogs.Count(), 0);
    }
}

TEST(StartupCases, BellIniFaultsAreReportedAndPassedOver)
{
    const QString missing = QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ bell.ini,СОДЕРЖАЩИЙ ДАННЫЕ ПО ЗВОНКУ!");
    const QString faulty = QStringLiteral("ОШИБКИ В ФАЙЛЕ bell.ini(ДАННЫЕ ПО ЗВОНКУ)!");
    // Reading stops at the first line that is not a number from 0 to 255. With 7, x, 9 the 7 is
    // kept, and the 9 is not stored although it is valid. A file that ends early is no fault, and
    // a seventh line is not even checked, unlike the 33rd line of the controller list.
    struct Case
    {
        const char* name;
        std::optional<QStringList> lines;  // nullopt: no file
        std::array<quint8, 6> bytes;
        QStringList messages;
    } cases[] = {
        { "missing", std::nullopt, {}, { missing } },
        { "bell 1 only", QStringList { "2", "3", "4" }, { 2, 3, 4, 0, 0, 0 }, {} },
        { "all six, seventh ignored", QStringList { "1", "2", "3", "4", "5", "6", "x" }, { 1, 2, 3, 4, 5, 6 }, {} },
        { "second not a number", QStringList { "7", "x", "9" }, { 7, 0, 0, 0, 0, 0 }, { faulty } },
        { "beyond a byte", QStringList { "7", "300", "8" }, { 7, 0, 0, 0, 0, 0 }, { faulty } },
        { "below a byte", QStringList { "-1", "8" }, { 0, 0, 0, 0, 0, 0 }, { faulty } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRun t;
        if (c.lines)
            t.builder.SetText(t.builder.DataFile(QStringLiteral("bell.ini")), *c.lines);
        else
            t.builder.Omit(t.builder.DataFile(QStringLiteral("bell.ini")));
        ASSERT_TRUE(t.Start());
        EXPECT_EQ(t.dialogs.Texts(), c.messages);
        const AlarmBells& s = t.station->runtime.bellSignals;
        // The order is that of the lines in the file: controller, card and channel of the first
        // bell, then the same for the second.
        const std::array<quint8, 6> bytes { s.Bell1Contr, s.Bell1Card, s.Bell1Chan, s.Bell2Contr, s.Bell2Card,
            s.Bell2Chan };
        EXPECT_EQ(bytes, c.bytes);
        // Even a missing or faulty file lets the cycle start, which sets these faults apart from
        // the fatal ones.
        EXPECT_TRUE(t.station->runtime.cycle.CycleEnabled);
    }
}

TEST_F(StartupSequence, SensorsLoadAndTheStationSavesThemThroughItsFiles)
{
    // Item 7, slot 0 (record 85) is a binary sensor; record 86 holds no known kind.
    QByteArray sen = PackSensorRecord(MakeBlankSensor()).repeated(512 * SensorSlots);
    SensorRecord belt = MakeBlankSensor();
    belt.Kind = 1;
    belt.Addr[0] = ChanRecord { 0, 1, 2, 3 };
    // Records follow one another item by item. Six items of 14 slots come before item 7, so its
    // slot 0 has index 6 * 14 = 84, which is record 85 counted from 1.
    sen.replace(84 * SensorFileRecordSize, SensorFileRecordSize, PackSensorRecord(belt));
    // The kind is the first byte of a record, so this spoils the kind alone, in slot 1 of the same
    // item.
    sen[85 * SensorFileRecordSize] = char(200);
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("DATA/elev.sen"), sen));
    ASSERT_TRUE(Start());
    EXPECT_EQ(*station->tables.Sensors.At(7, 0), belt);
    // The bad record is left blank while its neighbour is loaded, so one fault does not cost the
    // whole file.
    EXPECT_EQ(station->tables.Sensors.At(7, 1)->Kind, 0);
    EXPECT_EQ(dialogs.Texts(),
        QStringList { QStringLiteral("ОШИБКИ В ФАЙЛАХ ДАТЧИКОВ! ЧАСТЬ ДАТЧИКОВ НЕ ЗАГРУЖЕНА, СМ. ЖУРНАЛ") });

    // The controller's answer stores its times and saves the item.
    station->tables.Sensors.At(7, 0)->ChatterTime = 60;
    SaveEquipSensors(station->tables.Sensors, 7);
    const QByteArray saved = dir.ReadBytes(QStringLiteral("DATA/elev.sen"));
    // Saving one item keeps the file at its full length, so the records of the other items stay in
    // place.
    ASSERT_EQ(saved.size(), sen.size());
    // The chatter time is a 32-bit little-endian number at byte 126 of the record.
    EXPECT_EQ(qFromLittleEndian<qint32>(saved.constData() + 84 * SensorFileRecordSize + 126), 60);
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("DATA/elev.sti")).size(), 512 * SensorSlots * SensorTimeRecordSize);
    // The other stations are told: news record {station, kind 1, value 0, item 7}.
    const QByteArray news = dir.ReadBytes(QStringLiteral("DATA/news.bin"));
    // One record of four 16-bit numbers, so the save was announced once. The station number in
    // front is not compared.
    ASSERT_EQ(news.size(), 8);
    EXPECT_EQ(qFromLittleEndian<qint16>(news.constData() + 2), 1);
    EXPECT_EQ(qFromLittleEndian<qint16>(news.constData() + 4), 0);
    EXPECT_EQ(qFromLittleEndian<qint16>(news.constData() + 6), 7);
}

TEST_F(StartupSequence, AnEmptyPlanFileIsToldOnceAndLogged)
{
    ASSERT_TRUE(builder.Write(dir.Path()));
    builder.Omit(builder.PlanFile());  // Start() writes the rest again and leaves the plan
    // The file exists but is empty, which is a different case from a missing plan.
    ASSERT_TRUE(dir.WriteBytes(builder.PlanFile(), QByteArray()));
    ASSERT_TRUE(Start());
    const QString text = QStringLiteral("В ФАЙЛЕ ПЛАНА elev.pln11 НЕТ ОБОРУДОВАНИЯ! МНЕМОСХЕМА ПУСТА");
    EXPECT_EQ(dialogs.Texts(), QStringList { text });
    // An empty plan is reported but does not end the program.
    EXPECT_FALSE(end.Ended());
    const QString log = dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(clock.Now().date()));
    EXPECT_EQ(log.count(text), 1) << qPrintable(log);
}

TEST_F(StartupSequence, MissingToolbarEndsTheProgramInsideItsReader)
{
    builder.Omit(builder.ProjectFile(QStringLiteral(".tol")));
    EXPECT_FALSE(Start());
    // The parts of the message are joined without blanks, and the comparison is exact.
    EXPECT_EQ(dialogs.Texts(),
        QStringList { QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ!") + dir.FilePath(QStringLiteral("DATA/elev.tol"))
            + QStringLiteral("РАБОТА НЕВОЗМОЖНА!") });
    EXPECT_EQ(end.Calls(), 1);
    // The sequence stops at once: the plan is not marked as loaded and no entry reaches the
    // archive.
    EXPECT_FALSE(station->runtime.cycle.PlanLoaded);
    EXPECT_TRUE(ArchiveRecords().isEmpty());
}

TEST_F(StartupSequence, StartQuestionNoEndsBeforeThePlanIsLoaded)
{
    const QString ini = builder.DataFile(QStringLiteral("zizazoz_e.ini"));
    builder.SetIni(ini, QStringLiteral("STARTCONDITION"), QStringLiteral("StartSendsEnable"), QStringLiteral("True"));
    builder.SetIni(ini, QStringLiteral("STARTCONDITION"), QStringLiteral("NumStartSends"), QStringLiteral("2"));
    builder.SetIni(ini, QStringLiteral("STARTCONDITION"), QStringLiteral("Cap1"), QStringLiteral("Проверка"));
    builder.SetIni(ini, QStringLiteral("STARTCONDITION"), QStringLiteral("Send1"), QStringLiteral("Люки закрыты?"));
    builder.SetIni(ini, QStringLiteral("STARTCONDITION"), QStringLiteral("Send2"), QStringLiteral("Люди ушли?"));
    // Puts an element into the plan. Without it, a count of 0 created elements would not prove
    // that loading was never reached.
    builder.AddSlot(1, 4, 22, 600, 900);
    // The answers are handed out in order, Yes to the first question and No to the second. One No
    // is enough to end the start.
    dialogs.Answer(DialogResult::Yes);
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(Start());
    ASSERT_EQ(dialogs.Count(), 2);
    EXPECT_EQ(dialogs.Messages()[1].buttons, DialogButtons::YesNo);
    EXPECT_EQ(end.Calls(), 1);
    EXPECT_EQ(station->runtime.elements.Created(), 0);
    EXPECT_TRUE(ArchiveRecords().isEmpty());
}

TEST(StartupCases, SerialPortOpensInWorkModeAndInDemonstrationWithANegativeValue)
{
    // One pseudo-terminal serves all four cases, which is why each case closes the port again at
    // its end.
    test::PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    // Mode 0 keeps the port closed, while -1 and 1 both open it. Port number 0 keeps it closed
    // even in work mode.
    struct Case
    {
        const char* workMode;
        const char* comPort;
        bool open;
    } cases[] = { { "0;0", "1", false }, { "-1;0", "1", true }, { "1;0", "1", true }, { "1;0", "0", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.workMode) + " COM" + c.comPort);
        StartupRun t;
        t.builder.SetControl(QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), QString::fromLatin1(c.workMode));
        t.builder.SetControl(QStringLiteral("[КОМПОРТ]"), QString::fromLatin1(c.comPort));
        // Only port 1 is mapped to a device, so the case with port 0 has no line here.
        t.builder.SetText(QStringLiteral("comports.ini"), { QStringLiteral("[COM]"), "1=" + pty.SlaveName() });
        ASSERT_TRUE(t.Start());
        EXPECT_EQ(t.station->link.PortOpen(), c.open);
        t.station->link.ClosePort();
    }
}

TEST(StartupCases, ProjectSwitchesOfTheSequence)
{
    {
        StartupRun t;
        // The project name selects the behaviour tested here, so the builder is replaced as a
        // whole before Start() writes the folder.
        t.builder = test::StationBuilder(QStringLiteral("жувалено"));
        ASSERT_TRUE(t.Start());
        EXPECT_TRUE(t.station->tables.Commut.TimerCommutEnabled);
        EXPECT_TRUE(t.station->runtime.sensorReactions.SensorsSuppressed);
        // The suppressed sensors are also shown to the operator, by a red label and its tool tip.
        EXPECT_EQ(t.station->runtime.mainControls.labSensBackColor, VbRgb(255, 0, 0));
        EXPECT_EQ(t.station->runtime.mainControls.labSensToolTip, QStringLiteral("ДАТЧИКИ ОТКЛЮЧЕНЫ"));
    }
    {
        StartupRun t;
        t.builder = test::StationBuilder(QStringLiteral("мелькаторн"));
        ASSERT_TRUE(t.Start());
        EXPECT_EQ(t.station->runtime.siteTables.TrolleyPosList1.size(), 66u);
        EXPECT_TRUE(t.station->runtime.startup.SideLinkRequested);
        // The suppression belongs to the first project and must not carry over to this one.
        EXPECT_FALSE(t.station->runtime.sensorReactions.SensorsSuppressed);
    }
    {
        // The filtration plant has no workplace toolbar and needs no file for it.
        StartupRun t;
        t.builder = test::StationBuilder(QStringLiteral("Daderivavu_"));
        // The same omission ends the program in MissingToolbarEndsTheProgramInsideItsReader. Here
        // the start must succeed without a message.
        t.builder.Omit(t.builder.ProjectFile(QStringLiteral(".tol")));
        ASSERT_TRUE(t.Start());
        EXPECT_TRUE(t.station->runtime.mainControls.filterMenus.Visible);
        EXPECT_EQ(t.dialogs.Count(), 0);
    }
}

}  // namespace
}  // namespace granary
