#include "devices/start_devices.h"

#include "devices/device_collection.h"

namespace granary {

void ShowStartDevicesForm(const DeviceCollection& devices, bool commandPortEnabled, frmStartDevices& window)
{
    if (!devices.Items.empty() || commandPortEnabled)
        window.Loaded = true;
}

}  // namespace granary
