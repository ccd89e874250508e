#include "alarms/status_history_save.h"

#include "plant/plant_context.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/file_lookup.h"

#include <QSaveFile>

namespace granary {

void SaveStatusHistory(PlantContext& plant)
{
    const Tables& t = plant.tables;
    if (plant.settings.DataPath.isEmpty() || t.EquipCount < 1)
        return;
    const int count = std::min<int>(t.EquipCount, static_cast<int>(t.EquipState.size()));
    QByteArray data;
    data.reserve(qsizetype(count) * EquipStatePackedSize);
    for (int i = 0; i < count; ++i)
        data += PackEquipStateRecord(t.EquipState[static_cast<size_t>(i)]);
    // Replaced whole, so a reader never sees half a save.
    QSaveFile file(JoinPath(plant.settings.DataPath, QStringLiteral("HistStatus.dt")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(data);
    file.commit();
}

}  // namespace granary
