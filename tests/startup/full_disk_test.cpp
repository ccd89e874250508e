// A full disk: a file-size limit makes every write past it fail as a full
// disk does. The files the station replaces whole keep their old contents,
// and the station says once per file, on standard error and its failure line,
// that a file cannot be written.
#include "commands/shakers.h"
#include "exchange/name_equip_xml.h"
#include "exchange/news_file.h"
#include "exchange/route_on_file.h"
#include "exchange/silo_file.h"
#include "exchange/time_work_xml.h"
#include "model/crop_table.h"
#include "model/settings.h"
#include "model/silo_groups.h"
#include "silos/bin_blocks.h"
#include "startup/crops.h"
#include "startup/password_list.h"
#include "startup/proc_polling.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "util/file_write_report.h"
#include "util/ini_file.h"

#include <QDir>
#include <QDirIterator>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace granary {
namespace {

using test::FileSizeLimit;
using test::TempStation;

// Below what any of the callers writes.
constexpr rlim_t Limit = 16;

QStringList AllFiles(const TempStation& dir)
{
    QStringList files;
    const QDir root(dir.Path());
    for (const QString& sub : { QString(), QStringLiteral("DATA") })
        for (const QString& name : QDir(root.filePath(sub)).entryList(QDir::Files | QDir::Hidden))
            files << (sub.isEmpty() ? name : sub + QLatin1Char('/') + name);
    return files;
}

TEST(FullDisk, EveryWholeFileReplacementLeavesTheOldFile)
{
    struct Case
    {
        const char* caller;
        QString file;
        std::function<bool(const TempStation&)> write;
    };
    const auto folders = [](const TempStation& dir) {
        FolderSettings f;
        f.DataPath = dir.FilePath(QStringLiteral("DATA/"));
        f.CommutPath = dir.Path() + QLatin1Char('/');
        return f;
    };
    const auto equip = [] {
        std::vector<EquipRecord> e(2);
        e[1].InUse = 1;
        e[1].PictureType = 1;
        e[1].Name = QStringLiteral("Нория 1").leftJustified(32);
        return e;
    };
    const Case cases[] = {
        { "ini writer", QStringLiteral("DATA/demo_Devices.ini"),
            [](const TempStation& d) {
                return CIniFile().WriteIniString(d.FilePath(QStringLiteral("DATA/demo_Devices.ini")),
                    QStringLiteral("Settings"), QStringLiteral("ChiefPassword"), QStringLiteral("1234"));
            } },
        { "ini default written back", QStringLiteral("DATA/demo_Devices.ini"),
            [](const TempStation& d) {
                CIniFile().GetIniString(d.FilePath(QStringLiteral("DATA/demo_Devices.ini")), QStringLiteral("Devices"),
                    QStringLiteral("Count"), QStringLiteral("2"), true);
                return false;
            } },
        { "crops list", QStringLiteral("DATA/culture.txt"),
            [&](const TempStation& d) {
                CropTable crops;
                return AddCrop(folders(d), crops, QStringLiteral("Пшеница"), QStringLiteral("пш")).Added;
            } },
        { "NameEquip.xml", QStringLiteral("NameEquip.xml"),
            [&](const TempStation& d) { return WriteNameEquipXml(d.Path(), QStringLiteral("elev"), equip(), {}); } },
        { "TimeWorkDevice.xml", QStringLiteral("TimeWorkDevice.xml"),
            [&](const TempStation& d) {
                return WriteTimeWorkXml(d.Path(), QStringLiteral("elev"), equip(), std::vector<RunHoursRecord>(2), {});
            } },
        { "RouteOn.txt", QStringLiteral("RouteOn.txt"),
            [](const TempStation& d) {
                return WriteRouteOnFile(d.Path(), RouteOnLines(1, QStringLiteral(";Нория 1;Силос 5")));
            } },
        { "Shake.txt", QStringLiteral("DATA/Shake.txt"),
            [](const TempStation& d) {
                ShakerTable table;
                ShakerDialogValues dialog { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), 1,
                    { { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") } } };
                return SaveShakeConfig(table, d.Path(), dialog);
            } },
        { "password list", QStringLiteral("DATA/pwl.pwl"),
            [](const TempStation& d) {
                return WritePasswordList(
                    d.FilePath(QStringLiteral("DATA/pwl.pwl")), { QStringLiteral("Иванов;1234;1") }, "507386");
            } },
        { "news.bin", QStringLiteral("news.bin"),
            [&](const TempStation& d) {
                Settings s;
                static_cast<FolderSettings&>(s) = folders(d);
                s.StationNumber = 2;
                return PostNews(s, 1, 2, 3);
            } },
        { "silo groups", QStringLiteral("DATA/elev.syl"),
            [](const TempStation& d) {
                return SaveSiloGroup(d.FilePath(QStringLiteral("DATA/elev")), 1, SiloGroupRecord { 7, {} });
            } },
        { "bin blocks", QStringLiteral("DATA/elev_BinBlocks.bin"),
            [](const TempStation& d) {
                BinBlockLinks links;
                links.BinBlocks.resize(8);
                links.BinBlockMax = 7;
                links.BinBlocksFile = d.FilePath(QStringLiteral("DATA/elev_BinBlocks.bin"));
                links.BinBlocksDir = d.FilePath(QStringLiteral("DATA"));
                return SaveBinBlocks(links);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        TempStation dir;
        const QByteArray old = "the old contents, longer than the limit";
        ASSERT_TRUE(dir.WriteBytes(c.file, old));
        const QStringList files = AllFiles(dir);
        {
            FileSizeLimit full(Limit);
            ASSERT_TRUE(full.Active());
            EXPECT_FALSE(c.write(dir));
        }
        EXPECT_EQ(dir.ReadBytes(c.file), old);
        EXPECT_EQ(AllFiles(dir), files);
        // Once the disk has room the same call goes through.
        c.write(dir);
        EXPECT_NE(dir.ReadBytes(c.file), old);
    }
}

// Every file under the folder with its bytes.
std::map<QString, QByteArray> Snapshot(const TempStation& dir)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(dir.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files[QDir(dir.Path()).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

// The demonstration station, started as the program starts it.
struct DemoStation
{
    DemoStation()
    {
        test::TestApp();
        StationProject project;
        QString error;
        EXPECT_TRUE(ReadProjectDescription(test::DemoDescription(), project, &error)) << qPrintable(error);
        EXPECT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);
    }
    bool Start()
    {
        station = std::make_unique<Station>(folder.Path(), dialogs, clock, end);
        frmProcPolling startup(*station);
        return startup.Form_Load();
    }
    // Scans until `until`, a tick of the main timer every `stepMs`.
    void RunUntil(const QDateTime& until, int stepMs = 10000)
    {
        while (clock.Now() < until) {
            clock.Advance(stepMs);
            station->runtime.engine.Timer1_Timer();
        }
    }

    TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock { QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)) };
    test::RecordingProgramEnd end;
    std::unique_ptr<Station> station;
};

// How many lines of standard error name `path`.
int LinesNaming(const test::LogCapture& log, const QString& path)
{
    int n = 0;
    for (const QString& line : log.Lines())
        n += line.startsWith(path + QLatin1Char(':')) ? 1 : 0;
    return n;
}

// A restart with the disk full: the start-up writes the equipment list and
// the archives; the scan rewrites the run hours every minute
// and retries them on every scan. Nothing the station found is cut or
// emptied, and each file that cannot be written is told once, not once a scan,
// and told again when it fails again after a write went through.
TEST(FullDisk, AStationStartedAndRunOnAFullDiskLosesNoFileAndSaysSoOncePerFile)
{
    constexpr rlim_t Room = 64;
    DemoStation demo;
    ASSERT_TRUE(demo.Start());
    demo.RunUntil(demo.clock.Now().addSecs(70));
    demo.station.reset();
    const std::map<QString, QByteArray> before = Snapshot(demo.folder);
    const QString tow = demo.folder.FilePath(QStringLiteral("DATA/demo.tow"));
    ASSERT_GT(before.at(QStringLiteral("DATA/demo.tow")).size(), qsizetype(Room));

    test::LogCapture log("granary.files");
    {
        test::FileSizeLimit full(Room);
        ASSERT_TRUE(full.Active());
        ASSERT_TRUE(demo.Start());
        demo.RunUntil(demo.clock.Now().addSecs(180));
    }
    const std::map<QString, QByteArray> after = Snapshot(demo.folder);
    for (const auto& [name, bytes] : before) {
        if (bytes.size() <= qsizetype(Room))
            continue;
        const auto found = after.find(name);
        ASSERT_NE(found, after.end()) << qPrintable(name);
        EXPECT_EQ(found->second, bytes) << qPrintable(name);
    }
    for (const char* name : { "NameEquip.xml", "DATA/demo.tow" })
        EXPECT_EQ(LinesNaming(log, demo.folder.FilePath(QString::fromLatin1(name))), 1) << name;
    // The first start gave the device settings every key: the restart has
    // nothing to write there, so nothing to tell.
    EXPECT_EQ(LinesNaming(log, demo.folder.FilePath(QStringLiteral("DATA/demo_Devices.ini"))), 0);
    for (const QString& line : log.Lines())
        EXPECT_EQ(LinesNaming(log, line.section(QLatin1Char(':'), 0, 0)), 1) << qPrintable(line);
    MainWindowDisplay& window = demo.station->runtime.engine.Context().mainWindow;
    EXPECT_TRUE(window.FailureCaption.startsWith(FileWriteFailedText(demo.folder.Path())))
        << qPrintable(window.FailureCaption);
    QStringList shown;
    window.OnFailureLineChange = [&] { shown << window.FailureCaption; };

    // Room again: the next scan writes the run hours it still holds, and a
    // later failure of the file is told again, once.
    demo.RunUntil(demo.clock.Now().addSecs(10));
    {
        test::FileSizeLimit full(Room);
        ASSERT_TRUE(full.Active());
        demo.RunUntil(demo.clock.Now().addSecs(120));
    }
    EXPECT_EQ(LinesNaming(log, tow), 2);
    EXPECT_EQ(shown.count(FileWriteFailedText(tow)), 1) << qPrintable(shown.join(QLatin1Char('|')));
}

}  // namespace
}  // namespace granary
