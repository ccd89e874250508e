#pragma once
// control.ini, the project file of the station, and the route-variant count
// file <project>.pre.
#include <QString>

namespace granary {

class Station;

// Reads control.ini from the program folder into the station's settings and
// starts what depends on it. A missing file or a faulty section shows its
// message, ends the program and returns false at once.
bool ReadControlIni(Station& station);

// The same on the file's bytes, read by the caller. The project's plan file
// and the alarm sound are still looked up on disk.
bool ReadControlIniBytes(Station& station, const QByteArray& bytes);

// Reads line 16 of <ProjectBase>.pre: the highest route-variant index.
void ReadPreFile(Station& station);
void ReadPreFileBytes(Station& station, const QByteArray& bytes);

}  // namespace granary
