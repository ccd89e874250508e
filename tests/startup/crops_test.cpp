#include "startup/crops.h"

#include "support/temp_station.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

class CropsTest : public ::testing::Test
{
protected:
    void SetUp() override { folders.DataPath = station.FilePath(QStringLiteral("DATA/")); }

    test::TempStation station;
    FolderSettings folders;
    CropTable crops;
};

TEST_F(CropsTest, MissingFileIsWrittenWithTheDefaultList)
{
    ASSERT_TRUE(station.MakeDir("DATA"));
    LoadCrops(folders, crops);

    QByteArray expected;
    for (const QString& line : DefaultCropLines())
        expected += ToCp1251(line) + "\r\n";
    EXPECT_EQ(station.ReadBytes("DATA/culture.txt"), expected);
    EXPECT_EQ(DefaultCropLines().size(), 15);
    EXPECT_EQ(crops.CropCount, 15);
    EXPECT_EQ(crops.CropNames[0], QStringLiteral("пустой"));
    EXPECT_EQ(crops.CropCodes[0], QStringLiteral("     "));
    EXPECT_EQ(crops.CropNames[14], QStringLiteral("Овес"));
}

TEST_F(CropsTest, LinesAsWritten)
{
    QStringList lines = { " Рожь ;р;лишнее", "без кода", "Рис;рис" };
    for (int i = 3; i < 70; ++i)
        lines << QStringLiteral("Культура %1;к%1").arg(i);
    ASSERT_TRUE(station.WriteLines("DATA/culture.txt", lines));
    LoadCrops(folders, crops);

    EXPECT_EQ(crops.CropCount, 64);  // a longer file keeps the first 64
    EXPECT_EQ(crops.CropNames[0], QStringLiteral(" Рожь "));
    EXPECT_EQ(crops.CropCodes[0], QStringLiteral("р"));
    EXPECT_EQ(crops.CropNames[1], QString());
    EXPECT_EQ(crops.CropCodes[1], QString());
    EXPECT_EQ(crops.CropCodes[2], QStringLiteral("рис"));
    EXPECT_EQ(crops.CropCodes[63], QStringLiteral("к63"));

    CropTable empty;
    ASSERT_TRUE(station.WriteBytes("DATA/culture.txt", {}));
    LoadCrops(folders, empty);
    EXPECT_EQ(empty.CropCount, 0);
}

TEST_F(CropsTest, UnwritableDataFolderLeavesNoCrops)
{
    folders.DataPath = station.FilePath(QStringLiteral("NOFOLDER/"));
    LoadCrops(folders, crops);
    EXPECT_EQ(crops.CropCount, 0);
}

}  // namespace
}  // namespace granary
