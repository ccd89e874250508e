/*
 * Reads values and labels in both directions: fixed-length fields and 32-bit floats become label
 * text, captions become numbers, and SingleText formats the double that SingleValue has already
 * rounded.
 */
#include "engine/processors/value_text.h"

#include "util/text_trim.h"
#include "util/vb.h"

#include <cmath>

namespace granary {

QString FieldText(const QString& fixed)
{
    const qsizetype nul = fixed.indexOf(QChar(0));
    return Trim(nul < 0 ? fixed : fixed.left(nul));
}

double SingleValue(float value)
{
    // NaN and the infinities have no digits to round and pass through as they are.
    if (!std::isfinite(value))
        return double(value);
    // Printing and parsing drops the float's binary tail: 0.1f widens to 0.10000000149, prints as
    // "0.1" and returns as the double 0.1.
    return QString::number(double(value), 'g', 7).toDouble();
}

QString SingleText(float value)
{
    return FormatNumber(SingleValue(value));
}

std::optional<double> CaptionNumber(const QString& caption)
{
    if (!IsNumeric(caption))
        return std::nullopt;
    return ParseNumber(caption);
}

}  // namespace granary
