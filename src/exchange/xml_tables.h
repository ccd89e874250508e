#pragma once
// The XML tables the main window's load reads from the Data folder of the
// program folder: NotBell.xml (the stop command text per equipment item that
// silences its failure bell), MotoSens.xml (the run-sensor norm of machines
// without a controller channel) and RouterCommand.xml (the command tables of
// the remote command link).
#include "exchange/remote_report.h"
#include "exchange/time_work_xml.h"

#include <QHash>
#include <QString>

namespace granary {

struct NotBellTable
{
    bool NotBellLoaded = false;
    QHash<int, QString> DeviceStopCommands;  // equipment index -> DeviceStopCommand
};

// /Project/Device with DeviceId and DeviceStopCommand. A missing or broken
// file leaves the table empty and the flag cleared; a repeated DeviceId ends
// the reading there (the flag is set all the same).
void LoadNotBellXml(const QString& path, NotBellTable& table);
// /Project/Device with DeviceId and SensorNorma, by the same rules.
void LoadMotoSensXml(const QString& path, MotoSensTable& table);
// The command tables of the remote link, in this order: RouterCommand
// (Name, ListRouter), NoriyaCommand (Name, Addres) and Auto (Index, NameAuto,
// SensorPlat, SensorStateWork). A section without commands, a command short
// of a field or a repeated Auto name or index ends the reading there (one
// log line for the first and the last); what was read stays. False with
// `reason` when the file is missing or not well-formed XML: no tables then.
bool LoadRouterCommandXml(const QString& path, RemoteReport& remote, QString* reason = nullptr);

}  // namespace granary
