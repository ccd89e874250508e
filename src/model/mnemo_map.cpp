/*
 * Rebuilds the lamp map in memory from the panel file, reading it whole and cutting it into fixed
 * records by slot index.
 */
#include "model/mnemo_map.h"

#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QFile>

namespace granary {

void LoadMnemoMap(const QString& projectBase, int equipCount, std::vector<MnemoLampRecord>& map)
{
    // Done before any early return, so a missing file still leaves a full-sized map with no old
    // lamps; 511 gives 512 entries.
    map.assign(size_t(std::max(equipCount, 0)) + 1, MnemoLampRecord {});
    if (projectBase.isEmpty())
        return;
    QFile file(FindFileCaseInsensitive(projectBase + QStringLiteral(".mne")));
    if (!OpenPlainFile(file))
        return;
    const QByteArray data = file.readAll();
    for (size_t i = 0; i < map.size(); ++i) {
        const qint64 offset = qint64(i) * MnemoRecordSize;
        // A record cut off by the end of the file is dropped whole.
        if (offset + MnemoRecordSize > data.size())
            break;
        for (int k = 0; k < MnemoLamps; ++k) {
            const char* b = data.constData() + offset + 4 * k;
            map[i].Lamp[size_t(k)] = ByteAddrRecord { quint8(b[0]), quint8(b[1]), quint8(b[2]), quint8(b[3]) };
        }
    }
}

}  // namespace granary
