/*
 * Places the device that matches a kind number and answers a pointer to it, or nullptr for a kind
 * it does not handle, which callers must check.
 */
#include "devices/create_device.h"

#include "alarms/process_records.h"
#include "devices/humidifier.h"
#include "devices/place_device.h"
#include "devices/start_devices.h"
#include "devices/urz_device.h"
#include "plant/plant_context.h"

namespace granary {

ProcessDevice* CreateDevice(int kind, frmStartDevices& host, PlantContext& plant, int index, qint32 x, qint32 y)
{
    if (kind == URZDeviceKind)
        return &PlaceDevice<URZDevice>(host, plant, index, x, y);
    if (kind == HumidifierDeviceKind) {
        Humidifier& made = PlaceDevice<Humidifier>(host, plant, index, x, y);
        // Asked of the placed humidifier, so it must follow PlaceDevice; the device is returned
        // either way.
        if (made.isLogDB())
            SuspendLogDB(plant, true, HumidifierDeviceKind, index, host.DevicesHostLoaded);
        return &made;
    }
    return nullptr;
}

}  // namespace granary
