#pragma once
// What the site hooks set up at start-up for the projects that name them.
// Each hook asks the site profile and does nothing for the other sites; the
// overloads that take a project name match the profile first.
#include "model/site_profile.h"

#include <QString>
#include <QStringList>
#include <array>

namespace granary {

struct SiteStartup
{
    // Character set of the failure-message text board of "dorv2"/"dorv3":
    // board code by cp1251 byte.
    std::array<quint8, 256> DisplayCharTable {};
    // "DALSK": the scale terminal on the second serial port was asked for.
    bool ScalePortRequested = false;
};

// Filter menus of the main window: shown for the filtration plant
// "Daderivavu_" (which has no workplace toolbar), hidden for every other.
struct FilterMenus
{
    bool Visible = false;
    bool Enabled = false;
    bool Toolbar2Visible = true;
};

// Board code of every cp1251 byte: DOS Cyrillic for the Russian letters and
// signs, three codes of the first half moved as the board wants them.
void InitDisplayCharTable(SiteStartup& site);


void InitFilterMenus(FilterMenus& menus);
void DisableFilterMenus(FilterMenus& menus);

// "DALSK": the scale terminal's port, opened with the second serial port.
void OpenScalePort(const SiteProfile& profile, SiteStartup& site);
void OpenScalePort(const QString& projectName, SiteStartup& site);

}  // namespace granary
