#pragma once
// Writing the route purge time file, DATA/TimeOfBlast.txt, from the purge
// time window.
#include <QByteArray>
#include <QString>

namespace granary {

// The file's line for `seconds`: a blank (or the minus sign), the digits, a
// blank, CR LF (" 30 \r\n").
QByteArray TimeOfBlastLine(qint32 seconds);
// Replaces DATA/TimeOfBlast.txt (an existing file of another letter case
// included) with the line for `seconds`; false when it could not be written.
bool WriteTimeOfBlast(const QString& programFolder, qint32 seconds);

}  // namespace granary
