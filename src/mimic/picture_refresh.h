#pragma once
// The one place a state, level or position picture reaches a picture element.
#include <QString>

namespace granary {

struct PlantContext;

// Shows the existing picture file `path` in the picture element of item
// `index`: the element is placed again at its record's position and size
// (the mimic's scroll position applies to every element alike) and made
// visible, and the picture is drawn stretched to it. A plain picture box
// (kind 45) gets no file: it is only placed again (RepaintPictureBox).
void ShowEquipPicture(PlantContext& plant, int index, const QString& path);
// Places the plain picture box of item `index` again at its record's
// position and size and shows it.
void RepaintPictureBox(PlantContext& plant, int index);

}  // namespace granary
