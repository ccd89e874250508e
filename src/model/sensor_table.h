#pragma once
// The sensor table Sensors(equipment, slot): twelve sensors per equipment item.
#include "model/equip_record.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <vector>

namespace granary {

inline constexpr int SensorSlots = 12;

struct SensorRecord
{
    quint8 Kind = 0;  // 0 = no sensor in the slot
    // Where the inputs are read: 0 the controllers' own channels; 2 and 3 the
    // Modbus register images (controller = device, card = register, channel = bit mask).
    quint8 Source = 0;
    QString Name;  // 16 characters, blank padded as stored
    std::array<ChanRecord, 3> Addr {};
    std::array<QString, 8> Texts {};  // trip text per state, 8 characters, blank padded
    // Action bits per state (for a binary sensor only entry 0): 0x0008 normal
    // level 0, 0x0010 does not block a start; negative = in repair.
    std::array<qint16, 8> Flags {};
    // Times held by the controller and reported back, ms: the maximum input
    // period of a period-measuring sensor and the debounce time.
    qint32 NoOperationTime = 0;
    qint32 ChatterTime = 0;
    qint16 StartDelay = 0;  // seconds; sluice gates only

    friend bool operator==(const SensorRecord&, const SensorRecord&) = default;
};

// Trip delays of one sensor, seconds per state.
struct SensorTimeRecord
{
    std::array<qint16, 8> Delays {};

    friend bool operator==(const SensorTimeRecord&, const SensorTimeRecord&) = default;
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
    // SensorTimes(equipment, slot), sized with the sensors; nullptr outside.
    SensorTimeRecord* TimeAt(int equip, int slot);
    const SensorTimeRecord* TimeAt(int equip, int slot) const;

    // Writes one item's twelve records to the project's sensor files; the
    // sensor files' owner installs it once the project is loaded.
    std::function<void(const SensorTable&, int equip)> Saver;

private:
    std::vector<std::array<SensorRecord, SensorSlots>> rows_;
    std::vector<std::array<SensorTimeRecord, SensorSlots>> times_;
};

// Saves the sensors of one equipment item; nothing for an index outside the table.
void SaveEquipSensors(SensorTable& sensors, int equip);

}  // namespace granary
