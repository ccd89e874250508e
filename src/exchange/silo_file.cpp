#include "exchange/silo_file.h"

#include "util/file_lookup.h"

#include <QFile>

namespace granary {

void LoadSiloFile(const QString& projectBase, SiloGroupTable& groups)
{
    groups.fill(SiloGroupRecord {});
    if (projectBase.isEmpty())
        return;
    QFile file(FindFileCaseInsensitive(projectBase + QStringLiteral(".syl")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    for (int n = 0; n < SiloGroupCount; ++n) {
        const qint64 offset = qint64(n) * SiloGroupRecordSize;
        if (offset >= data.size())
            break;
        groups[size_t(n)] = UnpackSiloGroupRecord(QByteArrayView(data).sliced(offset));
    }
}

}  // namespace granary
