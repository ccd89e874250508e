/*
 * Fills the shared device settings from the [Common] section of the project's device file, working
 * on an in-memory copy of its text.
 */
#include "startup/device_common_settings.h"

#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QFile>

namespace granary {

void ReadDeviceCommonSettings(const QString& projectBase, DeviceCommonSettings& settings)
{
    // The reset comes first, so an early return leaves defaults and not values of an earlier read.
    settings = DeviceCommonSettings();
    const QString path = FindFileCaseInsensitive(projectBase + QStringLiteral("_Devices.ini"));
    QFile file(path);
    if (projectBase.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    IniText ini(file.readAll());
    const QString common = QStringLiteral("Common");
    settings.ShowRichExpressionsFlag = ini.GetIniBool(common, QStringLiteral("ShowRichExpressionsFlag"));
    settings.LogDBOn = ini.GetIniBool(common, QStringLiteral("LogDBOn"));
    settings.ChiefPassword = ini.GetIniString(common, QStringLiteral("ChiefPassword"));
}

}  // namespace granary
