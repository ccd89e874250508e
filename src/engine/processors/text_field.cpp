#include "engine/processors/text_field.h"

namespace granary {

void ProcessTextField(PlantContext&, int)
{
}

}  // namespace granary
