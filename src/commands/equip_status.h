#pragma once
// What the status window of one equipment item shows: its switching state,
// repair, block and bell marks, and a row per configured sensor with the
// sensor's present value or state text. The window repaints from this every
// refresh; parts left unset keep what the window showed before.
#include "model/sensor_table.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace granary {

struct PlantContext;

struct StatusText
{
    QString Text;
    qint32 BackColor = 0;  // VB colour 0x00BBGGRR
};

struct EquipStatusRow
{
    QString Name;
    std::optional<StatusText> Value;  // unset: the row shows no value (invalid address)
    bool Repair = false;  // the row's repair mark is shown
};

struct EquipStatus
{
    QString Bell;
    StatusText Deblock;
    std::optional<StatusText> State;  // unset: the state line keeps its text
    std::array<std::optional<EquipStatusRow>, SensorSlots> Rows;  // set: the row is shown
    std::optional<QString> SensorCount;  // unset for a bunker
};

inline const QString StatusInRepairText = QStringLiteral("РЕМОНТ");

// The status of item `index`. An item in repair shows "РЕМОНТ" on its state
// line whatever its inputs say: the run state of a machine under repair is
// no state the operator may act on.
EquipStatus StatusDet(PlantContext& plant, int index);

}  // namespace granary
