/*
 * Turns the project name into the plant profile that site-dependent code queries. The name table
 * is built on the first call and then searched from the top; several names may lead to the same
 * plant, and an unlisted name ends in the default profile.
 */
#include "model/site_profile.h"

#include <utility>

namespace granary {

SiteProfile MatchSiteProfile(const QString& projectName)
{
    // The names as the plants' project files spell them.
    static const std::pair<QString, SiteId> Names[] = {
        { QStringLiteral("мелькаторн"), SiteId::Melkatorn },
        { QStringLiteral("doridazuru"), SiteId::Melkatorn },
        { QStringLiteral("волдеринка"), SiteId::Melkatorn },
        { QStringLiteral("dorv2"), SiteId::Dorv2 },
        { QStringLiteral("dorv3"), SiteId::Dorv3 },
        { QStringLiteral("жувалено"), SiteId::Zhuvaleno },
        { QStringLiteral("Daderivavu_"), SiteId::Daderivavu },
        { QStringLiteral("tavelunka"), SiteId::Tavelunka },
        { QStringLiteral("Dulrek2"), SiteId::Dulrek2 },
        { QStringLiteral("gurtelev"), SiteId::Gurtelev },
        { QStringLiteral("plovk"), SiteId::Plovk },
        { QStringLiteral("trusvelan2"), SiteId::Trusvelan2 },
        { QStringLiteral("tolmarek2"), SiteId::Tolmarek2 },
        { QStringLiteral("GorvendaR"), SiteId::GorvendaR },
        { QStringLiteral("GorvendaR1"), SiteId::GorvendaR1 },
        { QStringLiteral("DALSK"), SiteId::Dalsk },
        { QStringLiteral("KASTELMOR_1"), SiteId::Kastelmor1 },
        { QStringLiteral("vezazaravar"), SiteId::Vezazaravar },
        { QStringLiteral("qarnev"), SiteId::Qarnev },
        { QStringLiteral("TalvDun1"), SiteId::TalvDun1 },
        { QStringLiteral("Dorv2_URZ"), SiteId::Dorv2Urz },
        { QStringLiteral("GorvendaElev"), SiteId::GorvendaElev },
        { QStringLiteral("BALNIROV"), SiteId::Balnirov },
        { QStringLiteral("BALNIROV1"), SiteId::Balnirov1 },
        { QStringLiteral("Кельмаданка"), SiteId::Kelmadanka },
    };
    // Whole strings are compared, so "GorvendaR1" does not stop at the entry "GorvendaR", and the
    // order of entries does not matter while no name appears twice.
    for (const auto& [name, id] : Names)
        if (projectName == name)
            return SiteProfile(id);
    // Id Other answers false to the site additions but true to HasTextFieldMenu, HasPutValueMenu
    // and HasRouteLabelMenu, which are written as exclusions.
    return SiteProfile();
}

}  // namespace granary
