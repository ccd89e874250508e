#include "model/site_profile.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Every name the project files use, byte for byte, and near misses that must
// not select a site: the comparisons this profile replaced were exact.
TEST(MatchSiteProfile, EveryNameAndItsNearMisses)
{
    struct Case
    {
        const char* name;
        SiteId site;
    } cases[] = {
        { "мелькаторн", SiteId::Melkatorn },
        { "doridazuru", SiteId::Melkatorn },
        { "волдеринка", SiteId::Melkatorn },
        { "dorv2", SiteId::Dorv2 },
        { "dorv3", SiteId::Dorv3 },
        { "жувалено", SiteId::Zhuvaleno },
        { "Daderivavu_", SiteId::Daderivavu },
        { "tavelunka", SiteId::Tavelunka },
        { "Dulrek2", SiteId::Dulrek2 },
        { "gurtelev", SiteId::Gurtelev },
        { "plovk", SiteId::Plovk },
        { "trusvelan2", SiteId::Trusvelan2 },
        { "tolmarek2", SiteId::Tolmarek2 },
        { "GorvendaR", SiteId::GorvendaR },
        { "GorvendaR1", SiteId::GorvendaR1 },
        { "DALSK", SiteId::Dalsk },
        { "KASTELMOR_1", SiteId::Kastelmor1 },
        { "vezazaravar", SiteId::Vezazaravar },
        { "qarnev", SiteId::Qarnev },
        { "TalvDun1", SiteId::TalvDun1 },
        { "talvdun1", SiteId::Other },
        { "GorvendaElev", SiteId::GorvendaElev },
        { "gorvendaelev", SiteId::Other },
        { "BALNIROV", SiteId::Balnirov },
        { "BALNIROV1", SiteId::Balnirov1 },
        { "Кельмаданка", SiteId::Kelmadanka },
        { "Balnirov", SiteId::Other },
        { "BALNIROV2", SiteId::Other },
        { "кельмаданка", SiteId::Other },
        // Other case.
        { "Мелькаторн", SiteId::Other },
        { "DORIDAZURU", SiteId::Other },
        { "Dorv2", SiteId::Other },
        { "dalsk", SiteId::Other },
        { "daderivavu_", SiteId::Other },
        { "gorvendar", SiteId::Other },
        { "kastelmor_1", SiteId::Other },
        { "talvdun1", SiteId::Other },
        // Blanks and cut or added characters.
        { "dorv3 ", SiteId::Other },
        { " qarnev", SiteId::Other },
        { "жувалено ", SiteId::Other },
        { "Daderivavu", SiteId::Other },
        { "GorvendaR2", SiteId::Other },
        { "мелькаторн_2", SiteId::Other },
        // Latin look-alikes in the Cyrillic names: "о" and "е" written in Latin.
        { "мелькатоpн", SiteId::Other },
        { "мелькатoрн", SiteId::Other },
        { "жувалeно", SiteId::Other },
        { "Кeльмаданка", SiteId::Other },
        // Cyrillic look-alike in a Latin name: "о" of "dorv2".
        { "dоrv2", SiteId::Other },
        { "", SiteId::Other },
        { "elev", SiteId::Other },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchSiteProfile(QString::fromUtf8(c.name)).Id(), c.site) << c.name;
}

}  // namespace
}  // namespace granary
