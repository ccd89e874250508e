#pragma once
// Level pictures of picture elements: a bunker's or silo's level, and the
// link and sensor indicators that show their state as level 0 or 1.
#include <QString>

namespace granary {

struct PlantContext;

// Shows level `level` (0..7) of item `index`: the picture "уровень<level>.bmp"
// of the element's picture folder (when that file exists), the shown state and
// the panel lamps; nothing when the level is already shown. Any other level
// shows "уровень0.bmp" and stores 0 without that test and without lamps.
void ShowSiloLevel(PlantContext& plant, int index, int level);

// The state picture `fileName` in the picture folder of item `index` (the
// folder part of its picture file, below the station's picture folder); ""
// when the item has none or the file does not exist.
QString StatePicturePath(PlantContext& plant, int index, const QString& fileName);

}  // namespace granary
