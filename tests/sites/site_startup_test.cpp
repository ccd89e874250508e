// What the site hooks prepare at start-up.
#include "sites/site_startup.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(SiteStartup, DisplayBoardCharacterSet)
{
    SiteStartup site;
    InitDisplayCharTable(site);
    const auto& t = site.DisplayCharTable;
    const std::pair<int, int> codes[] = {
        { 0, 0 }, { 3, 35 }, { 45, 223 }, { 65, 65 }, { 118, 251 }, { 127, 127 }, { 128, 128 }, { 159, 159 },
        { 160, 255 }, { 163, 163 }, { 168, 240 }, { 184, 241 }, { 185, 252 }, { 191, 245 }, { 192, 128 },  // А
        { 239, 175 },  // п
        { 240, 224 },  // р
        { 255, 239 },  // я
    };
    for (const auto& [from, to] : codes)
        EXPECT_EQ(t[size_t(from)], to) << "cp1251 " << from;
}

TEST(SiteStartup, ListsAndPortOnlyForTheirProjects)
{
    test::TempStation dir;
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/Daderivavu__CosinePhi.lst"), { "5" }));
    SiteStartup other;
    LoadCosinePhiList(QStringLiteral("dorv3"), dir.FilePath(QStringLiteral("DATA/Daderivavu_")), other);
    OpenScalePort(QStringLiteral("dalsk"), other);
    EXPECT_TRUE(other.CosinePhiLines.isEmpty());
    EXPECT_FALSE(other.ScalePortRequested);

    SiteStartup site;
    LoadCosinePhiList(QStringLiteral("Daderivavu_"), dir.FilePath(QStringLiteral("DATA/Daderivavu_")), site);
    OpenScalePort(QStringLiteral("DALSK"), site);
    EXPECT_EQ(site.CosinePhiLines, QStringList { "5" });
    EXPECT_TRUE(site.ScalePortRequested);
}

}  // namespace
}  // namespace granary
