#include "interlocks/sensor_files.h"

#include "model/sensor_table.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

void LoadSensorTables(const QString& projectBase, int equipCount, SensorTable& sensors)
{
    sensors.Resize(equipCount);
    if (projectBase.isEmpty())
        return;
    // The newer layout is not converted: its sensors stay blank until it is
    // saved again in the current layout.
    if (QFileInfo(FindFileCaseInsensitive(projectBase + QStringLiteral(".sen_new"))).isFile())
        return;
    QFile file(FindFileCaseInsensitive(projectBase + QStringLiteral(".sen")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    for (int e = 0; e <= equipCount; ++e) {
        for (int s = 0; s < SensorSlots; ++s) {
            const qint64 offset = (qint64(e) * SensorSlots + s) * SensorFileRecordSize;
            if (offset >= data.size())
                return;
            if (SensorRecord* record = sensors.At(e, s))
                record->Kind = static_cast<quint8>(data.at(offset));
        }
    }
}

}  // namespace granary
