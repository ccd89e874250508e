/*
 * Writes one element's in-memory record into the project's plan file, finding the file whatever
 * the case of its name.
 */
#include "commands/element_record_save.h"

#include "model/equip_index.h"
#include "model/plan_file.h"
#include "model/settings.h"
#include "plant/plant_context.h"
#include "util/file_lookup.h"

#include <QLoggingCategory>

namespace granary {

namespace {
Q_LOGGING_CATEGORY(lcRecordSave, "granary.commands")
}  // namespace

bool SaveElementRecord(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index) || plant.settings.ProjectBase.isEmpty())
        return false;
    const QString plan = FindFileCaseInsensitive(plant.settings.ProjectBase + QStringLiteral(".pln11"));
    QString error;
    if (SaveEquipRecord(plant.tables.Equip, plan, index, &error))
        return true;
    // The caller may ignore the result, so the warning keeps a trace of which item was not stored
    // and why.
    qCWarning(lcRecordSave).noquote() << QStringLiteral("record of item %1 not saved in the plan: %2").arg(index).arg(error);
    return false;
}

}  // namespace granary
