/*
 * Restores saved equipment states from the front of the history file; the route data that
 * PackStatusHistory puts behind them is not read.
 */
#include "alarms/status_history_load.h"

#include "model/equip_kinds.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QFile>

namespace granary {

void LoadStatusHistory(const QString& dataPath, Tables& tables)
{
    if (dataPath.isEmpty())
        return;
    QFile file(JoinPath(dataPath, QStringLiteral("HistStatus.dt")));
    if (!file.exists() || !OpenPlainFile(file))
        return;
    const QByteArray data = file.readAll();
    // The smallest of the four sizes keeps i valid in each table; EquipCount + 1 because slot
    // EquipCount is an item too.
    const int count = std::min<int>({ tables.EquipCount + 1, int(tables.EquipStateSaved.size()), int(tables.Equip.size()),
        int(tables.EquipState.size()) });
    for (int i = 0; i < count; ++i) {
        const qint64 offset = qint64(i) * EquipStatePackedSize;
        QByteArray record = offset < data.size() ? data.mid(offset, EquipStatePackedSize) : QByteArray();
        // A record cut short by the end of the file keeps the bytes it has and is filled up with
        // zeros to full size for unpacking.
        record.append(QByteArray(EquipStatePackedSize - record.size(), '\0'));
        EquipStateRecord& saved = tables.EquipStateSaved[size_t(i)];
        saved = UnpackEquipStateRecord(record);
        const EquipRecord& eq = tables.Equip[size_t(i)];
        if (eq.InUse != 0 && (eq.Flags & 0x1000) != 0 && eq.PictureType == PictureKind::Bunker)
            SiloState(tables.EquipState[size_t(i)]).BunkerQuantity() = SiloState(saved).BunkerQuantity();
    }
}

}  // namespace granary
