/*
 * Turns typed text into numbers for a form and offers a few helpers for short texts and their
 * drawn size. Each numeric parser reads through ParseNumber, tests the range, and at the first
 * failed test shows one message and returns false. Text and value are assigned only after the last
 * test. Fractional parsers turn the point into a comma first; whole numbers go through ParseWhole,
 * which does not. No state is kept between calls.
 */
#include "util/input_parsers.h"
#include "util/text_trim.h"

#include "util/form_helpers.h"
#include "util/packed.h"
#include "util/vb.h"

#include <QFontMetrics>
#include <QStringList>
#include <cmath>
#include <limits>

namespace granary {

namespace {

QString Title()
{
    return QStringLiteral("Проверка корректности ввода");
}

QString NotANumber()
{
    return QStringLiteral("Некорректно введенное число!");
}

QString NotAValue()
{
    return QStringLiteral("Некорректно введенное значение!");
}

QString Negative()
{
    return QStringLiteral("Ввод отрицательных значений не допускается!");
}

QString NotPositive()
{
    return QStringLiteral("Допускается ввод значений только больше нуля!");
}

QString AboveLimit(qint32 limit)
{
    return QStringLiteral("Ввод значений более ") + QString::number(limit) + QStringLiteral(" не допускается!");
}

// As the text of a single-precision value: 7 significant digits, exponent
// only beyond them, decimal comma.
QString FormatSingle(float value)
{
    if (value == 0.0f)
        value = 0.0f;  // no "-0"
    // The text can show less than the float holds: 12345678 becomes "1.234568e+07" here and
    // "1,234568E+07" after the two replacements.
    QString s = QString::number(static_cast<double>(value), 'g', 7);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

std::optional<float> ToSingle(const QString& text)
{
    const std::optional<double> d = ParseNumber(text);
    // A value beyond the single range does not convert (an overflow).
    if (!d || std::fabs(*d) > std::numeric_limits<float>::max())
        return std::nullopt;
    // A tiny double such as 1e-60 passes the test above and becomes 0 here, so ParsePositiveSingle
    // refuses it: the range is tested on the narrowed value.
    return static_cast<float>(*d);
}

enum class Range { Any, NonNegative, Positive };

bool ParseFloatingSingle(DialogService& dialogs, QString& text, float& value, Range range)
{
    const std::optional<float> v = ToSingle(NormalizeDecimalSeparator(text));
    if (!v) {
        ShowMessage(dialogs, NotANumber(), Title());
        return false;
    }
    if (range == Range::NonNegative && *v < 0) {
        ShowMessage(dialogs, Negative(), Title());
        return false;
    }
    // The negated comparison refuses NaN as well as zero and negatives, since NaN > 0 is false.
    if (range == Range::Positive && !(*v > 0)) {
        ShowMessage(dialogs, NotPositive(), Title());
        return false;
    }
    value = *v;
    text = FormatSingle(*v);
    return true;
}

// Rounding comes before the range tests: "-0,4" becomes 0 and is accepted, while "65535,6" becomes
// 65536 and is refused for a limit of 65535. On nullopt the message has already been shown, so
// callers just return false.
std::optional<qint32> ParseWhole(DialogService& dialogs, const QString& text, qint32 limit)
{
    // Read as typed: in the station's number format a point is no decimal
    // separator, so "12.5" is no number at all.
    std::optional<qint32> v;
    if (!text.contains(QLatin1Char('.'))) {
        if (const std::optional<double> d = ParseNumber(text))
            v = CLng(*d);
    }
    if (!v) {
        ShowMessage(dialogs, NotAValue(), Title());
        return std::nullopt;
    }
    if (*v < 0) {
        ShowMessage(dialogs, Negative(), Title());
        return std::nullopt;
    }
    if (*v > limit) {
        ShowMessage(dialogs, AboveLimit(limit), Title());
        return std::nullopt;
    }
    return v;
}

}  // namespace

QString NormalizeDecimalSeparator(const QString& text)
{
    const qsizetype p = text.lastIndexOf(QLatin1Char('.'));
    if (p < 0)
        return text;
    QString result = text;
    result[p] = QLatin1Char(',');
    return result;
}

bool ParseSingle(DialogService& dialogs, QString& text, float& value)
{
    return ParseFloatingSingle(dialogs, text, value, Range::Any);
}

bool ParseNonNegativeSingle(DialogService& dialogs, QString& text, float& value)
{
    return ParseFloatingSingle(dialogs, text, value, Range::NonNegative);
}

bool ParsePositiveSingle(DialogService& dialogs, QString& text, float& value)
{
    return ParseFloatingSingle(dialogs, text, value, Range::Positive);
}

bool ParseNonNegativeDouble(DialogService& dialogs, QString& text, double& value)
{
    const std::optional<double> v = ParseNumber(NormalizeDecimalSeparator(text));
    // There is no narrowing step here to catch an overflow, so infinity and NaN are refused as no
    // number.
    if (!v || !std::isfinite(*v)) {
        ShowMessage(dialogs, NotANumber(), Title());
        return false;
    }
    if (*v < 0) {
        ShowMessage(dialogs, Negative(), Title());
        return false;
    }
    value = *v;
    text = FormatNumber(*v);
    return true;
}

bool ParseWord(DialogService& dialogs, QString& text, qint32& value)
{
    const std::optional<qint32> v = ParseWhole(dialogs, text, 65535);
    if (!v)
        return false;
    value = *v;
    text = QString::number(*v);
    return true;
}

bool ParseNonNegativeInteger(DialogService& dialogs, QString& text, qint16& value)
{
    const std::optional<qint32> v = ParseWhole(dialogs, text, 32767);
    if (!v)
        return false;
    // ParseWhole has capped the number at 32767, the largest qint16, so the cast loses nothing.
    value = static_cast<qint16>(*v);
    text = QString::number(*v);
    return true;
}

std::optional<QString> TextBeforeSlash(const QString& text)
{
    // A text that starts with the slash gives an empty text, not nullopt; "a / b / c" gives "a".
    const qsizetype p = text.indexOf(QLatin1Char('/'));
    if (p < 0)
        return std::nullopt;
    return Trim(text.left(p));  // blanks only, as typed units carry them
}

QString CapitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Works on one UTF-16 unit, and the result may be longer than the input: "ß" becomes "SS".
    return text.left(1).toUpper() + text.mid(1);
}

QString ReplaceFirst(const QString& text, const QString& find, const QString& replacement)
{
    const qsizetype p = text.indexOf(find);
    if (p < 0)
        return text;
    return text.left(p) + replacement + text.mid(p + find.size());
}

TextBlockSize SplitLines(const QFontMetrics& metrics, const QString& text)
{
    QString s = text;
    // The two-character breaks must go first: replacing single LFs earlier would turn "a\r\nb"
    // into "a\r\rb", three lines instead of two.
    s.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    s.replace(QLatin1String("\n\r"), QLatin1String("\r"));
    s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    TextBlockSize size;
    // An empty text still splits into one empty line, so it has the height of one line and width
    // 0.
    for (const QString& line : s.split(QLatin1Char('\r'))) {
        size.Width = qMax(size.Width, static_cast<qint32>(metrics.horizontalAdvance(line)));
        size.Height += metrics.height();
    }
    return size;
}

}  // namespace granary
