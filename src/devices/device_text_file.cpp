#include "devices/device_text_file.h"

#include "util/cp1251.h"
#include "util/file_lookup.h"

#include <QDir>
#include <QFile>

namespace granary {

bool WriteTextToFile(const QString& folder, const QString& fileName, const QString& line)
{
    if (folder.isEmpty() || !IsSafeFileName(fileName))
        return false;
    const QString path = QDir::cleanPath(folder);
    if (!QDir().mkpath(path))
        return false;
    QFile file(path + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = ToCp1251(line) + QByteArrayLiteral("\r\n");
    return file.write(bytes) == bytes.size();
}

}  // namespace granary
