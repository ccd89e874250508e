#pragma once
// The route purge time: DATA/TimeOfBlast.txt under the program folder, one
// line with the seconds the route sequencer blows the route through before a
// start and after a stop.
#include <QString>

namespace granary {

struct BlastTime
{
    qint32 BlastSeconds = 0;  // 0 until the file has been read
};

// Takes the first line of the file as a whole number of seconds (blanks
// around it allowed). A missing file or a line that is no 32-bit number
// leaves BlastSeconds as it was.
void ReadTimeOfBlast(const QString& programFolder, BlastTime& blast);

}  // namespace granary
