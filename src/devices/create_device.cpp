#include "devices/create_device.h"

#include "alarms/process_records.h"
#include "devices/humidifier.h"
#include "devices/start_devices.h"
#include "devices/urz_device.h"
#include "plant/plant_context.h"

namespace granary {

ProcessDevice* CreateDevice(int kind, frmStartDevices& host, PlantContext& plant, int index, qint32 x, qint32 y)
{
    if (kind == URZDeviceKind) {
        auto device = std::make_unique<URZDevice>(host, plant, index);
        URZDevice& made = *device;
        plant.devices.Items[index] = std::move(device);
        made.Create(x, y);
        made.Load();
        return &made;
    }
    if (kind == HumidifierDeviceKind) {
        auto device = std::make_unique<Humidifier>(host, plant, index);
        Humidifier& made = *device;
        plant.devices.Items[index] = std::move(device);
        made.Create(x, y);
        made.Load();
        if (made.isLogDB())
            SuspendLogDB(plant, true, HumidifierDeviceKind, index, host.DevicesHostLoaded);
        return &made;
    }
    return nullptr;
}

}  // namespace granary
