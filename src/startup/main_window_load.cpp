/*
 * Reads the small configuration files behind the main window and puts their values into the
 * station's shared state. LoadMainWindowTables drives the work: the inverter count, then the
 * [COMMON] and [RemoteServer] keys, then the remote command server, then the XML tables. The ini
 * readers start from defaults and let a value replace one only after it has been checked, so a
 * missing file or a bad number leaves a usable result. The tables land in the plant context and
 * the station's runtime, and the [COMMON] values are also returned to the caller.
 */
#include "startup/main_window_load.h"

#include "engine/processors/value_sources.h"
#include "exchange/name_equip_xml.h"
#include "exchange/remote_report.h"
#include "exchange/xml_tables.h"
#include "model/settings.h"
#include "startup/station.h"
#include "startup/station_links.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"
#include "util/vb.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcMainWindowLoad, "granary.startup.mainwindow")

QString DataIni(const QString& programFolder, const QString& name)
{
    return FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/") + name);
}

}  // namespace

// Not the opposite of ReadsAsFalse: "1" and " true " are true here, "0" is false, and an empty or
// unreadable text is neither true here nor false there. LoadMainWindowTables relies on that third
// state.
bool ReadsAsTrue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

bool ReadsAsFalse(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v == 0;
}

// Each key is checked on its own, so one bad value does not stop the others from being taken.
// Without the ini file the struct's defaults are returned.
MainWindowCommon ReadMainWindowCommon(const QString& programFolder)
{
    MainWindowCommon c;
    const QString ini = DataIni(programFolder, QStringLiteral("controllers.ini"));
    if (!QFileInfo(ini).isFile())
        return c;
    const CIniFile file;
    const QString common = QStringLiteral("COMMON");
    const QStringList size = file.GetIniString(ini, common, QStringLiteral("Size")).split(QLatin1Char('x'));
    // "1920x1080" and "1920 x 1080" both give two parts that parse. A capital X does not split the
    // text, so the size stays invalid.
    if (size.size() == 2) {
        bool okW = false;
        bool okH = false;
        const int w = size.at(0).trimmed().toInt(&okW);
        const int h = size.at(1).trimmed().toInt(&okH);
        // Both sides must be positive and fit 16 bits, otherwise neither is taken: "1920x0" leaves
        // the whole size invalid.
        if (okW && okH && w > 0 && h > 0 && w <= 32767 && h <= 32767)
            c.size = QSize(w, h);
    }
    bool ok = false;
    const int gate = file.GetIniString(ini, common, QStringLiteral("ProtocolGate")).trimmed().toInt(&ok);
    // The range is checked while the value is still an int; 40000 cast straight to qint16 would
    // become -25536.
    if (ok && gate >= -32768 && gate <= 32767)
        c.ProtocolGate = static_cast<qint16>(gate);
    c.BarCodeMode = file.GetIniString(ini, common, QStringLiteral("BarCode"));
    const QString server = QStringLiteral("RemoteServer");
    const QString bind = file.GetIniString(ini, server, QStringLiteral("BindAddress")).trimmed();
    // A key that is missing or blank keeps the loopback default instead of replacing it with an
    // empty text.
    if (!bind.isEmpty())
        c.RemoteBindAddress = bind;
    const QString peers = file.GetIniString(ini, server, QStringLiteral("AllowedPeers")).trimmed();
    if (!peers.isEmpty())
        c.RemoteAllowedPeers = peers;
    return c;
}

// `count` is both input and output: a value other than 0 wins over the file, and the file is then
// not opened.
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
    // Up to 32767 the cast cannot change the number. An empty value fails toInt and takes the
    // warning branch, with `count` still 0.
    if (ok && n >= 0 && n <= 32767)
        count = static_cast<qint16>(n);
    else
        qCWarning(lcMainWindowLoad) << "frequency.ini [FREQUENCY] countFrequencys is no count; no inverter is read back";
}

// The caption from the settings holds for every site except the two that have a fixed one. For
// Dorv3 and version 1.2.3 the result is "РАЗМОЛ      (версия 1.2.3 )".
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

