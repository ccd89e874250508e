/*
 * Checks the crop list in DATA/culture.txt and the crop control switch in a plan file by comparing
 * both the file bytes and the values in memory after each call. The list is CP1251 text with one
 * name;code line for each crop. LoadCrops fills a table of at most 64 crops from it, and AddCrop
 * changes table and file together, so the tests look at both. The switch has its own pair of
 * functions, which work on a plan file's path and do not touch the crop table.
 */
#include "startup/crops.h"

#include "support/temp_station.h"
#include "model/equip_record.h"
#include "model/settings.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

class CropsTest : public ::testing::Test
{
protected:
    // Only names the folder, with the closing slash; it does not create it.
    void SetUp() override { folders.DataPath = station.FilePath(QStringLiteral("DATA/")); }

    test::TempStation station;
    FolderSettings folders;
    CropTable crops;
};

TEST_F(CropsTest, MissingFileIsWrittenWithTheDefaultList)
{
    // The folder must exist here, because the default list can only be written into an existing
    // one.
    ASSERT_TRUE(station.MakeDir("DATA"));
    LoadCrops(folders, crops);

    QByteArray expected;
    // Every line ends in CR LF, the last one included.
    for (const QString& line : DefaultCropLines())
        expected += ToCp1251(line) + "\r\n";
    EXPECT_EQ(station.ReadBytes("DATA/culture.txt"), expected);
    EXPECT_EQ(DefaultCropLines().size(), 15);
    EXPECT_EQ(crops.CropCount, 15);
    EXPECT_EQ(crops.CropNames[0], QStringLiteral("пустой"));
    // The code is five spaces, not an empty string, so codes are kept untrimmed.
    EXPECT_EQ(crops.CropCodes[0], QStringLiteral("     "));
    EXPECT_EQ(crops.CropNames[14], QStringLiteral("Овес"));
}

TEST_F(CropsTest, LinesAsWritten)
{
    // Three shapes of line: a surplus third field, which is dropped, a line without a separator,
    // and a plain one.
    QStringList lines = { " Рожь ;р;лишнее", "без кода", "Рис;рис" };
    // Brings the file to 70 lines. The single arg() fills both markers, so row 63 is "Культура
    // 63;к63".
    for (int i = 3; i < 70; ++i)
        lines << QStringLiteral("Культура %1;к%1").arg(i);
    ASSERT_TRUE(station.WriteLines("DATA/culture.txt", lines));
    LoadCrops(folders, crops);

    EXPECT_EQ(crops.CropCount, 64);  // a longer file keeps the first 64
    EXPECT_EQ(crops.CropNames[0], QStringLiteral(" Рожь "));
    EXPECT_EQ(crops.CropCodes[0], QStringLiteral("р"));
    // A line without a code gives an empty row but still takes its place, so later rows keep their
    // line numbers.
    EXPECT_EQ(crops.CropNames[1], QString());
    EXPECT_EQ(crops.CropCodes[1], QString());
    EXPECT_EQ(crops.CropCodes[2], QStringLiteral("рис"));
    EXPECT_EQ(crops.CropCodes[63], QStringLiteral("к63"));

    CropTable empty;
    // An empty file counts as an empty list; the default list is written only when the file is
    // missing.
    ASSERT_TRUE(station.WriteBytes("DATA/culture.txt", {}));
    LoadCrops(folders, empty);
    EXPECT_EQ(empty.CropCount, 0);
}

TEST_F(CropsTest, UnwritableDataFolderLeavesNoCrops)
{
    folders.DataPath = station.FilePath(QStringLiteral("NOFOLDER/"));
    LoadCrops(folders, crops);
    // When the default list cannot be written, it is not used from memory either.
    EXPECT_EQ(crops.CropCount, 0);
}

TEST_F(CropsTest, AddedCropIsAppendedAsItsOwnLine)
{
    // A file without a final line break still gets the crop on a line of its own.
    ASSERT_TRUE(station.WriteBytes("DATA/culture.txt", ToCp1251(QStringLiteral("Рожь;рожь"))));
    LoadCrops(folders, crops);
    const CropAddResult added = AddCrop(folders, crops, QStringLiteral("Просо"), QString());
    EXPECT_TRUE(added.Added);
    EXPECT_TRUE(added.Refusal.isEmpty());
    // The missing line break is added before the new crop, and the empty code is replaced by the
    // crop's name.
    EXPECT_EQ(station.ReadBytes("DATA/culture.txt"), ToCp1251(QStringLiteral("Рожь;рожь\r\nПросо;Просо\r\n")));
    EXPECT_EQ(crops.CropCount, 2);
    EXPECT_EQ(crops.CropCodes[1], QStringLiteral("Просо"));

    CropTable reread;
    LoadCrops(folders, reread);
    EXPECT_EQ(reread.CropNames[1], QStringLiteral("Просо"));
    // An empty name is refused even when a code is given.
    EXPECT_FALSE(AddCrop(folders, crops, QString(), QStringLiteral("x")).Added);
}

