#pragma once
// Appending lines to the devices' own text files (the regulators' value logs).
#include <QString>

namespace granary {

// Appends `line` and a line end to `fileName` in `folder`, making the folder
// when it is missing; the text is stored in the Windows-1251 code page as the
// other logs are. False when the folder or the file cannot be written or the
// name is not a plain file name.
bool WriteTextToFile(const QString& folder, const QString& fileName, const QString& line);

}  // namespace granary
