#include "startup/station.h"

#include <QDir>
#include <QFileInfo>

namespace granary {

namespace {

QString NormalFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

Station::Station(const QString& programFolder, DialogService& dialogs, Clock& clock, ProgramEnd& programEnd)
    : dialogs(dialogs)
    , clock(clock)
    , programEnd(programEnd)
    , link(settings, tables, mimicSelection.CurEquipIndex, clock, NormalFolder(programFolder))
    , runtime(*this, NormalFolder(programFolder))
    , links(settings, tables, link, runtime.displayBoard, runtime.intake, runtime.branch2ControllerCount, clock,
          NormalFolder(programFolder))
    , programFolder_(NormalFolder(programFolder))
{
    // The value elements of the scan read the weighers and the scale port the links keep.
    runtime.valueLinks.Weights = &links.Scales;
    runtime.valueLinks.ScalePort = &links.ob_Dalsk;
}

}  // namespace granary
