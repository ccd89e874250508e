#include "mimic/element_display.h"

#include "plant/plant_context.h"

namespace granary {

void ShowEquipState(PlantContext& plant, int index, int state)
{
    if (auto* element = plant.mimic.Element(index))
        element->PictureState = static_cast<qint16>(state);
}

}  // namespace granary
