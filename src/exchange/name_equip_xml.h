#pragma once
// NameEquip.xml in the program folder: the equipment items reported to the
// outside systems, with their names.
#include "model/equip_record.h"

#include <QSet>
#include <QString>
#include <vector>

namespace granary {

// True when slot `index` is reported: machines of kinds 61, 13, 18, 21 and
// 22 unless their name marks them as a plain gate, cyclone, flap, sluice or
// sensor group; bunkers (kind 17) when the sensor-norm list names them.
bool IsReportedEquip(const EquipRecord& slot, int index, const QSet<int>& motoSensListed);

// Writes <programFolder>/NameEquip.xml: root "Project" with the attribute
// "Name" = projectName, one "Device" (children "DeviceId", "EquipName") per
// reported slot 1..equip.size() - 1. Other programs read the file, so it is
// replaced whole. False when it cannot be written.
bool WriteNameEquipXml(const QString& programFolder, const QString& projectName, const std::vector<EquipRecord>& equip,
    const QSet<int>& motoSensListed = {});

}  // namespace granary
