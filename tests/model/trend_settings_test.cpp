// The trend recording switch read at start-up.
#include "model/trend_settings.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(TrendSettings, FolderFileAndKeys)
{
    {
        // Without ARJ the trend folder cannot be made: recording stays off, nothing is written.
        test::TempStation dir;
        TrendSettings trends;
        LoadTrendSettings(dir.Path(), QStringLiteral("elev"), trends);
        EXPECT_FALSE(trends.TrendEnabled);
        EXPECT_FALSE(dir.Exists(QStringLiteral("DATA/elev_graf.ini")));
    }
    {
        // First start: the folder and an empty settings file are made, recording off;
        // the next start writes the switch back with its default.
        test::TempStation dir;
        ASSERT_TRUE(dir.MakeDir(QStringLiteral("ARJ")));
        ASSERT_TRUE(dir.MakeDir(QStringLiteral("DATA")));
        TrendSettings trends;
        LoadTrendSettings(dir.Path(), QStringLiteral("elev"), trends);
        EXPECT_TRUE(dir.Exists(QStringLiteral("ARJ/GRAFDATA")));
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("DATA/elev_graf.ini")), QByteArray());
        LoadTrendSettings(dir.Path(), QStringLiteral("elev"), trends);
        EXPECT_FALSE(trends.TrendEnabled);
        EXPECT_TRUE(dir.ReadText(QStringLiteral("DATA/elev_graf.ini")).contains(QStringLiteral("GrafEnabled=False")));
    }
    {
        test::TempStation dir;
        ASSERT_TRUE(dir.MakeDir(QStringLiteral("ARJ/GRAFDATA")));
        ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/elev_graf.ini"), { "[General]", "GrafEnabled=True" }));
        TrendSettings trends;
        LoadTrendSettings(dir.Path(), QStringLiteral("elev"), trends);
        EXPECT_TRUE(trends.TrendEnabled);
        EXPECT_EQ(trends.TrendDataPath, dir.FilePath(QStringLiteral("ARJ/GRAFDATA/")));
        EXPECT_TRUE(dir.ReadText(QStringLiteral("DATA/elev_graf.ini")).contains(QStringLiteral("PathToData=")));
    }
}

}  // namespace
}  // namespace granary
