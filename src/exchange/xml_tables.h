#pragma once
// The XML tables the main window's load reads from the Data folder of the
// program folder: NotBell.xml (the stop command text per equipment item that
// silences its failure bell), MotoSens.xml (the run-sensor norm of machines
// without a controller channel) and RouterCommand.xml (the elements whose
// analog values go to the remote command client).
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
// /Project/NoriyaCommand/Command rows (Name, Addres) into RouterCommands2.
// False with `reason` when the file exists but is not well-formed XML; a
// missing file reads as no rows.
bool LoadRouterCommandXml(const QString& path, RemoteReport& remote, QString* reason = nullptr);

}  // namespace granary
