/*
 * Keeps the tripper stop lists as constants, copies them into the site tables when the profile has
 * tripper cars, and turns one list into display lines. InitSiteTables has to run before
 * TrolleyPositionTexts, which otherwise finds empty lists and returns no lines.
 */
#include "sites/site_tables.h"

#include "util/vb.h"

#include <array>

namespace granary {

namespace {

// Stops of the three trippers of the plant, in the order the car runs along
// the silo gallery. Each list opens with an empty place and ends with the
// places beyond the last silo.
constexpr std::array<double, 66> Tripper1 = {
    0, 141, 131, 171, 132, 142, 172, 133, 143, 173, 134, 144, 174, 135, 145, 175, 136, 146, 176, 137, 147,  //
    177, 138, 148, 178, 139, 149, 179, 231, 241, 271, 232, 242, 272, 233, 243, 273, 234, 244, 274, 235, 245,  //
    275, 236, 246, 276, 237, 247, 277, 311, 321, 331, 336.346, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
};
// Fifty stops follow the empty first place, and thirteen zeros fill the list up to 64. Missing
// values would be padded with zeros without an error, so a changed list has to be counted by hand.
constexpr std::array<double, 64> Tripper2 = {
    0, 161, 122, 132, 162, 123, 133, 163, 124, 134, 164, 125, 135, 165, 126, 136, 166, 127, 137, 167, 128,  //
    138, 168, 129, 139, 261, 222, 232, 262, 223, 233, 263, 224, 234, 264, 225, 235, 265, 226, 236, 266, 227,  //
    237, 267, 228, 238, 268, 229, 239, 351, 352, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
};
constexpr std::array<double, 64> Tripper3 = {
    0, 301, 331, 302, 332, 303, 333, 304, 334, 305, 335, 306, 336, 307, 337, 308, 338, 309, 339, 310, 340,  //
    311, 341, 312, 342, 313, 343, 314, 344, 315, 345, 316, 346, 317, 347, 318, 348, 319, 349, 320, 350, 321,  //
    351, 322, 352, 323, 353, 324, 325, 355, 326, 151, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
};

// Takes the length from the argument's type, so the 66-entry list and the 64-entry ones share one
// copy routine.
template <size_t N> std::vector<double> ToList(const std::array<double, N>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

}  // namespace

void InitSiteTables(const SiteProfile& site, SiteTables& tables)
{
    if (!site.HasTripperCars())
        return;
    tables.TrolleyPosList1 = ToList(Tripper1);
    tables.TrolleyPosList2 = ToList(Tripper2);
    tables.TrolleyPosList3 = ToList(Tripper3);
}

void InitSiteTables(const QString& projectName, SiteTables& tables)
{
    InitSiteTables(MatchSiteProfile(projectName), tables);
}

QStringList TrolleyPositionTexts(const SiteTables& tables, int tubeGateFlag)
{
    const std::vector<double>* list = nullptr;
    switch (tubeGateFlag) {
    case 1:
        list = &tables.TrolleyPosList1;
        break;
    case 2:
        list = &tables.TrolleyPosList2;
        break;
    case 3:
        list = &tables.TrolleyPosList3;
        break;
    default:
        // Leaving here keeps the null `list` from being read below.
        return {};
    }
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(list->size()));
    // Nothing is filtered out, so line k stands for list entry k.
    for (double value : *list)
        lines << FormatNumber(value);
    return lines;
}

}  // namespace granary
