#include "devices/create_device.h"

#include "alarms/process_records.h"
#include "devices/humidifier.h"
#include "devices/start_devices.h"
#include "devices/urz_device.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

template <class Device>
Device& Place(frmStartDevices& host, PlantContext& plant, int index, qint32 x, qint32 y)
{
    auto device = std::make_unique<Device>(host, plant, index);
    Device& made = *device;
    plant.devices.Items[index] = std::move(device);
    made.Create(x, y);
    made.Load();
    return made;
}

}  // namespace

ProcessDevice* CreateDevice(int kind, frmStartDevices& host, PlantContext& plant, int index, qint32 x, qint32 y)
{
    if (kind == URZDeviceKind)
        return &Place<URZDevice>(host, plant, index, x, y);
    if (kind == HumidifierDeviceKind) {
        Humidifier& made = Place<Humidifier>(host, plant, index, x, y);
        if (made.isLogDB())
            SuspendLogDB(plant, true, HumidifierDeviceKind, index, host.DevicesHostLoaded);
        return &made;
    }
    return nullptr;
}

}  // namespace granary
