// The process-data database log over SQLite, the humidifier long timer, the
// shift rotation and totals, the trend files, and what the trend window shows.
#include "alarms/process_records.h"
#include "alarms/trend_files.h"
#include "alarms/trend_view.h"
#include "support/log_capture.h"
#include "support/plant_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// The SQL driver is a plugin, and plugins load only with an application object.
void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "alarms_tests";
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);  // ended by the test programs' main
}

struct LogPlant : PlantFixture
{
    LogPlant()
    {
        EnsureApp();
        clock.SetNow(QDateTime(QDate(2026, 3, 17), QTime(14, 37, 5)));
        settings.DataPath = dir.path() + QLatin1Char('/');
    }
    // The settings name the file relative to the data folder.
    static QString DbName() { return QStringLiteral("log.sqlite"); }
    QString DbPath() const { return dir.filePath(DbName()); }
    QTemporaryDir dir;
    PlantContext ctx = Context();
};

// Rows of the database as the sqlite3 command would list them.
QStringList Rows(const QString& path, const char* sql = "SELECT time, device, param, value FROM thinned_data ORDER BY rowid")
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QString::fromLatin1(sql));
            while (q.next()) {
                QStringList cells;
                for (int c = 0; c < 4; ++c)
                    cells << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
                rows << cells.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return rows;
}

TEST(ProcessDbLog, HumidifierAndAnalogRowsWithNullForInvalidValues)
{
    LogPlant p;
    p.processLog.HumidifiersLogDBOn = true;
    p.processLog.LogDBHumidifiers = { 12 };
    p.processLog.HumidifiersLogIntervalMs = 1;
    p.processLog.humidifierValues = [](int equip) -> std::optional<HumidifierLogValues> {
        if (equip != 12)
            return std::nullopt;
        return HumidifierLogValues { { 14.5f, 30, 0.25f, 0.5f, 2 }, { true, false, true, true, true } };
    };
    ASSERT_TRUE(OpenLogDBAndStart(p.ctx, p.DbName(), QStringLiteral("user_name=u\r\npassword=p")));
    p.processLog.LogDBActive = true;
    ASSERT_TRUE(HumidifiersLogTimerTick(p.ctx));
    WriteSuspensionsLog(p.ctx, 7.25f, 4);
    CloseLogDB(p.ctx);
    EXPECT_EQ(Rows(p.DbPath()),
        (QStringList { "2026-03-17T14:37:05|12|1|14.5", "2026-03-17T14:37:05|12|2|NULL", "2026-03-17T14:37:05|12|3|0.25",
            "2026-03-17T14:37:05|12|4|0.5", "2026-03-17T14:37:05|12|5|2", "2026-03-17T14:37:05|4|1|7.25" }));
}

// The operator is told to wait while the database opens or closes, and the
// note goes away afterwards, also when the database cannot be opened.
TEST(ProcessDbLog, APleaseWaitNoteCoversOpeningAndClosing)
{
    LogPlant p;
    ASSERT_FALSE(OpenLogDBAndStart(p.ctx, QStringLiteral("missing/log.sqlite"), QString()));
    EXPECT_EQ(p.dialogs.OpenWaitNotes(), 0);
    ASSERT_TRUE(OpenLogDBAndStart(p.ctx, p.DbName(), QString()));
    p.processLog.LogDBActive = true;
    CloseLogDB(p.ctx);
    EXPECT_EQ(p.dialogs.OpenWaitNotes(), 0);
    EXPECT_EQ(p.dialogs.WaitNotes(),
        (QStringList { "Открытие базы данных лога|Подождите, пожалуйста..",
            "Открытие базы данных лога|Подождите, пожалуйста..", "Закрытие базы данных лога|Подождите, пожалуйста.." }));
    EXPECT_EQ(p.dialogs.Count(), 0);
}

