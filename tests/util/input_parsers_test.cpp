/*
 * Runs typed texts through the number parsers and checks the three things a caller sees: the
 * returned flag, the rewritten text with its value, and the message shown. On success the parser
 * normalises the text in place and shows nothing; on refusal it leaves text and value as they were
 * and shows one message. ScriptedDialogService records the messages, so no window is needed.
 * CheckFloat and CheckWhole hold this contract in one place, and the tests feed them tables of
 * cases. The remaining tests cover small text helpers and the measuring of text with several
 * lines.
 */
#include "util/input_parsers.h"

#include "support/scripted_dialogs.h"
#include "support/test_app.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace granary {
namespace {

const QString Title = QStringLiteral("Проверка корректности ввода");
// Shown by the parsers for fractional numbers; the whole-number parsers end the same sentence with
// a different word, as their cases below spell out.
const QString NotANumber = QStringLiteral("Некорректно введенное число!");
const QString Negative = QStringLiteral("Ввод отрицательных значений не допускается!");

TEST(InputParsers, NormalizeTurnsOnlyTheLastPointIntoAComma)
{
    // Only the last point is replaced, so "1.000.5" becomes "1.000,5" and still fails to parse
    // later; a text that already has a comma is left as it is.
    EXPECT_EQ(NormalizeDecimalSeparator(QStringLiteral("12.5")), QStringLiteral("12,5"));
    EXPECT_EQ(NormalizeDecimalSeparator(QStringLiteral("1.000.5")), QStringLiteral("1.000,5"));
    EXPECT_EQ(NormalizeDecimalSeparator(QStringLiteral("12,5")), QStringLiteral("12,5"));
    EXPECT_EQ(NormalizeDecimalSeparator(QString()), QString());
}

// One typed text through one parser: what the text becomes, and the message
// (empty: accepted without one).
struct Case
{
    // Added to each failed check, since many cases share the same lines of code.
    const char* name;
    const char* typed;
    const char* message;  // nullptr: accepted
    // nullptr in the refused cases, where the text is compared with typed instead.
    const char* rewritten;  // the text after a success
};

using FloatParser = bool (*)(DialogService&, QString&, float&);

// Checks both outcomes of one call. expectedValue matters only for accepted texts, so refused
// cases leave it at its default.
void CheckFloat(FloatParser parse, const Case& c, float expectedValue = 0)
{
    test::ScriptedDialogService dialogs;
    QString text = QString::fromUtf8(c.typed);
    // A start value that none of the cases parses to, so a parser that writes its output before
    // refusing is noticed.
    float value = -999.0f;
    const bool ok = parse(dialogs, text, value);
    if (!c.message) {
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(text, QString::fromUtf8(c.rewritten)) << c.name;
        EXPECT_FLOAT_EQ(value, expectedValue) << c.name;
        EXPECT_EQ(dialogs.Count(), 0) << c.name;
        return;
    }
    EXPECT_FALSE(ok) << c.name;
    // A refused text must stay exactly as typed, without the point turned into a comma, so that
    // the user can correct it.
    EXPECT_EQ(text, QString::fromUtf8(c.typed)) << c.name;
    EXPECT_EQ(value, -999.0f) << c.name;
    // Has to be fatal: front() on an empty list is undefined behaviour.
    ASSERT_EQ(dialogs.Count(), 1) << c.name;
    const auto& shown = dialogs.Messages().front();
    EXPECT_EQ(shown.text, QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(shown.title, Title) << c.name;
    EXPECT_TRUE(shown.modal) << c.name;
    EXPECT_EQ(shown.buttons, DialogButtons::Ok) << c.name;
}

TEST(InputParsers, SingleParsersTakeAPointOrAComma)
{
    CheckFloat(ParseSingle, { "point", "12.5", nullptr, "12,5" }, 12.5f);
    CheckFloat(ParseSingle, { "comma", "12,5", nullptr, "12,5" }, 12.5f);
    CheckFloat(ParseSingle, { "blanks", " -3,25 ", nullptr, "-3,25" }, -3.25f);
    // The float nearest to 0.1 is about 0.100000001, so the rewritten text must be rounded to the
    // digits a single can hold.
    CheckFloat(ParseSingle, { "seven digits", "0.1", nullptr, "0,1" }, 0.1f);
    CheckFloat(ParseSingle, { "letters", "abc", "Некорректно введенное число!", nullptr });
    // Points are not taken as thousands separators: after the last one becomes a comma, the other
    // still makes the text invalid.
    CheckFloat(ParseSingle, { "two points", "1.000.5", "Некорректно введенное число!", nullptr });
    CheckFloat(ParseSingle, { "empty", "", "Некорректно введенное число!", nullptr });
    // A single ends near 3.4e38, so 1e39 is refused as an invalid number instead of becoming
    // infinity.
    CheckFloat(ParseSingle, { "beyond single", "1e39", "Некорректно введенное число!", nullptr });
}

TEST(InputParsers, SingleParsersCheckTheirRange)
{
    CheckFloat(ParseNonNegativeSingle, { "negative", "-0,5", "Ввод отрицательных значений не допускается!", nullptr });
    CheckFloat(ParseNonNegativeSingle, { "zero", "0", nullptr, "0" }, 0.0f);
    // Minus zero is not below zero, so it passes, and the text loses its sign.
    CheckFloat(ParseNonNegativeSingle, { "minus zero", "-0", nullptr, "0" }, 0.0f);
    // Text that is no number gets the number message, not the range message.
    CheckFloat(ParseNonNegativeSingle, { "letters", "abc", "Некорректно введенное число!", nullptr });
    // This parser has one message for zero and for negative values, unlike the non-negative
    // parser.
    CheckFloat(ParsePositiveSingle, { "zero", "0", "Допускается ввод значений только больше нуля!", nullptr });
    CheckFloat(ParsePositiveSingle, { "negative", "-1", "Допускается ввод значений только больше нуля!", nullptr });
    CheckFloat(ParsePositiveSingle, { "small", "0.001", nullptr, "0,001" }, 0.001f);
}

TEST(InputParsers, NonNegativeDoubleKeepsFifteenDigits)
{
    test::ScriptedDialogService dialogs;
    // Ten significant digits are more than a float can keep, so the exact comparison below fails
    // if the value passes through single precision on its way.
    QString text = QStringLiteral("1234567.891");
    double value = 0;
    ASSERT_TRUE(ParseNonNegativeDouble(dialogs, text, value));
    EXPECT_EQ(value, 1234567.891);
    EXPECT_EQ(text, QStringLiteral("1234567,891"));

    text = QStringLiteral("-2,5");
    // Stays 7 through both refusals. The dialog service is shared by all three calls, so the final
    // list also shows that the accepted one gave no message.
    value = 7;
    EXPECT_FALSE(ParseNonNegativeDouble(dialogs, text, value));
    text = QStringLiteral("x1");
    EXPECT_FALSE(ParseNonNegativeDouble(dialogs, text, value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(dialogs.Texts(), QStringList({ Negative, NotANumber }));
}

// The whole-number counterpart of CheckFloat. T is qint32 or qint16 depending on the parser, and
// the start value 99 fits both and is not the result of any case.
template <typename T> void CheckWhole(bool (*parse)(DialogService&, QString&, T&), const Case& c, T expected = 0)
{
    test::ScriptedDialogService dialogs;
    QString text = QString::fromUtf8(c.typed);
    T value = 99;
    const bool ok = parse(dialogs, text, value);
    if (!c.message) {
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(value, expected) << c.name;
        EXPECT_EQ(text, QString::fromUtf8(c.rewritten)) << c.name;
        EXPECT_EQ(dialogs.Count(), 0) << c.name;
        return;
    }
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(value, 99) << c.name;
    EXPECT_EQ(text, QString::fromUtf8(c.typed)) << c.name;
    ASSERT_EQ(dialogs.Count(), 1) << c.name;
    EXPECT_EQ(dialogs.Messages().front().text, QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(dialogs.Messages().front().title, Title) << c.name;
}

TEST(InputParsers, WordReadsWholeNumbersUpTo65535)
{
    CheckWhole<qint32>(ParseWord, { "top", "65535", nullptr, "65535" }, 65535);
    CheckWhole<qint32>(ParseWord, { "zero", "0", nullptr, "0" }, 0);
    // Halves round to the even neighbour: 12,5 gives 12 and 13,5 gives 14. The text is rewritten
    // to the rounded number, so the user sees what was stored.
    CheckWhole<qint32>(ParseWord, { "half down", "12,5", nullptr, "12" }, 12);
    CheckWhole<qint32>(ParseWord, { "half up", "13,5", nullptr, "14" }, 14);
    CheckWhole<qint32>(ParseWord, { "blanks", " 7 ", nullptr, "7" }, 7);
    CheckWhole<qint32>(ParseWord, { "above", "65536", "Ввод значений более 65535 не допускается!", nullptr });
    CheckWhole<qint32>(ParseWord, { "negative", "-1", "Ввод отрицательных значений не допускается!", nullptr });
    // The whole-number parsers do not turn a point into a comma, so "12.5" is invalid here
    // although "12,5" is accepted.
    CheckWhole<qint32>(ParseWord, { "point", "12.5", "Некорректно введенное значение!", nullptr });
    CheckWhole<qint32>(ParseWord, { "letters", "abc", "Некорректно введенное значение!", nullptr });
    // Too large for a signed 32-bit number (2147483647), so it is reported as invalid and not as
    // above 65535.
    CheckWhole<qint32>(ParseWord, { "beyond Long", "3000000000", "Некорректно введенное значение!", nullptr });
}

TEST(InputParsers, NonNegativeIntegerStopsAt32767)
{
    CheckWhole<qint16>(ParseNonNegativeInteger, { "top", "32767", nullptr, "32767" }, 32767);
    CheckWhole<qint16>(
        ParseNonNegativeInteger, { "above", "32768", "Ввод значений более 32767 не допускается!", nullptr });
    // The limit is checked after rounding: 32767,5 rounds to 32768, which is too large.
    CheckWhole<qint16>(
        ParseNonNegativeInteger, { "rounded above", "32767,5", "Ввод значений более 32767 не допускается!", nullptr });
    // The sign is checked after rounding as well, so -0,4 becomes 0 and is accepted.
    CheckWhole<qint16>(ParseNonNegativeInteger, { "rounded to zero", "-0,4", nullptr, "0" }, 0);
    CheckWhole<qint16>(
        ParseNonNegativeInteger, { "negative", "-3", "Ввод отрицательных значений не допускается!", nullptr });
    CheckWhole<qint16>(ParseNonNegativeInteger, { "letters", "abc", "Некорректно введенное значение!", nullptr });
}

TEST(TextHelpers, SlashCapitalReplace)
{
    // The text is cut at the first slash and trimmed. Without a slash the result is nullopt, not
    // the whole text, so callers can tell the two apart.
    EXPECT_EQ(TextBeforeSlash(QStringLiteral(" т / ч")), std::optional<QString>(QStringLiteral("т")));
    EXPECT_EQ(TextBeforeSlash(QStringLiteral("кг/с/м")), std::optional<QString>(QStringLiteral("кг")));
    EXPECT_EQ(TextBeforeSlash(QStringLiteral("т")), std::nullopt);

    EXPECT_EQ(CapitalizeFirst(QStringLiteral("сушка зерна")), QStringLiteral("Сушка зерна"));
    EXPECT_EQ(CapitalizeFirst(QString()), QString());

    // Only the first occurrence changes, so repeated calls can fill repeated placeholders one
    // after another. An absent pattern leaves the text alone, and an empty one matches at the
    // start, which puts the replacement in front.
    EXPECT_EQ(ReplaceFirst(QStringLiteral("a %p1 b %p1"), QStringLiteral("%p1"), QStringLiteral("5")),
        QStringLiteral("a 5 b %p1"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y")), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("abc"), QString(), QStringLiteral(">")), QStringLiteral(">abc"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("Силос\r\nN1\r\n"), QStringLiteral("\r\n"), QStringLiteral(" ")),
        QStringLiteral("Силос N1\r\n"));
}

TEST(TextHelpers, SplitLinesMeasuresEveryLine)
{
    // Comes first because Qt needs an application object before fonts can be measured.
    test::TestApp();
    // Expected sizes are taken from these same metrics, so the test holds even if the system
    // substitutes another font.
    const QFontMetrics fm(QFont(QStringLiteral("DejaVu Sans"), 10));
    const int h = fm.height();
    const QString wide = QStringLiteral("самая длинная строка");
    const int w = fm.horizontalAdvance(wide);

    // CR LF and a lone LF each end one line, giving three lines; the width is that of the widest
    // line, not of the first or last.
    TextBlockSize s = SplitLines(fm, QStringLiteral("a\r\n") + wide + QStringLiteral("\nc"));
    EXPECT_EQ(s.Width, w);
    EXPECT_EQ(s.Height, 3 * h);
    // A trailing break adds an empty line; LF CR is one break.
    s = SplitLines(fm, QStringLiteral("a\n\rb\n"));
    EXPECT_EQ(s.Height, 3 * h);
    // Empty text still takes up the height of one line, with no width.
    s = SplitLines(fm, QString());
    EXPECT_EQ(s.Width, 0);
    EXPECT_EQ(s.Height, h);
}

}  // namespace
}  // namespace granary
