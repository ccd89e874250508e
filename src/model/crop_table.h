#pragma once
// Crops (grain cultures) of the project, from culture.txt in the data folder.
#include <QString>
#include <array>

namespace granary {

inline constexpr int CropTableSize = 64;

struct CropTable
{
    // Line k + 1 of the file in entry k: the name and its short name, blanks kept.
    std::array<QString, CropTableSize> CropNames;
    std::array<QString, CropTableSize> CropCodes;
    qint16 CropCount = 0;  // lines read; a line without ';' counts with empty entries
};

}  // namespace granary
