/*
 * Prepares the trend folder, then reads the recording switch and data path from the project's
 * settings file. The folder comes first, so it is created even when the switch turns out to be
 * off.
 */
#include "model/trend_settings.h"

#include "util/atomic_file.h"
#include "util/ini_file.h"
#include "util/file_lookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace granary {

// The first two returns leave trends untouched, so recording is off there only if the caller
// passes a default-constructed struct.
void LoadTrendSettings(const QString& programFolder, const QString& projectName, TrendSettings& trends)
{
    const QString arj = FindFileCaseInsensitive(programFolder + QStringLiteral("/ARJ"));
    const QString grafData = FindFileCaseInsensitive(arj + QStringLiteral("/GRAFDATA"));
    // Only the last level is made: without ARJ the recording stays off.
    if (!QFileInfo(grafData).isDir() && !QDir(arj).mkdir(QFileInfo(grafData).fileName()))
        return;
    const QString data = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA"));
    const QString file = JoinPath(data, projectName + QStringLiteral("_graf.ini"));
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        ReplaceFileAtomically(file, QByteArray());
        trends.TrendEnabled = false;
        return;
    }
    CIniFile ini;
    const QString section = QStringLiteral("General");
    trends.TrendEnabled = ini.GetIniBool(file, section, QStringLiteral("GrafEnabled"), false, true);
    if (!trends.TrendEnabled)
        return;
    const QString raw
        = ini.GetIniString(file, section, QStringLiteral("PathToData"), QStringLiteral("\\ARJ\\GRAFDATA\\"), true);
    // The raw text may use backslashes, as the default does; the result must end in a slash
    // because file names are appended to it.
    QString path = ProjectPath(programFolder, programFolder, raw);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    trends.TrendDataPath = path;
}

}  // namespace granary
