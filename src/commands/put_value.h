#pragma once
// The value-output element of the mimic: the operator types a number and
// presses Enter, and the number goes to a controller as one byte after the
// command template the project stores with the element.
#include <QString>

namespace granary {

struct PlantContext;

// Sends the template of element `index` (hex byte values separated by single
// blanks in its PictureFile) followed by the typed number as one byte. The
// typed text is read as VB's Val reads it and rounded halves to even. A value
// or template byte outside 0..255 sends nothing (one log line). The work mode
// is not consulted.
void SendPutValue(PlantContext& plant, int index, const QString& typed);

}  // namespace granary
