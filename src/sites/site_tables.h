#pragma once
// Tripper positions of the plant "мелькаторн": its three tripper cars stop at
// fixed silos, and in demonstration mode the operator picks a tripper's
// position from these lists in the counter-correction window. The lists are
// part of that plant's program, not of a project file.
#include "model/site_profile.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace granary {

struct SiteTables
{
    // Silo numbers at the stops of trippers 1..3 in the tripper's order; 0 is
    // an empty place. Entry 52 of the first list is the silo pair 336/346,
    // written as 336.346.
    std::vector<double> TrolleyPosList1;  // 66 entries
    std::vector<double> TrolleyPosList2;  // 64 entries
    std::vector<double> TrolleyPosList3;  // 64 entries
};

// Fills the three lists for the site with tripper cars, replacing what they
// held; any other site leaves them as they are (empty after start-up).
void InitSiteTables(const SiteProfile& site, SiteTables& tables);
// The same for the site that `projectName` names.
void InitSiteTables(const QString& projectName, SiteTables& tables);

// The lines the position window offers for a tripper whose `TubeGateFlag` is
// 1, 2 or 3: every entry of its list, zeros included, as the station writes
// numbers (decimal comma). No lines for any other flag.
QStringList TrolleyPositionTexts(const SiteTables& tables, int tubeGateFlag);

}  // namespace granary
