/*
 * Adds one line to a text file; mkpath also succeeds for an existing folder, so callers need no
 * set-up.
 */
#include "devices/device_text_file.h"

#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"

#include <QDir>
#include <QFile>

namespace granary {

bool WriteTextToFile(const QString& folder, const QString& fileName, const QString& line)
{
    // An empty folder would put the path at the file system's root.
    if (folder.isEmpty() || !IsSafeFileName(fileName))
        return false;
    const QString path = QDir::cleanPath(folder);
    if (!QDir().mkpath(path))
        return false;
    return AppendToFile(path + QLatin1Char('/') + fileName, ToCp1251(line) + QByteArrayLiteral("\r\n"));
}

}  // namespace granary
