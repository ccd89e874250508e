#pragma once
// path.ini: the six folders every file access of the station is built on.
#include "model/settings.h"

#include <QString>

namespace granary {

// Reads path.ini in the program folder (absolute, no separator at the end).
// A missing file, or a header that is missing or misspelt, gives that folder
// and every later one its default; nothing is reported.
void ReadPathIni(const QString& programFolder, FolderSettings& folders);
// The same on the file's bytes, read by the caller; no bytes read as a missing file.
void ReadPathIniBytes(const QString& programFolder, const QByteArray& bytes, FolderSettings& folders);

}  // namespace granary
