/*
 * Looks up the humidifier links; only an index present in HumidifierList counts as linked, even if
 * the regulator map holds an entry for it.
 */
#include "devices/device_collection.h"

#include <algorithm>

namespace granary {

int FindHumidifierPos(const DeviceCollection& devices, int index)
{
    const auto& list = devices.HumidifierList;
    const auto it = std::find(list.begin(), list.end(), index);
    // With the list 7, 4 the index 4 gives 2.
    return it == list.end() ? 0 : static_cast<int>(it - list.begin()) + 1;
}

const std::vector<int>* GetDeviceCollection(const DeviceCollection& devices, int index)
{
    if (FindHumidifierPos(devices, index) == 0)
        return nullptr;
    const auto it = devices.HumidifierURZLists.find(index);
    return it == devices.HumidifierURZLists.end() ? nullptr : &it->second;
}

}  // namespace granary
