/*
 * Reads and rewrites the silo groups as an array of fixed-size records, group n starting at n *
 * SiloGroupRecordSize. Saving reads the whole file, changes one record in memory and replaces the
 * file.
 */
#include "exchange/silo_file.h"

#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QFile>

namespace granary {

void LoadSiloFile(const QString& projectBase, SiloGroupTable& groups)
{
    groups.fill(SiloGroupRecord {});
    if (projectBase.isEmpty())
        return;
    QFile file(FindFileCaseInsensitive(projectBase + QStringLiteral(".syl")));
    if (!OpenPlainFile(file))
        return;
    const QByteArray data = file.readAll();
    for (int n = 0; n < SiloGroupCount; ++n) {
        const qint64 offset = qint64(n) * SiloGroupRecordSize;
        if (offset >= data.size())
            break;
        // The view runs from the offset to the end of the data, so in a cut file the last one can
        // be shorter than a record.
        groups[size_t(n)] = UnpackSiloGroupRecord(QByteArrayView(data).sliced(offset));
    }
}

bool SaveSiloGroup(const QString& projectBase, int index, const SiloGroupRecord& group)
{
    if (projectBase.isEmpty() || index < 0 || index >= SiloGroupCount)
        return false;
    const QString path = FindFileCaseInsensitive(projectBase + QStringLiteral(".syl"));
    QByteArray data;
    {
        QFile file(path);
        if (file.exists()) {
            // Going on with empty data would replace the other groups with zeros.
            if (!OpenPlainFile(file))
                return false;
            data = file.readAll();
        }
    }
    const qsizetype offset = qsizetype(index) * SiloGroupRecordSize;
    // Index 2 with no file yet adds three records of zeros, so replace finds a full record to
    // overwrite.
    if (data.size() < offset + SiloGroupRecordSize)
        data.append(QByteArray(offset + SiloGroupRecordSize - data.size(), '\0'));
    data.replace(offset, SiloGroupRecordSize, PackSiloGroupRecord(group));
    return ReplaceFileAtomically(path, data);
}

}  // namespace granary
