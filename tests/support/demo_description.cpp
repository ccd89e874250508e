#include "support/demo_description.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace granary::test {

QString DemoDescription()
{
    QString source = qEnvironmentVariable("GRANARY_SOURCE_DIR");
    if (source.isEmpty())  // run outside ctest: the source tree around this file
        source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../.."));
    QFile file(source + QStringLiteral("/demo/elevator.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace granary::test
