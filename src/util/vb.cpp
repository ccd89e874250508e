#include "util/vb.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace granary {

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    if (decimals <= 0)
        return RoundHalfEven(value);
    if (decimals > 15)
        return value;  // beyond what a double holds: nothing to cut
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)  // 2^52: already whole
        return value;
    return RoundHalfEven(scaled) / scale;
}

namespace {

template <typename T> std::optional<T> ConvertRounded(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = RoundHalfEven(value);
    if (r < static_cast<double>(std::numeric_limits<T>::min())
        || r > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(r);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text reduced to the characters a number can hold; anything else (a Cyrillic
// letter, a symbol) becomes a stop mark, so parsing ends there.
std::string ToAsciiForNumber(const QString& text, bool dropBlanks)
{
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (dropBlanks && (u == u' ' || u == u'\t' || u == u'\n'))
            continue;
        s.push_back(u < 0x80 ? static_cast<char>(u) : '\x01');
    }
    return s;
}

// "&H..." / "&O..." with the prefix already consumed: VB makes the value an
// Integer when it fits 16 bits, else a Long, both signed ("&HFFFF" is -1).
// More than 32 bits is an overflow in VB; here nullopt.
std::optional<double> RadixValue(const std::string& s, size_t& i, int radix)
{
    quint64 value = 0;
    bool any = false;
    while (i < s.size()) {
        const int d = HexValue(s[i]);
        if (d < 0 || d >= radix)
            break;
        value = value * static_cast<quint64>(radix) + static_cast<quint64>(d);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
        any = true;
        ++i;
    }
    if (!any)
        return 0.0;
    if (value <= 0xFFFF)
        return static_cast<double>(static_cast<qint16>(static_cast<quint16>(value)));
    return static_cast<double>(static_cast<qint32>(static_cast<quint32>(value)));
}

// Decimal number at s[i]: digits, one separator (point, or comma when
// allowed), exponent with E or D. Sets i past what was used; nullopt when no
// digit is there or the value overflows a double.
std::optional<double> DecimalValue(const std::string& s, size_t& i, bool commaToo)
{
    std::string buf;
    size_t p = i;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        if (s[p] == '-')
            buf.push_back('-');
        ++p;
    }
    bool anyDigit = false;
    bool mantissaNonZero = false;
    while (p < s.size() && IsDigit(s[p])) {
        buf.push_back(s[p]);
        anyDigit = true;
        mantissaNonZero = mantissaNonZero || s[p] != '0';
        ++p;
    }
    if (p < s.size() && (s[p] == '.' || (commaToo && s[p] == ','))) {
        size_t q = p + 1;
        std::string frac;
        while (q < s.size() && IsDigit(s[q])) {
            frac.push_back(s[q]);
            ++q;
        }
        if (anyDigit || !frac.empty()) {
            buf.push_back('.');
            buf += frac;
            anyDigit = true;
            p = q;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    bool negativeExponent = false;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E' || s[p] == 'd' || s[p] == 'D')) {
        size_t q = p + 1;
        std::string exp = "e";
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) {
            negativeExponent = s[q] == '-';
            exp.push_back(s[q]);
            ++q;
        }
        const size_t digitsStart = q;
        while (q < s.size() && IsDigit(s[q])) {
            exp.push_back(s[q]);
            ++q;
        }
        if (q > digitsStart) {
            buf += exp;
            p = q;
        }
    }
    i = p;
    double value = 0.0;
    const char* first = buf.data();
    const auto [ptr, ec] = std::from_chars(first, first + buf.size(), value, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        if (negativeExponent || !mantissaNonZero)
            return 0.0;  // too small for a double: zero, as VB gives
        return std::nullopt;
    }
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

bool StartsRadix(const std::string& s, size_t i, int& radix)
{
    if (i + 1 < s.size() && s[i] == '&') {
        if (s[i + 1] == 'H' || s[i + 1] == 'h') {
            radix = 16;
            return true;
        }
        if (s[i + 1] == 'O' || s[i + 1] == 'o') {
            radix = 8;
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<qint16> CInt(double value)
{
    return ConvertRounded<qint16>(value);
}

std::optional<qint32> CLng(double value)
{
    return ConvertRounded<qint32>(value);
}

std::optional<quint8> CByte(double value)
{
    return ConvertRounded<quint8>(value);
}

double Val(const QString& text)
{
    // VB strips blanks, tabs and line feeds anywhere before the number ends:
    // Val(" 1 615 198th") is 1615198.
    const std::string s = ToAsciiForNumber(text, true);
    size_t i = 0;
    int radix = 0;
    if (StartsRadix(s, i, radix)) {
        i += 2;
        return RadixValue(s, i, radix).value_or(0.0);
    }
    return DecimalValue(s, i, false).value_or(0.0);
}

std::optional<double> ParseNumber(const QString& text)
{
    const std::string s = ToAsciiForNumber(text.trimmed(), false);
    if (s.empty())
        return std::nullopt;
    size_t i = 0;
    int radix = 0;
    std::optional<double> value;
    if (StartsRadix(s, i, radix)) {
        i += 2;
        if (i >= s.size())
            return std::nullopt;  // "&H" alone is no number
        value = RadixValue(s, i, radix);
    } else {
        value = DecimalValue(s, i, true);
    }
    if (!value || i != s.size())
        return std::nullopt;
    return value;
}

bool IsNumeric(const QString& text)
{
    return ParseNumber(text).has_value();
}

QString FormatNumber(double value, int decimals)
{
    if (value == 0.0)
        value = 0.0;  // no "-0"
    QString s;
    if (decimals < 0) {
        // As VB's CStr: up to 15 significant digits, exponent only for very
        // large or small values ("1E+15", "1E-05").
        s = QString::number(value, 'g', 15);
        s.replace(QLatin1Char('e'), QLatin1Char('E'));
    } else {
        double r = RoundHalfEven(value, decimals);
        if (r == 0.0)
            r = 0.0;
        s = QString::number(r, 'f', qMin(decimals, 15));
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

}  // namespace granary
