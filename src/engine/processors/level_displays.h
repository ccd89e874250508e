#pragma once
// Analog elements whose value comes from a field-bus image: the grain level
// of a silo from a level meter's distance register (Modbus RTU), and a DCON
// module's reading scaled by the element's "<gain>*x+<offset>" text. The
// analog value processor hands them over by picture type.
#include <QString>

namespace granary {

struct PlantContext;

// Silence of a level meter after which its label shows "?????", ms.
inline constexpr int LevelMeterSilenceMs = 45001;

// Level = height (cm) - distance (register 0 of Modbus RTU device
// Chan(0).Controller, 1..25, cm), in metres with two decimals and " м".
void ShowDistanceLevel(PlantContext& plant, int index);
// DCON module Chan(0).Controller (1..16), channel Chan(0).Channel (1..16);
// the scaling is read from PictureFile at the first scan.
void ShowDconValue(PlantContext& plant, int index);

// Gain and offset of a scaling text: "0.25*x+4" gives 0.25 and 4, "2*x-10"
// gives 2 and -10; any other text 1 and 0.
struct DconScaling
{
    float Gain = 1;
    float Offset = 0;
};
DconScaling ParseDconScaling(const QString& text);

}  // namespace granary
