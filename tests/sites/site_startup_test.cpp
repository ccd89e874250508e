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
    // Each pair is a cp1251 code and its expected board code. The Cyrillic samples sit on both
    // sides of the break between п and р: 192 and 239 drop by 64, 240 and 255 by 16.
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

TEST(SiteStartup, ScalePortOnlyForItsProject)
{
    SiteStartup other;
    // Only the case differs from the accepted name below, so the comparison must stay
    // case-sensitive.
    OpenScalePort(QStringLiteral("dalsk"), other);
    EXPECT_FALSE(other.ScalePortRequested);

    // A fresh object, so the flag can come only from this call.
    SiteStartup site;
    OpenScalePort(QStringLiteral("DALSK"), site);
    EXPECT_TRUE(site.ScalePortRequested);
}

}  // namespace
}  // namespace granary
