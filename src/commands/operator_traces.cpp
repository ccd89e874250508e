/*
 * Records what an operator did to an element: a daily-log line, an archive event and the repair
 * mark in the plan. TraceOperatorCommand logs first and then archives; StoreRepairMark changes
 * memory before trying the file. The functions index the table directly, so callers must pass a
 * valid index.
 */
#include "commands/operator_traces.h"

#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "commands/command_frames.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/file_lookup.h"

namespace granary {

namespace {

constexpr quint32 RepairBit = 0x80000000u;

}  // namespace

void LogOperatorCommand(PlantContext& plant, int index, const char* text)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    WriteLogLine(plant, eq.Name + QString::fromUtf8(text), 1);
}

void TraceOperatorCommand(PlantContext& plant, int index, const char* text, int event, int state)
{
    LogOperatorCommand(plant, index, text);
    ArchEquipEvent(plant, index, event, state, NoValue, NoValue, 0);
}

void StoreRepairMark(PlantContext& plant, int index, bool inRepair)
{
    EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    // Worked on as unsigned because the mark is the sign bit: 5 becomes 0x80000005 and returns to
    // 5 when cleared.
    const quint32 mark = static_cast<quint32>(eq.RepairMark);
    eq.RepairMark = static_cast<qint32>(inRepair ? (mark | RepairBit) : (mark & ~RepairBit));
    // Without a project there is no plan file, so the mark stays in memory.
    if (plant.settings.ProjectBase.isEmpty())
        return;
    const QString plan = FindFileCaseInsensitive(plant.settings.ProjectBase + QStringLiteral(".pln11"));
    QString error;
    if (!SaveEquipRecord(plant.tables.Equip, plan, index, &error))
        qCWarning(lcCommandRefusals).noquote()
            << QStringLiteral("repair mark of item %1 not saved in the plan: %2").arg(index).arg(error);
}

}  // namespace granary
