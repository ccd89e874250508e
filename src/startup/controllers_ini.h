#pragma once
// controllers.ini in the DATA folder under the program folder: the controller
// table, its I/O maps, the Modbus TCP request templates and the OPC item names.
#include "model/controller_record.h"

#include <QString>

namespace granary {

class DialogService;

// Reads the file into `table`. Returns the empty text when the file was read
// to its end (or names no controllers), else the operator text of the fault:
// a missing file, or the first key that is missing, does not convert or
// overruns a table. What was read before a fault stays.
QString ReadControllersIni(const QString& programFolder, ControllerTable& table);

// The same on the file's bytes, read by the caller; `path` names the file in
// the fault text.
QString ReadControllersIniBytes(const QByteArray& bytes, const QString& path, ControllerTable& table);

// The start-up step: reads the file and shows a fault in a message that does
// not wait for "Ok", while the start-up goes on with whatever was read.
void LoadControllersIni(const QString& programFolder, ControllerTable& table, DialogService& dialogs);

}  // namespace granary
