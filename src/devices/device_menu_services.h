#pragma once
// What the element menus of the process devices and the humidity-watch window
// ask of a device object in the collection (each object implements the parts
// its kind has; the menus find them by dynamic_cast, as the command layer
// finds StreamRegulatorControl).
#include <QtGlobal>

namespace granary {

// The device's own windows.
class DeviceTaskWindows
{
public:
    virtual ~DeviceTaskWindows() = default;
    // Opens a new control (task) window of the device.
    virtual void SetTaskShow() = 0;
};

// A device going into repair drops its working values and redraws itself.
class DeviceRepairState
{
public:
    virtual ~DeviceRepairState() = default;
    virtual void ClearWorkingValues() = 0;
    // Puts the device's own item into repair or out of it (mark and panel);
    // false when it already was there, so the caller's repair command runs
    // once per change.
    virtual bool SetRepair(bool state) = 0;
};

// The input-humidity watch of a humidifier.
class HumidityWatch
{
public:
    virtual ~HumidityWatch() = default;
    virtual bool InformAboutHumidityInstabilityFlag() const = 0;
    // Setting it restarts the thinning timer of the device's window.
    virtual void SetInformAboutHumidityInstabilityFlag(bool on) = 0;
    // Allowed change of the input humidity, +- percent.
    virtual float InformAboutHumidityInstabilityChangeLimit() const = 0;
    virtual void SetInformAboutHumidityInstabilityChangeLimit(float limit) = 0;
    // Forgets the input-humidity values the average is made of.
    virtual void ClearAvrgInHumidity() = 0;
    // Both settings into the device's section of <ProjectBase>_Devices.ini.
    virtual void Write2INI() = 0;
};

}  // namespace granary
