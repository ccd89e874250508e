/*
 * Reads the purge seconds from the first line of the file; an early return or a failed conversion
 * leaves the caller's value unchanged.
 */
#include "model/blast_time.h"

#include "util/text_lines.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QFileInfo>

namespace granary {

void ReadTimeOfBlast(const QString& programFolder, BlastTime& blast)
{
    const QString path = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/TimeOfBlast.txt"));
    if (!QFileInfo(path).isFile())
        return;
    std::optional<TextLines> lines = TextLines::Open(path);
    if (!lines || lines->AtEnd())
        return;
    const std::optional<double> value = ParseNumber(lines->Read().trimmed());
    // CLng runs only on a parsed number, and only a converted value reaches BlastSeconds.
    if (const std::optional<qint32> seconds = value ? CLng(*value) : std::nullopt)
        blast.BlastSeconds = *seconds;
}

}  // namespace granary
