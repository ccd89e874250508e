/*
 * Makes sure the day's scale report file exists, building its name from the plant clock's date and
 * its folder from the program folder.
 */
#include "sites/ob_dalsk.h"

#include "alarms/daily_log.h"
#include "model/settings.h"
#include "plant/plant_context.h"
#include "util/atomic_file.h"
#include "util/clock.h"

#include <QDir>
#include <QFile>

namespace granary {

QString DalskSite::ScaleReportName(const QDate& day)
{
    // Padded to two digits, so 2005 gives "05"; 5 March 2024 gives "01_2435.txt".
    const QString year = QStringLiteral("%1").arg(day.year() % 100, 2, 10, QLatin1Char('0'));
    return QStringLiteral("01_") + year + QString::number(day.month()) + QString::number(day.day())
        + QStringLiteral(".txt");
}

QString DalskSite::ScaleReportFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("BELMAROT/SCALE1"));
}

void DalskSite::WriteScaleReport(PlantContext& plant)
{
    if (!plant.settings.Site.HasScaleTerminalPort())
        return;
    const QDate today = plant.clock.Now().date();
    const QString folder = ScaleReportFolder(plant.programFolder);
    const QString path = QDir(folder).filePath(ScaleReportName(today));
    // Nothing appended: a missing file is made, an existing one is left as it is.
    if (QDir().mkpath(folder) && AppendToFile(path, QByteArray()))
        return;
    // Reached when either step fails: without the folder the append is not tried, and the one line
    // covers both cases.
    WriteLogLine(plant, QStringLiteral("Не создан файл весов ") + QDir::toNativeSeparators(path), 1);
}

}  // namespace granary
