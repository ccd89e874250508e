#pragma once
// The sensor table Sensors(equipment, slot): twelve sensors per equipment item.
#include <QtGlobal>
#include <array>
#include <functional>
#include <vector>

namespace granary {

inline constexpr int SensorSlots = 12;

struct SensorRecord
{
    quint8 Kind = 0;   // 0 = no sensor in the slot
    // Times held by the controller and reported back, ms.
    qint32 NoOperationTime = 0;
    qint32 ChatterTime = 0;
};

class SensorTable
{
public:
    // Rows 0 .. equipCount, as the equipment table.
    void Resize(int equipCount);
    int Rows() const { return static_cast<int>(rows_.size()); }
    // nullptr outside the table.
    SensorRecord* At(int equip, int slot);
    const SensorRecord* At(int equip, int slot) const;

    // Writes one item's twelve records to the project's sensor files; the
    // sensor files' owner installs it once the project is loaded.
    std::function<void(const SensorTable&, int equip)> Saver;

private:
    std::vector<std::array<SensorRecord, SensorSlots>> rows_;
};

// Saves the sensors of one equipment item; nothing for an index outside the table.
void SaveEquipSensors(SensorTable& sensors, int equip);

}  // namespace granary
