// granary-demo-project: writes a station folder from a readable project
// description (demo/elevator.txt), through the project's own writers.
//
//   granary-demo-project <description file> <station folder>
#include "startup/project_description.h"

#include <QFile>
#include <QString>
#include <cstdio>

// Exit code 2 means wrong arguments, 1 a failure to read, parse or write. The station folder is
// passed on only after the whole description has parsed, so a faulty description leaves it
// untouched.
int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: granary-demo-project <description file> <station folder>\n");
        return 2;
    }
    // Arguments come in the system's local encoding, while the description's content is decoded as
    // UTF-8.
    const QString descriptionPath = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);

    QFile file(descriptionPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "granary-demo-project: cannot read %s\n", argv[1]);
        return 1;
    }
    granary::StationProject project;
    QString error;
    if (!granary::ReadProjectDescription(QString::fromUtf8(file.readAll()), project, &error)) {
        // Parse errors are prefixed with the description's path, not the program's name.
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    if (!granary::WriteStationFolder(folder, project, &error)) {
        std::fprintf(stderr, "granary-demo-project: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
