/*
 * Checks number conversion, number parsing and formatting, colours and twips against fixed
 * expected values, mostly at the edges where a plain C++ cast or Qt call would answer differently.
 * Rounding to the even neighbour comes first because the integer conversions and the formatting
 * with set decimals are expected to follow it. Text is read by two rules: one takes the longest
 * usable start, the other accepts the whole text or nothing.
 */
#include "util/twips.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace granary {
namespace {

TEST(Vb, RoundHalfEven)
{
    struct Case
    {
        double in;
        double out;
    };
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The row 1e300 rules out
    // rounding through an integer type, which could not hold it. For -0.5 the sign of the zero is
    // not checked, as -0.0 equals 0.
    const Case cases[] = {
        { 2.5, 2 },
        { 3.5, 4 },
        { -2.5, -2 },
        { -3.5, -4 },
        { 0.5, 0 },
        { 1.5, 2 },
        { -0.5, 0 },
        { 2.4, 2 },
        { 2.6, 3 },
        { -2.6, -3 },
        { 0, 0 },
        { 1e300, 1e300 },
        { 32767.5, 32768 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << "value " << c.in;
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
}

TEST(Vb, RoundHalfEvenToDecimals)
{
    // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 hundredths go to 12 and
    // 37.5 to 38.
    EXPECT_DOUBLE_EQ(RoundHalfEven(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(RoundHalfEven(0.375, 2), 0.38);
    EXPECT_DOUBLE_EQ(RoundHalfEven(-0.125, 2), -0.12);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.23456, 3), 1.235);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1e300, 2), 1e300);
}

TEST(Vb, CIntCLngCByte)
{
    // The range is judged after rounding, not before: 32767.4 fits as 32767, though it is above
    // the largest qint16. What does not fit gives nullopt instead of wrapping.
    EXPECT_EQ(CInt(2.5), std::optional<qint16>(2));
    EXPECT_EQ(CInt(3.5), std::optional<qint16>(4));
    EXPECT_EQ(CInt(-2.5), std::optional<qint16>(-2));
    EXPECT_EQ(CInt(32767.4), std::optional<qint16>(32767));
    EXPECT_EQ(CInt(32767.5), std::nullopt);  // rounds to 32768
    EXPECT_EQ(CInt(-32768.5), std::optional<qint16>(-32768));  // halves to even stay in range
    EXPECT_EQ(CInt(-32769), std::nullopt);
    EXPECT_EQ(CInt(std::nan("")), std::nullopt);
    EXPECT_EQ(CInt(std::numeric_limits<double>::infinity()), std::nullopt);

    EXPECT_EQ(CLng(2147483647.4), std::optional<qint32>(2147483647));
    EXPECT_EQ(CLng(2147483647.5), std::nullopt);
    EXPECT_EQ(CLng(-2147483648.0), std::optional<qint32>(std::numeric_limits<qint32>::min()));
    EXPECT_EQ(CLng(-0.5), std::optional<qint32>(0));

    EXPECT_EQ(CByte(254.5), std::optional<quint8>(254));
    EXPECT_EQ(CByte(255.4), std::optional<quint8>(255));
    EXPECT_EQ(CByte(255.5), std::nullopt);  // rounds to 256
    EXPECT_EQ(CByte(-0.5), std::optional<quint8>(0));
    EXPECT_EQ(CByte(-0.6), std::nullopt);
}

TEST(Vb, WrapAndBool)
{
    // Here an overflow wraps by 65536 instead of failing: 65535 - 65536 = -1, and -32769 + 65536 =
    // 32767.
    EXPECT_EQ(WrapInt16(32768), -32768);
    EXPECT_EQ(WrapInt16(65535), -1);
    EXPECT_EQ(WrapInt16(-32769), 32767);
    EXPECT_EQ(VbBool(true), -1);
    EXPECT_EQ(VbBool(false), 0);
}

TEST(Vb, Val)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot go on the number, so a comma ends it, while
    // blanks between digits are skipped. An exponent without digits is dropped: "1e+" gives 1. Up
    // to four hex digits are read as a signed 16-bit value, so &HFFFF is -1, but &H10000 is 65536.
    const Case cases[] = {
        { "", 0 },
        { "  12.5abc", 12.5 },
        { "&H1F", 31 },
        { "&h1f", 31 },
        { "&HFFFF", -1 },
        { "&H8000", -32768 },
        { "&H10000", 65536 },
        { "&HFFFFFFFF", -1 },
        { "&H123456789", 0 },  // an overflow in VB
        { "&O17", 15 },
        { "&H", 0 },
        { "1,5", 1 },
        { "-3e2", -300 },
        { "1e3", 1000 },
        { "1d3", 1000 },
        { "2E-1", 0.2 },
        { "1e", 1 },
        { "1e+", 1 },
        { "1 2 3", 123 },
        { " 1615 198th Street", 1615198 },
        { "\t-\t4.5", -4.5 },
        { ".5", 0.5 },
        { "5.", 5 },
        { ".", 0 },
        { "abc", 0 },
        { "--5", 0 },
        { "+7", 7 },
        { "1.2.3", 1.2 },
        { "12Н", 12 },
        { "1e999", 0 },
        { "1e-999", 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << "Val(\"" << c.text << "\")";
}

TEST(Vb, IsNumericAndParseNumber)
{
    struct Case
    {
        const char* text;
        bool numeric;
        double value;
    };
    // Comma and point both serve as the decimal sign, but one leftover character rejects the whole
    // text: "12abc", "1 2" and "1e" fail here though Val reads a number from each.
    const Case cases[] = {
        { "", false, 0 },
        { "   ", false, 0 },
        { "12", true, 12 },
        { " 12 ", true, 12 },
        { "1,5", true, 1.5 },
        { "1.5", true, 1.5 },
        { "-1,5", true, -1.5 },
        { "+3", true, 3 },
        { ",5", true, 0.5 },
        { "5,", true, 5 },
        { ",", false, 0 },
        { "1,5,", false, 0 },
        { "1.5.2", false, 0 },
        { "12abc", false, 0 },
        { "1e3", true, 1000 },
        { "1,5E-1", true, 0.15 },
        { "1e", false, 0 },
        { "&H1F", true, 31 },
        { "&H", false, 0 },
        { "-", false, 0 },
        { "1 2", false, 0 },
        { "Нория", false, 0 },
        { "1e999", false, 0 },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsNumeric(text), c.numeric) << "IsNumeric(\"" << c.text << "\")";
        const auto v = ParseNumber(text);
        EXPECT_EQ(v.has_value(), c.numeric) << "ParseNumber(\"" << c.text << "\")";
        // EXPECT_EQ does not stop the test, so an empty result must be kept from being
        // dereferenced; the 0 in rows that are not numeric is only a filler.
        if (v && c.numeric) {
            EXPECT_DOUBLE_EQ(*v, c.value) << "ParseNumber(\"" << c.text << "\")";
        }
    }
}

TEST(Vb, FormatNumber)
{
    EXPECT_EQ(FormatNumber(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(FormatNumber(0.5), QStringLiteral("0,5"));
    EXPECT_EQ(FormatNumber(-12), QStringLiteral("-12"));
    // The sum is stored slightly above 0.3; fifteen significant digits hide that. The same limit
    // makes 1e15, with sixteen digits, switch to an exponent.
    EXPECT_EQ(FormatNumber(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(FormatNumber(-0.0), QStringLiteral("0"));
    EXPECT_EQ(FormatNumber(123456789012345.0), QStringLiteral("123456789012345"));
    EXPECT_EQ(FormatNumber(1e15), QStringLiteral("1E+15"));
    EXPECT_EQ(FormatNumber(0.0001), QStringLiteral("0,0001"));
    EXPECT_EQ(FormatNumber(0.00001), QStringLiteral("1E-05"));
    EXPECT_EQ(FormatNumber(2.345, 2), QStringLiteral("2,35"));  // 2.345 is stored a bit above the half
    EXPECT_EQ(FormatNumber(0.125, 2), QStringLiteral("0,12"));
    EXPECT_EQ(FormatNumber(2.5, 0), QStringLiteral("2"));
    EXPECT_EQ(FormatNumber(12, 1), QStringLiteral("12,0"));
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatNumber(-0.001, 2), QStringLiteral("0,00"));
}

TEST(Vb, Colors)
{
    // Red sits in the lowest byte, the reverse of the usual 0xRRGGBB: 0x123456 has red 0x56 and
    // blue 0x12.
    EXPECT_EQ(VbRgb(1, 2, 3), 0x030201);
    EXPECT_EQ(ToQColor(VbRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(VbBlue), QColor(0, 0, 255));
    EXPECT_EQ(ToQColor(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(FromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
    EXPECT_EQ(FromQColor(ToQColor(VbYellow)), VbYellow);
    // A system colour: button face.
    EXPECT_EQ(ToQColor(static_cast<qint32>(0x8000000F)), QColor(240, 240, 240));
    // An index with no system colour behind it gives black.
    EXPECT_EQ(ToQColor(static_cast<qint32>(0x800000FF)), QColor(0, 0, 0));
    // Only the low byte is the index.
    EXPECT_EQ(ToQColor(static_cast<qint32>(0x8000FF05)), QColor(255, 255, 255));
}

TEST(Vb, Twips)
{
    // Fifteen twips make a pixel, and the division drops the rest: 14 twips give 0, not 1. The
    // static_asserts also require both functions to stay constexpr.
    static_assert(TwipsToPixels(1500) == 100);
    static_assert(PixelsToTwips(100) == 1500);
    EXPECT_EQ(TwipsToPixels(14), 0);
}

}  // namespace
}  // namespace granary
