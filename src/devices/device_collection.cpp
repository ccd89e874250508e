#include "devices/device_collection.h"

namespace granary {

// The device's own display follows its object, which shows itself.
void UpdateDeviceEquipState(PlantContext&, int)
{
}

}  // namespace granary