// The path of the settings is the station's: a relative one is taken from its
// data folder (not from the folder the program was started in), a drive path
// from the station folder, and ".." climbs as in every path of the station's
// settings. The file opened is logged.
TEST(ProcessDbLog, ThePathIsTakenFromTheStationAndTheFileOpenedIsLogged)
{
    QTemporaryDir root;
    const QString station = root.filePath(QStringLiteral("a/b/station"));
    ASSERT_TRUE(QDir().mkpath(station + QStringLiteral("/DATA")));
    ASSERT_TRUE(QDir().mkpath(station + QStringLiteral("/LOGS")));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("a/escape"))));
    const struct
    {
        const char* raw;
        QString file;
    } cases[] = {
        { "log.sqlite", station + QStringLiteral("/DATA/log.sqlite") },
        { "../../../escape/log.sqlite", root.filePath(QStringLiteral("a/escape/log.sqlite")) },
        { "..\\..\\..\\escape\\log.sqlite", root.filePath(QStringLiteral("a/escape/log.sqlite")) },
        { "C:\\LOGS\\log.sqlite", station + QStringLiteral("/LOGS/log.sqlite") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        LogPlant p;
        p.ctx.programFolder = station;
        p.settings.DataPath = station + QStringLiteral("/DATA/");
        LogCapture log("granary.logdb");
        ASSERT_TRUE(OpenLogDBAndStart(p.ctx, QString::fromLatin1(c.raw), QString()));
        p.processLog.LogDBActive = true;
        CloseLogDB(p.ctx);
        EXPECT_TRUE(QFileInfo::exists(c.file));
        EXPECT_EQ(log.Lines(), QStringList { QStringLiteral("log database opened: ") + c.file });
        QFile::remove(c.file);
    }
}

// A flush that fails keeps its rows, says so once, and the next flush writes them.
TEST(SqlQueue, AFailedFlushIsLoggedOnceAndRetried)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.sqlite"));
    SqlQueue queue;
    ASSERT_TRUE(queue.Initialization(path, QString()));
    LogCapture log("granary.logdb");
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    const auto sql = [&](const char* text) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(QString::fromLatin1(text));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    };
    sql("DROP TABLE thinned_data");
    queue.AppendQuery({ when, 1, 1, 2.0f });
    EXPECT_FALSE(queue.Flush());
    queue.AppendQuery({ when, 2, 1, 3.0f });
    EXPECT_FALSE(queue.Flush());
    EXPECT_EQ(queue.QueueLen(), 2);
    EXPECT_EQ(log.Lines().size(), 1);
    sql("CREATE TABLE thinned_data (time TEXT NOT NULL, device INTEGER NOT NULL, param INTEGER NOT NULL, value REAL)");
    EXPECT_TRUE(queue.Flush());
    queue.StopAppendQueueAndTerminate();
    EXPECT_EQ(Rows(path), (QStringList { "2026-01-02T03:04:05|1|1|2", "2026-01-02T03:04:05|2|1|3" }));
    EXPECT_FALSE(queue.AppendQuery({ when, 3, 1, 1.0f })) << "closed: nothing queued";
}

// A value is stored as its single's own decimal text, not as the double the
// single widens to: 12.3f goes in as 12.3, not 12.300000190734863.
TEST(SqlQueue, AValueIsStoredAsItsSinglesShortestDecimal)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.sqlite"));
    const struct
    {
        float value;
        const char* stored;
    } cases[] = {
        { 12.3f, "12.3" },
        { 0.1f, "0.1" },
        { -1e-7f, "-1e-07" },
        { 123456.7f, "123456.7" },
        { 16777217.0f, "16777216" },
        { 3.4028235e38f, "3.4028235e+38" },
        { 0.0f, "0" },
    };
    SqlQueue queue;
    ASSERT_TRUE(queue.Initialization(path, QString()));
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    for (const auto& c : cases)
        queue.AppendQuery({ when, 7, 1, c.value });
    queue.StopAppendQueueAndTerminate();
    QStringList expected;
    for (const auto& c : cases)
        expected << QStringLiteral("2026-01-02T03:04:05|7|1|") + QLatin1String(c.stored);
    EXPECT_EQ(Rows(path), expected);
}

