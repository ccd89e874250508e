/*
 * Formats the purge seconds as one text line and replaces the whole file with it.
 */
#include "model/blast_time_file.h"

#include "util/atomic_file.h"
#include "util/file_lookup.h"

namespace granary {

QByteArray TimeOfBlastLine(qint32 seconds)
{
    // Widened to 64 bits before negating, since -2147483648 has no positive counterpart in 32
    // bits.
    const qint64 magnitude = seconds < 0 ? -qint64(seconds) : qint64(seconds);
    return (seconds < 0 ? QByteArray("-") : QByteArray(" ")) + QByteArray::number(magnitude) + QByteArray(" \r\n");
}

bool WriteTimeOfBlast(const QString& programFolder, qint32 seconds)
{
    const QString path = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/TimeOfBlast.txt"));
    return ReplaceFileAtomically(path, TimeOfBlastLine(seconds));
}

}  // namespace granary
