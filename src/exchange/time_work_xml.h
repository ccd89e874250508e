#pragma once
// TimeWorkDevice.xml in the program folder: the run hours of the reported
// equipment for the outside systems, and the run-sensor norms of MotoSens.xml
// by which machines without a controller channel are counted.
#include "model/equip_record.h"
#include "model/run_hours_record.h"

#include <QHash>
#include <QString>
#include <vector>

namespace granary {

struct MotoSensTable
{
    // MotoSens.xml was loaded at start-up.
    bool MotoSensLoaded = false;
    // Equipment index -> the value (0 or 1) the item's run sensor has while it runs.
    QHash<int, int> MotoSensNorma;
};

// Writes <programFolder>/TimeWorkDevice.xml: root "Project" with the attribute
// "Name" = projectName, one "Device" per reported slot (as NameEquip.xml) with
// "DeviceId", "EquipName", "TimeDeviceBegin" (dd.MM.yyyy HH:mm:ss),
// "CounterTotal", "CounterDay" and "CounterType" ("counter" for flaps and
// gates, which count switchings, else "minutes"). Other programs read the
// file, so it is replaced whole. False when it cannot be written.
bool WriteTimeWorkXml(const QString& programFolder, const QString& projectName, const std::vector<EquipRecord>& equip,
    const std::vector<RunHoursRecord>& runHours, const MotoSensTable& motoSens);

}  // namespace granary