// A 150 s period runs as 60 + 60 + 30 s; the rows go on the third tick only.
TEST(ProcessDbLog, TheHumidifierTimerRunsALongPeriodInParts)
{
    LogPlant p;
    p.processLog.HumidifiersLogIntervalMs = 150000;
    p.processLog.LogDBHumidifiers = { 3 };
    int asked = 0;
    p.processLog.humidifierValues = [&](int) -> std::optional<HumidifierLogValues> {
        ++asked;
        return HumidifierLogValues {};
    };
    StartHumidifiersLogTimer(p.ctx);
    QTimer& timer = p.processLog.dbLog->humidifierTimer;
    std::vector<int> intervals { timer.interval() };
    for (int tick = 1; tick <= 3; ++tick) {
        EXPECT_EQ(HumidifiersLogTimerTick(p.ctx), tick == 3) << tick;
        intervals.push_back(timer.interval());
    }
    EXPECT_EQ(intervals, (std::vector<int> { 60000, 60000, 30000, 60000 }));
    EXPECT_EQ(asked, 1);

    // Stopped in the middle of a period and started again: a whole fresh
    // period, not the rest of the old one.
    EXPECT_FALSE(HumidifiersLogTimerTick(p.ctx));
    StopHumidifiersLogTimer(p.ctx);
    EXPECT_FALSE(timer.isActive());
    StartHumidifiersLogTimer(p.ctx);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 60000);
    EXPECT_FALSE(HumidifiersLogTimerTick(p.ctx));
    EXPECT_FALSE(HumidifiersLogTimerTick(p.ctx));
    EXPECT_TRUE(HumidifiersLogTimerTick(p.ctx));
    EXPECT_EQ(asked, 2);
    StopHumidifiersLogTimer(p.ctx);
}

