#pragma once
// Dates as 64-bit floats: days since 1899-12-30, time of day as the fraction.
#include <QDateTime>

namespace granary {

double ToOleDate(const QDateTime& dateTime);
QDateTime FromOleDate(double oleDate);   // local time; invalid for non-finite input

// The station's own formats: dd.MM.yyyy and HH:mm:ss.
QString FormatDate(const QDate& date);
QString FormatTime(const QTime& time);

}  // namespace granary
