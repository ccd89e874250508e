#pragma once
// The exchange host of the process devices: loaded at start-up when the plan
// holds regulators or humidifiers, or the device command port is switched on.
namespace granary {

struct DeviceCollection;

struct frmStartDevices
{
    bool Loaded = false;
};

// Loads the window when there is something for it to serve.
void ShowStartDevicesForm(const DeviceCollection& devices, bool commandPortEnabled, frmStartDevices& window);

}  // namespace granary
