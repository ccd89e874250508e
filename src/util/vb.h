#pragma once
// Number semantics the project files and frames were written with.
#include <QString>
#include <optional>

namespace granary {

inline constexpr qint16 VbTrue = -1;
inline constexpr qint16 VbFalse = 0;
inline constexpr qint16 VbBool(bool b)
{
    return b ? VbTrue : VbFalse;
}

// Nearest value, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);
// Cut to a number of decimal places with halves to even.
double RoundHalfEven(double value, int decimals);

// Conversions with halves to even; nullopt where the result does not fit (an overflow).
std::optional<qint16> CInt(double value);
std::optional<qint32> CLng(double value);
std::optional<quint8> CByte(double value);

// 16-bit Integer arithmetic that wraps, where stored data rely on it.
inline constexpr qint16 WrapInt16(qint64 value)
{
    return static_cast<qint16>(static_cast<quint16>(value & 0xFFFF));
}

// VB's Val: the leading number of a text. Blanks, tabs and line feeds are
// dropped anywhere before the number ends (" 1 2.5x" is 12.5); a sign, digits,
// a point as decimal separator and an exponent with E or D ("1e3", "1D3");
// "&H1F" hex and "&O17" octal, which are 16-bit signed when the value fits 16
// bits ("&HFFFF" is -1), else 32-bit signed. Stops at the first character that
// cannot continue the number; 0 when there is none. Where VB raises an
// overflow (more than 32 bits of hex, "1e999") the result is 0.
double Val(const QString& text);
// True when the whole text (blanks around allowed) is a number: optional sign,
// digits with one comma or point, optional exponent, or "&H"/"&O" digits.
// Empty -> false. Same grammar as ParseNumber.
bool IsNumeric(const QString& text);
// Number from a text in the system's number format (comma or point); nullopt if not a number.
std::optional<double> ParseNumber(const QString& text);
// Number as the station shows it: decimal comma. decimals < 0: as VB's CStr,
// up to 15 significant digits, exponent only beyond them ("1E+15", "1E-05").
// decimals >= 0: fixed places, cut with halves to even.
QString FormatNumber(double value, int decimals = -1);

}  // namespace granary
