#pragma once
// How a device object of the plan joins the collection and is set up from
// its item; the station makes its kinds this way, and a test its own
// device classes.
#include "devices/device_collection.h"
#include "plant/plant_context.h"

#include <memory>

namespace granary {

class frmStartDevices;

template <class Device>
Device& PlaceDevice(frmStartDevices& host, PlantContext& plant, int index, qint32 x, qint32 y)
{
    auto device = std::make_unique<Device>(host, plant, index);
    Device& made = *device;
    plant.devices.Items[index] = std::move(device);
    made.Create(x, y);
    made.Load();
    return made;
}

}  // namespace granary
