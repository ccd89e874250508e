/*
 * Fills the start-up state of particular sites: the text board's character table, the filter menu
 * flags and the request for the scale port. The functions only set fields; no port is opened here.
 */
#include "sites/site_startup.h"

#include "util/file_lookup.h"


namespace granary {

void InitDisplayCharTable(SiteStartup& site)
{
    auto& t = site.DisplayCharTable;
    // Every byte first maps to itself, so a byte not moved below goes out unchanged. This must
    // stay the first step, since it overwrites the whole table.
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = quint8(c);
    t[3] = 35;
    t[45] = 223;
    t[118] = 251;
    const std::array<std::pair<int, int>, 14> signs
        = { { { 160, 255 }, { 161, 246 }, { 162, 247 }, { 164, 253 }, { 166, 254 }, { 168, 240 }, { 170, 242 },
            { 175, 244 }, { 176, 248 }, { 183, 250 }, { 184, 241 }, { 185, 252 }, { 186, 243 }, { 191, 245 } } };
    for (const auto& [from, to] : signs)
        t[size_t(from)] = quint8(to);
    // 192 becomes 128 and 239 becomes 175; the next loop continues at 224, so 240 becomes 224 and
    // 255 becomes 239.
    for (int c = 192; c < 240; ++c)
        t[size_t(c)] = quint8(c - 64);
    for (int c = 240; c < 256; ++c)
        t[size_t(c)] = quint8(c - 16);
}

void InitFilterMenus(FilterMenus& menus)
{
    menus.Visible = true;
    menus.Enabled = true;
    menus.Toolbar2Visible = false;
}

void DisableFilterMenus(FilterMenus& menus)
{
    menus.Visible = false;
    menus.Enabled = false;
}

void OpenScalePort(const SiteProfile& profile, SiteStartup& site)
{
    if (!profile.HasScaleTerminalPort())
        return;
    site.ScalePortRequested = true;
}

void OpenScalePort(const QString& projectName, SiteStartup& site)
{
    OpenScalePort(MatchSiteProfile(projectName), site);
}

}  // namespace granary