TEST(ProcessDbLog, TheTimingLogHidesThePassword)
{
    LogPlant p;
    p.processLog.ForDBLogsEnabled = true;
    OpenLogDBAndStart(p.ctx, p.DbName(), QStringLiteral("user_name=oper\r\npassword=Secret1"));
    CloseLogDB(p.ctx);
    QFile f(p.dir.filePath(QStringLiteral("LogFiles/ForDBLogs.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("Secret1"));
    EXPECT_TRUE(text.contains("password=***"));
    EXPECT_TRUE(text.contains("user_name=oper"));
}

// Twelve-hour shifts from 08:00: positions around the reference, the last
// position of the sixteen before it.
TEST(ShiftSchedule, ShiftNumbersAroundTheReference)
{
    ShiftSchedule s;
    s.ShiftLengthHours = 12;
    s.ShiftReferenceTime = QDateTime(QDate(2026, 5, 4), QTime(8, 0));
    for (int i = 0; i < ShiftRotationLength; ++i)
        s.ShiftNumbers[size_t(i)] = quint8(i + 1);
    const struct
    {
        QDateTime when;
        int number;
    } cases[] = {
        { QDateTime(QDate(2026, 5, 4), QTime(7, 59)), 16 },
        { QDateTime(QDate(2026, 5, 4), QTime(8, 0)), 1 },
        { QDateTime(QDate(2026, 5, 4), QTime(20, 0)), 2 },
        { QDateTime(QDate(2026, 5, 5), QTime(8, 0)), 3 },
        { QDateTime(QDate(2026, 5, 12), QTime(8, 0)), 1 },  // 16 shifts later
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrentShiftNumber(s, c.when), c.number) << c.when.toString().toStdString();
    s.ShiftLengthHours = 0;
    EXPECT_EQ(CurrentShiftNumber(s, cases[0].when), 0) << "no length: no division";
}

TEST(ShiftSchedule, TheScheduleFileIsFoundWhateverTheCaseOfItsName)
{
    for (const char* name : { "Начало смен.txt", "НАЧАЛО СМЕН.TXT", "начало смен.txt" }) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12;04.05.2026 8:00:00\r\n1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16\r\n");
        file.close();
        ShiftSchedule schedule;
        EXPECT_TRUE(LoadShiftSchedule(dir.path(), QString(), schedule));
        EXPECT_FALSE(schedule.ShiftScheduleMissing);
        EXPECT_EQ(schedule.ShiftLengthHours, 12);
        EXPECT_EQ(schedule.ShiftNumbers[15], 16);
    }
    QTemporaryDir empty;
    ShiftSchedule schedule;
    EXPECT_FALSE(LoadShiftSchedule(empty.path(), QString(), schedule));
    EXPECT_TRUE(schedule.ShiftScheduleMissing);
}

TEST(ShiftLog, ATotalIsWrittenOnceEvenWhenItsRetryRuns)
{
    LogPlant p;
    QDir(p.dir.path()).mkdir(QStringLiteral("BASE"));
    QFile schedule(p.dir.filePath(QStringLiteral("Начало смен.txt")));
    ASSERT_TRUE(schedule.open(QIODevice::WriteOnly));
    schedule.write("12;04.05.2026 8:00:00\r\n1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16\r\n");
    schedule.close();
    p.ctx.programFolder = p.dir.path();
    p.settings.ScaleBasePath = QStringLiteral("C:\\BASE");
    ASSERT_TRUE(LoadShiftSchedule(p.ctx));
    p.processLog.shifts->keepsLastData = true;  // the day record is written, LastData is not there yet
    // A folder in the way of "LastData.dtfl" fails its write whoever runs the test.
    ASSERT_TRUE(QDir(p.dir.path()).mkpath(QStringLiteral("BASE/LastData.dtfl")));
    EXPECT_FALSE(LogShiftValue(p.ctx, QStringLiteral("ВЕСЫ1"), 1300, 2));
    for (int retry = 0; retry < 3; ++retry)
        p.processLog.shifts->RetryPending();
    const QString day = ShiftTotalsFileName(p.dir.filePath(QStringLiteral("BASE")), QDate(2026, 3, 17));
    EXPECT_EQ(QFileInfo(day).size(), ShiftTotalsRecordSize) << "one record, not one per retry";
    ASSERT_TRUE(QDir(p.dir.filePath(QStringLiteral("BASE/LastData.dtfl"))).removeRecursively());
    p.processLog.shifts->RetryPending();
    EXPECT_EQ(p.processLog.shifts->Pending(), 0);
    EXPECT_EQ(QFileInfo(day).size(), ShiftTotalsRecordSize);
    EXPECT_EQ(QFileInfo(p.dir.filePath(QStringLiteral("BASE/LastData.dtfl"))).size(), 2 * ShiftTotalsRecordSize);
}

TEST(TrendFiles, SamplesAreFourteenByteRecordsOfTheDayFile)
{
    LogPlant p;
    p.settings.trends.TrendDataPath = p.dir.path() + QLatin1Char('/');
    SaveTrendRecord(p.ctx, 5, 12.5f);
    SaveTrendRecord(p.ctx, 6, 1.0f);
    QFile f(p.dir.filePath(QStringLiteral("20260317.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 2 * TrendRecordSize);
    const TrendRecord first = UnpackTrendRecord(bytes.left(TrendRecordSize));
    EXPECT_EQ(first.Channel, 5);
    EXPECT_EQ(first.Time, p.clock.Now());
    EXPECT_FLOAT_EQ(first.Value, 12.5f);
    EXPECT_EQ(bytes.left(2), QByteArray::fromHex("0500"));

    // A torn tail of under half a record is overwritten; a longer one is kept.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(5, 'x'));
    f.close();
    SaveTrendRecord(p.ctx, 7, 2.0f);
    EXPECT_EQ(QFileInfo(f).size(), 3 * TrendRecordSize);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(9, 'x'));
    f.close();
    SaveTrendRecord(p.ctx, 7, 2.0f);
    EXPECT_EQ(QFileInfo(f).size(), 5 * TrendRecordSize);
}

TEST(TrendView, WindowsAndTheirSamples)
{
    const QDateTime now(QDate(2026, 3, 17), QTime(14, 37));
    EXPECT_EQ(StepWindow(LiveWindowStart(now), -1), QDateTime(QDate(2026, 3, 17), QTime(12, 0)));
    EXPECT_EQ(CalendarWindow(QDate(2026, 2, 1), QDateTime(QDate(2026, 3, 17), QTime(9, 15))),
        QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    EXPECT_EQ(LiveWindowStart(QDateTime(QDate(2026, 3, 17), QTime(0, 20))), QDateTime(QDate(2026, 3, 16), QTime(23, 30)));

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QDateTime start(QDate(2026, 3, 17), QTime(12, 0));
    for (int k = 0; k < 6; ++k)
        AppendTrendRecord(folder, { qint16(k % 2 == 0 ? 5 : 6), start.addSecs(600 * k), float(k) });
    AppendTrendRecord(folder, { 5, start.addSecs(3600), 99 });  // the next hour
    TrendView five;
    five.Channel = 5;
    five.ItemName = QStringLiteral("Температура");
    RefreshTrendView(five, folder, start);
    EXPECT_EQ(five.Samples.Values, (std::vector<float> { 0, 2, 4 }));
    EXPECT_EQ(TrendCaption(five), QStringLiteral("Температура  12:00 по 13:00   17.03.2026"));
    // A refresh of the same window reads only what was appended since.
    AppendTrendRecord(folder, { 5, start.addSecs(3000), 7 });
    RefreshTrendView(five, folder, start);
    EXPECT_EQ(five.Samples.Values, (std::vector<float> { 0, 2, 4, 7 }));
    EXPECT_EQ(five.Samples.RecordsRead, 8);

    // A future day: no file is made, the caption says there is nothing.
    const QDateTime future = StepWindow(start, 24);
    RefreshTrendView(five, folder, future);
    EXPECT_FALSE(QFile::exists(TrendDayFileName(folder, future.date())));
    EXPECT_EQ(TrendCaption(five), QStringLiteral("Нет данных 18.03.2026 12:00:00 по 18.03.2026 13:00:00"));

    // More samples than seconds in the window are not stored past its capacity.
    TrendWindowSamples many;
    for (int k = 0; k < TrendWindowSeconds + 50; ++k)
        AppendTrendRecord(folder, { 9, start.addMSecs(k * 500), 1 });
    LoadDayArchive(folder, start, TrendWindowSeconds, 9, many);
    EXPECT_EQ(many.Values.size(), size_t(TrendWindowSeconds + 1));
}

TEST(TrendPlot, LabelsAndScale)
{
    std::vector<float> values;
    for (int v = 0; v <= 10; ++v)
        values.push_back(float(v));
    const float top = TrendTopValue(values, 0);
    EXPECT_EQ(top, 11);
    EXPECT_EQ(TrendValueLabels(top, 5, QStringLiteral(" °C")),
        (QStringList { "1,8", "3,7", "5,5", "7,3", "9,2", "11,0 °C" }));
    EXPECT_EQ(TrendTopValue({ 30 }, 50), 55);
    EXPECT_EQ(TrendTopValue({ 0.2f }, 0), 1) << "a top rounding to 0 keeps the scale finite";
    EXPECT_EQ(TrendTimeLabels(QDateTime(QDate(2026, 3, 17), QTime(12, 0)), 3600, 5, QString()),
        (QStringList { "12:10", "12:20", "12:30", "12:40", "12:50", "13:00" }));
}

}  // namespace
}  // namespace granary::test
