#pragma once
// Repair markers drawn around elements whose sensors are in repair.
#include <QRect>

namespace granary {

struct PlantContext;

// Places the markers once, at the end of the first scan: every item in use
// (index 1 and up) with a sensor whose repair mark (bit 15 of Flags(0)) is set.
void ShowSensorRepairMarkers(PlantContext& plant);
// Loads the marker of item `index` behind its control and places it there;
// false, with nothing changed, when the item already has one. A control the
// item's element family does not have leaves the marker invisible.
bool ShowRepairMarker(PlantContext& plant, int index);
// Frames `control` (twips): 20 units out on the top and left, 30 on the
// bottom and right, and shows the marker.
void PlaceRepairMarker(PlantContext& plant, const QRect& control, int index);

}  // namespace granary
