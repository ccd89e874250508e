#pragma once
// The process devices (grain-stream regulators, humidifiers) keyed by their
// equipment index, and the scan step of their mimic elements.
#include <map>
#include <memory>

namespace granary {

struct PlantContext;

class ProcessDevice
{
public:
    virtual ~ProcessDevice() = default;
    // True while the device works in an active mode.
    virtual bool IsActiveMode() const = 0;
    // Draws the device's elements in route state colour `state`; a device
    // without elements of its own draws nothing.
    virtual void Recolor(int state) { (void)state; }
};

struct DeviceCollection
{
    std::map<int, std::unique_ptr<ProcessDevice>> Items;

    // The device of equipment item `index`, or nullptr.
    const ProcessDevice* Find(int index) const
    {
        const auto it = Items.find(index);
        return it == Items.end() ? nullptr : it->second.get();
    }
    ProcessDevice* Find(int index)
    {
        const auto it = Items.find(index);
        return it == Items.end() ? nullptr : it->second.get();
    }
};

// Scan step of a process-device item (element modes 130 and 131).
void UpdateDeviceEquipState(PlantContext& plant, int index);

}  // namespace granary
