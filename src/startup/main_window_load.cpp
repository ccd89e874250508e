#include "startup/main_window_load.h"

#include "engine/processors/value_sources.h"
#include "exchange/remote_report.h"
#include "exchange/xml_tables.h"
#include "model/settings.h"
#include "startup/station.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"
#include "util/vb.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcMainWindowLoad, "granary.startup.mainwindow")

QString DataIni(const QString& programFolder, const QString& name)
{
    return FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/") + name);
}

}  // namespace

bool ReadsAsFalse(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v == 0;
}

MainWindowCommon ReadMainWindowCommon(const QString& programFolder)
{
    MainWindowCommon c;
    const QString ini = DataIni(programFolder, QStringLiteral("controllers.ini"));
    if (!QFileInfo(ini).isFile())
        return c;
    const CIniFile file;
    const QString common = QStringLiteral("COMMON");
    const QStringList size = file.GetIniString(ini, common, QStringLiteral("Size")).split(QLatin1Char('x'));
    if (size.size() == 2) {
        bool okW = false;
        bool okH = false;
        const int w = size.at(0).trimmed().toInt(&okW);
        const int h = size.at(1).trimmed().toInt(&okH);
        if (okW && okH && w > 0 && h > 0 && w <= 32767 && h <= 32767)
            c.size = QSize(w, h);
    }
    bool ok = false;
    const int gate = file.GetIniString(ini, common, QStringLiteral("ProtocolGate")).trimmed().toInt(&ok);
    if (ok && gate >= -32768 && gate <= 32767)
        c.ProtocolGate = static_cast<qint16>(gate);
    c.BarCodeMode = file.GetIniString(ini, common, QStringLiteral("BarCode"));
    return c;
}

void ReadFrequencyCount(const QString& programFolder, qint16& count)
{
    if (count != 0)
        return;
    const QString ini = DataIni(programFolder, QStringLiteral("frequency.ini"));
    if (!QFileInfo(ini).isFile())
        return;
    bool ok = false;
    const int n
        = CIniFile().GetIniString(ini, QStringLiteral("FREQUENCY"), QStringLiteral("countFrequencys")).trimmed().toInt(&ok);
    if (ok && n >= 0 && n <= 32767)
        count = static_cast<qint16>(n);
    else
        qCWarning(lcMainWindowLoad) << "frequency.ini [FREQUENCY] countFrequencys is no count; no inverter is read back";
}

QString MainWindowTitle(const Settings& settings, const QString& version)
{
    QString caption = settings.MainWindowCaption;
    if (settings.Site.Id() == SiteId::Dorv2)
        caption = QStringLiteral("ЗЕРНООЧ");
    else if (settings.Site.Id() == SiteId::Dorv3)
        caption = QStringLiteral("РАЗМОЛ");
    return caption + QStringLiteral("      (версия ") + version + QStringLiteral(" )");
}

QString ExitQuestion()
{
    return QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ МОЖЕТ ПРИВЕСТИ К НАРУШЕНИЮ РАБОТЫ МАРШРУТОВ!")
        + QStringLiteral("\r\n") + QStringLiteral("ВЫХОДИТЬ ИЗ ПРОГРАММЫ?");
}

MainWindowCommon LoadMainWindowTables(Station& station)
{
    PlantContext& plant = station.runtime.engine.Context();
    ReadFrequencyCount(station.ProgramFolder(), plant.valueLinks.FrequencyCount);
    const MainWindowCommon common = ReadMainWindowCommon(station.ProgramFolder());
    RemoteReport& remote = plant.remote;
    remote.RemoteCmdFlag1 = -1;
    remote.RemoteCmdFlag2 = -1;
    remote.BarCode = !ReadsAsFalse(common.BarCodeMode);
    // The remote command server opens its socket once it is built; until
    // then starting it only arms the flags.
    const QString data = station.ProgramFolder() + QStringLiteral("/Data/");
    if (remote.BarCode) {
        TryConnect(remote);
        QString reason;
        if (!LoadRouterCommandXml(FindFileCaseInsensitive(data + QStringLiteral("RouterCommand.xml")), remote, &reason))
            station.dialogs.MsgBox(reason, DialogButtons::Ok);
    }
    LoadNotBellXml(FindFileCaseInsensitive(data + QStringLiteral("NotBell.xml")), station.runtime.notBell);
    // The route failure monitor rings the failure bell by this table.
    station.runtime.routeCycle.Failures.NotBell = &station.runtime.notBell;
    LoadMotoSensXml(FindFileCaseInsensitive(data + QStringLiteral("MotoSens.xml")), plant.motoSens);
    return common;
}

}  // namespace granary