TEST_F(CropsTest, UnsafeOrSurplusCropsAreRefused)
{
    ASSERT_TRUE(station.WriteLines("DATA/culture.txt", { QStringLiteral("Рис;рис") }));
    LoadCrops(folders, crops);
    const QByteArray before = station.ReadBytes("DATA/culture.txt");
    // A semicolon would shift the fields when the line is read back, and a line break would turn
    // the rest of the name into a crop of its own, here "Ложная" with code "л".
    const std::pair<QString, QString> unsafe[] = { { QStringLiteral("Пш;3"), QString() },
        { QStringLiteral("Пшеница"), QStringLiteral("п;3") }, { QStringLiteral("Пш\r\nЛожная;л"), QString() } };
    for (const auto& [name, code] : unsafe) {
        const CropAddResult r = AddCrop(folders, crops, name, code);
        EXPECT_FALSE(r.Added) << qPrintable(name);
        EXPECT_FALSE(r.Refusal.isEmpty()) << qPrintable(name);
    }
    // A refusal leaves both the file and the table as they were.
    EXPECT_EQ(station.ReadBytes("DATA/culture.txt"), before);
    EXPECT_EQ(crops.CropCount, 1);

    // The table holds 64 crops; a 65th is refused and the file keeps 64 lines.
    while (crops.CropCount < CropTableSize)
        ASSERT_TRUE(AddCrop(folders, crops, QStringLiteral("К%1").arg(crops.CropCount), QString()).Added);
    const CropAddResult full = AddCrop(folders, crops, QStringLiteral("Лишняя"), QString());
    EXPECT_FALSE(full.Added);
    EXPECT_FALSE(full.Refusal.isEmpty());
    EXPECT_EQ(crops.CropCount, CropTableSize);
    EXPECT_EQ(station.ReadBytes("DATA/culture.txt").count("\r\n"), CropTableSize);
}

TEST_F(CropsTest, CropControlSwitchIsKeptInThePlanHeader)
{
    // Record 1 and one slot record, every byte distinct enough to see a stray write.
    QByteArray plan;
    // The step 13 is odd, so 256 neighbouring bytes all differ. Bytes 12 to 15 start as non-zero
    // values, which makes writing an "off" visible too.
    for (int k = 0; k < 2 * PlanRecordSize; ++k)
        plan.append(char((k * 13 + 5) & 0xFF));
    ASSERT_TRUE(station.WriteBytes("DATA/p.pln11", plan));
    const QString path = station.FilePath(QStringLiteral("DATA/p.pln11"));

    // The second false checks that saving the same state again changes nothing.
    for (bool on : { true, false, false }) {
        ASSERT_TRUE(SaveCropControl(path, on));
        QByteArray expected = plan;
        // The switch is four bytes at offset 12, low byte first. The length 4 must be given, since
        // the literal would otherwise end at its first zero byte and the replacement would shorten
        // the record.
        expected.replace(12, 4, on ? QByteArray("\x01\x00\x00\x00", 4) : QByteArray(4, '\0'));
        EXPECT_EQ(station.ReadBytes("DATA/p.pln11"), expected) << on;
        // A new object for each pass, because reading does not turn off a switch that is already
        // on.
        Settings settings;
        ReadCropControl(path, settings);
        EXPECT_EQ(settings.CropControlEnabled, on);
    }
    // control.ini's switch stays on whatever the header says.
    Settings settings;
    settings.CropControlEnabled = true;
    // The last pass above left the header at off, so this read meets an "off" while the setting is
    // on.
    ReadCropControl(path, settings);
    EXPECT_TRUE(settings.CropControlEnabled);
    EXPECT_FALSE(SaveCropControl(station.FilePath(QStringLiteral("DATA/none.pln11")), true));
}

}  // namespace
}  // namespace granary