// The hooks, the bind address and the peer list are all set before Open, so the server does not
// start with settings from before this call. Keep Open last.
void OpenRemoteCommandServer(Station& station, const MainWindowCommon& common)
{
    RemoteCommandServer& server = station.links.Remote;
    InstallRemoteCommandHooks(station);
    const QHostAddress bind(common.RemoteBindAddress);
    if (bind.isNull())
        qCWarning(lcMainWindowLoad).noquote() << "controllers.ini [RemoteServer] BindAddress" << common.RemoteBindAddress
                                              << "is no address; the remote command server listens on 127.0.0.1";
    else
        server.BindAddress = bind;
    // Cleared first, so the list ends up holding just the peers named in `common`. Empty parts
    // between commas are dropped silently, but a part made of blanks trims to no address and is
    // logged. If no part parses, the list stays empty.
    server.AllowedPeers.clear();
    for (const QString& text : common.RemoteAllowedPeers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QHostAddress peer(text.trimmed());
        if (peer.isNull())
            qCWarning(lcMainWindowLoad).noquote() << "controllers.ini [RemoteServer] AllowedPeers:" << text.trimmed()
                                                  << "is no address and is left out";
        else
            server.AllowedPeers << peer;
    }
    server.Open();
}

// Needs the equipment and controller tables already filled, because the last step writes them out
// again.
MainWindowCommon LoadMainWindowTables(Station& station)
{
    PlantContext& plant = station.runtime.engine.Context();
    ReadFrequencyCount(station.ProgramFolder(), plant.valueLinks.FrequencyCount);
    const MainWindowCommon common = ReadMainWindowCommon(station.ProgramFolder());
    RemoteReport& remote = plant.remote;
    // Only a readable True registers routes, makes the route dialogs' stops
    // planned ones and reports analog values; a missing or unreadable key
    // still loads the command tables.
    remote.BarCode = ReadsAsTrue(common.BarCodeMode);
    // "0" skips the command tables, "1" loads them with BarCode on, and an empty value loads them
    // with BarCode off.
    const bool loadCommands = !ReadsAsFalse(common.BarCodeMode);
    // Runs for every BarCode value, including one that skips the command tables.
    OpenRemoteCommandServer(station, common);
    const QString data = station.ProgramFolder() + QStringLiteral("/Data/");
    if (loadCommands) {
        TryConnect(remote);
        QString reason;
        // Told without waiting: the controllers are polled and --exit-after
        // runs while the operator has not read it yet.
        if (!LoadRouterCommandXml(FindFileCaseInsensitive(data + QStringLiteral("RouterCommand.xml")), remote, &reason))
            station.dialogs.Notify(QStringLiteral("RouterCommand.xml: ") + reason);
    }
    // The failure monitor is given the address of this table, not a copy, so the table must stay
    // in place for as long as the monitor uses it.
    LoadNotBellXml(FindFileCaseInsensitive(data + QStringLiteral("NotBell.xml")), station.runtime.notBell);
    // The route failure monitor rings the failure bell by this table.
    station.runtime.routeCycle.Failures.NotBell = &station.runtime.notBell;
    // Has to precede the export below: the loaded flag decides whether NameEquip.xml is written
    // again, and the keys of MotoSensNorma are the bunkers added to it. With Time_Read_Moto at 0
    // the file is not rewritten here.
    LoadMotoSensXml(FindFileCaseInsensitive(data + QStringLiteral("MotoSens.xml")), plant.motoSens);
    // The plan's load wrote NameEquip.xml before this table existed; the
    // bunkers it lists belong in the file too. A file that cannot be written
    // is told by the station's file report.
    if (plant.motoSens.MotoSensLoaded && station.tables.Controllers.Time_Read_Moto > 0)
        WriteNameEquipXml(station.ProgramFolder(), station.settings.ProjectName, station.tables.Equip,
            QSet<int>(plant.motoSens.MotoSensNorma.keyBegin(), plant.motoSens.MotoSensNorma.keyEnd()));
    return common;
}

}  // namespace granary
