#pragma once
// Layout of the element templates' children inside their template frames.
#include "mimic/display_record.h"

namespace granary {

// Puts each template child into its frame at its fixed place (fan text box,
// fan shapes, flap marks, gate and pipe shapes, silo spinner and text box)
// and writes "31" into the fan template's text box. Calling it again gives
// the same layout. The creators lay out the children of each element
// themselves, partly differently (the mode-3 flap's right mark, fan, silo).
void ArrangeWidgetTemplates(WidgetTemplates& templates);

}  // namespace granary
