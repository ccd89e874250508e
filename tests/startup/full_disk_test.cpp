// A full disk: a file-size limit makes every write past it fail as a full
// disk does. The files the station replaces whole keep their old contents.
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
#include "support/file_size_limit.h"
#include "support/temp_station.h"
#include "util/ini_file.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace granary
