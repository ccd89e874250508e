#pragma once
// Texts of the value elements: how a fixed-length plan field reads on a label,
// how a 32-bit float is printed, and the number a caption holds.
#include <QString>
#include <optional>

namespace granary {

// A fixed-length field as a label shows it: the text before its first NUL,
// without surrounding blanks.
QString FieldText(const QString& fixed);

// A 32-bit float as the station prints it: at most seven significant digits,
// decimal comma ("10,7", not the float's "10,6999998").
QString SingleText(float value);
// The same float as the double of its printed digits.
double SingleValue(float value);

// The number a caption holds (comma or point); nullopt when it holds none.
std::optional<double> CaptionNumber(const QString& caption);

}  // namespace granary
