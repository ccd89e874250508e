// The real program, run without windows against broken and good station
// folders: every message box is one line on standard error, answered with its
// default button; a fatal fault ends the program with exit code 1.
#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "engine/scan_cycle.h"
#include "support/station_builder.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>
#include <functional>

namespace granary {
namespace {

// Tail shared by both controller list messages. The leading spaces belong to the text, as the
// output line is compared exactly.
const QString Advice = QStringLiteral("     ЗАДАЙТЕ В РЕДАКТОРЕ СОСТАВ КОНТРОЛЛЕРНОЙ СЕТИ!!");

struct Outcome
{
    // Stays -1 when the program had to be killed, a value no case expects.
    int exitCode = -1;
    QStringList lines;  // standard error
};

// Starts the built program on the folder and collects its exit code and error lines. The program
// is told to end by itself; the wait of 60 seconds is only a backstop for a hang. A hang is
// recorded with ADD_FAILURE because the fatal ASSERT macros cannot be used in a function that
// returns a value.
Outcome RunHeadless(const QString& folder)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the message lines: the library's own diagnostics stay quiet.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GRANARY_BINARY),
        { QStringLiteral("--station"), folder, QStringLiteral("--headless"), QStringLiteral("--exit-after"),
            QStringLiteral("600") });
    Outcome out;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the program did not end";
        return out;
    }
    // A crash has no meaningful exit code, so it becomes -2 and cannot pass for the expected 0 or
    // 1.
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    // Dropping empty parts removes the piece after the final newline, so one message gives a list
    // of exactly one line.
    out.lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}

// Each case starts from a good station and spoils one thing through `change`. The message is a
// function because some texts contain the path of a temporary folder that exists only once the
// case runs.
struct Case
{
    const char* name;
    std::function<void(test::StationBuilder&)> change;
    std::function<QString(const test::TempStation&)> message;  // empty: no message at all
    int exitCode;
    // Separate from the exit code: with controller 32 the run ends with code 1 but the entry is
    // already in the archive, while a missing controller list ends it before the entry.
    bool entryWritten;
    bool cycleRan;  // the first scan wrote its banner into the daily log
};

TEST(HeadlessRun, EachStationGivesExactlyItsMessageAndOutcome)
{
    auto contrPath = [](const test::TempStation& dir) { return dir.FilePath(QStringLiteral("DATA/elev_contr.txt")); };
    const Case cases[] = {
        { "good station", [](test::StationBuilder&) {}, nullptr, 0, true, true },
        { "no controller list", [](test::StationBuilder& b) { b.Omit(b.ProjectFile(QStringLiteral("_contr.txt"))); },
            [&](const test::TempStation& d) { return QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ    ") + contrPath(d) + Advice; },
            1, false, false },
        { "controller 32",
            [](test::StationBuilder& b) {
                b.SetText(b.ProjectFile(QStringLiteral("_contr.txt")), { QStringLiteral("1"), QStringLiteral("32") });
            },
            [&](const test::TempStation& d) { return QStringLiteral("ОШИБКА В ФАЙЛЕ   ") + contrPath(d) + Advice; }, 1,
            true, false },
        { "no bell.ini", [](test::StationBuilder& b) { b.Omit(b.DataFile(QStringLiteral("bell.ini"))); },
            [](const test::TempStation&) {
                return QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ bell.ini,СОДЕРЖАЩИЙ ДАННЫЕ ПО ЗВОНКУ!");
            },
            0, true, true },
        { "no project name",
            [](test::StationBuilder& b) {
                // The name is emptied both in control.ini and in the builder. The controller list
                // is then supplied under the nameless path, so that its absence is not what the
                // program complains about.
                b.SetControl(QStringLiteral("[ЭЛЕВАТОР]"), QStringLiteral(";1"));
                b.Project().ProjectName.clear();
                b.SetText(QStringLiteral("DATA/_contr.txt"), { QStringLiteral("1") });
            },
            [](const test::TempStation&) {
                return QStringLiteral("КРИТИЧЕСКАЯ ОШИБКА ФАЙЛА ПРОЕКТА!ПРОВЕРЬТЕ ФАЙЛ control.ini");
            },
            1, false, false },
        { "no control.ini", [](test::StationBuilder& b) { b.Omit(QStringLiteral("control.ini")); },
            [](const test::TempStation&) { return QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ CONTROL.INI! РАБОТА НЕВОЗМОЖНА!"); },
            1, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        test::StationBuilder builder(QStringLiteral("elev"));
        c.change(builder);
        ASSERT_TRUE(builder.Write(dir.Path())) << qPrintable(builder.Error());
        const Outcome out = RunHeadless(dir.Path());
        EXPECT_EQ(out.exitCode, c.exitCode);
        // The whole list is compared, so an additional line fails the case as much as a missing
        // one.
        EXPECT_EQ(out.lines, c.message ? QStringList { c.message(dir) } : QStringList {});

        const QDate today = QDate::currentDate();
        // Record 0 of the archive is a header, so the day's first entry starts one record length
        // into the file.
        const QByteArray archive = dir.ReadBytes(QStringLiteral("ARJ/") + RouteArchiveName(today));
        EXPECT_EQ(FromCp1251(archive.mid(ArchiveRecordSize)).startsWith(QStringLiteral("ВХОД В ПРОГРАММУ:/")),
            c.entryWritten);
        const QString log = dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(today));
        EXPECT_EQ(log.contains(QString::fromUtf8(FirstScanBanner)), c.cycleRan);

        // A normal end leaves the exit entry as the day's last record and in
        // the log, and the run state saved; a fatal end leaves neither.
        const bool normalEnd = c.exitCode == 0;
        // The header begins with a 16-bit little-endian record count. Entry n lies at n times the
        // record size: with a count of 2 the last entry starts at twice that size. An archive too
        // short to hold the count gives 0.
        const qint16 count = archive.size() >= 2 ? qFromLittleEndian<qint16>(archive.constData()) : qint16(0);
        const QString last = FromCp1251(archive.mid(qsizetype(count) * ArchiveRecordSize, ArchiveRecordSize));
        // At least two records are required, the entry and the exit, so a lone record cannot
        // satisfy the check.
        EXPECT_EQ(count >= 2 && last.startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/")), normalEnd) << qPrintable(last);
        EXPECT_EQ(log.contains(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:")), normalEnd);
        EXPECT_EQ(dir.Exists(QStringLiteral("DATA/HistStatus.dt")), normalEnd);
    }
}

}  // namespace
}  // namespace granary
