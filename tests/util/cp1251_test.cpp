/*
 * Checks the conversion between QString and single-byte Windows-1251 text in both directions.
 * Sending all 256 byte values there and back shows that nothing is lost, but two tables wrong in
 * the same way would pass that, so a second test compares chosen bytes with fixed code points. The
 * rest covers whole strings, characters the code page lacks, and empty or null input.
 */
#include "util/cp1251.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(Cp1251, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromCp1251(all);
    // One UTF-16 unit per byte, 0x98 included, which the code page leaves undefined; the sizes
    // must match before the contents mean anything.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToCp1251(text), all);
    for (int b = 0; b < 256; ++b) {
        const QChar c = FromCp1251Char(static_cast<unsigned char>(b));
        // The cast matters where char is signed: 0xFF would otherwise compare as -1 and not as
        // 255.
        EXPECT_EQ(static_cast<unsigned char>(ToCp1251Char(c)), b) << "byte " << b;
    }
}

TEST(Cp1251, TableAgreesWithTheCodePage)
{
    struct Case
    {
        unsigned char byte;
        char16_t unicode;
    };
    const Case cases[] = {
        { 0x41, u'A' },
        { 0x80, 0x0402 },
        { 0x88, 0x20AC },
        { 0x96, 0x2013 },
        { 0xA8, 0x0401 },
        { 0xB8, 0x0451 },
        { 0xB9, 0x2116 },
        { 0xC0, 0x0410 },
        { 0xDF, 0x042F },
        { 0xE0, 0x0430 },
        { 0xFF, 0x044F },
        { 0xA0, 0x00A0 },
        { 0xB2, 0x0406 },
        { 0xB3, 0x0456 },
        { 0xA5, 0x0490 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromCp1251Char(c.byte).unicode(), c.unicode) << "byte " << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(ToCp1251Char(QChar(c.unicode))), c.byte) << "byte " << int(c.byte);
    }
}

TEST(Cp1251, RussianText)
{
    const QString text = QStringLiteral("Нория №1 ВЫКЛЮЧ. ёЁ");
    const QByteArray bytes = ToCp1251(text);
    // The digit 1 is written as \x31 because a plain 1 after \xB9 would be read as part of that
    // hex escape.
    EXPECT_EQ(bytes, QByteArray("\xCD\xEE\xF0\xE8\xFF \xB9\x31 \xC2\xDB\xCA\xCB\xDE\xD7. \xB8\xA8"));
    EXPECT_EQ(FromCp1251(bytes), text);
    EXPECT_EQ(FromCp1251(bytes.constData(), bytes.size()), text);
}

TEST(Cp1251, UnmappableBecomesQuestionMark)
{
    // The euro sign does have a place, 0x88. The literal is split because b is a hex digit and
    // would join the escape.
    EXPECT_EQ(ToCp1251(QStringLiteral("a€b")),
        QByteArray("a\x88"
                   "b"));
    EXPECT_EQ(ToCp1251(QStringLiteral("中")), QByteArray("?"));
    EXPECT_EQ(ToCp1251(QStringLiteral("ä")), QByteArray("?"));
    // One character outside the basic plane is one '?'.
    EXPECT_EQ(ToCp1251(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    EXPECT_EQ(ToCp1251Char(QChar(0x4E2D)), '?');
}

TEST(Cp1251, EmptyAndNull)
{
    EXPECT_TRUE(ToCp1251(QString()).isEmpty());
    EXPECT_TRUE(FromCp1251(QByteArray()).isEmpty());
    // A null pointer gives empty text whatever length comes with it.
    EXPECT_TRUE(FromCp1251(nullptr, 5).isEmpty());
    // The length decides where the text ends, so a zero byte inside it is kept as a character.
    EXPECT_EQ(FromCp1251(QByteArray("a\0b", 3)).size(), 3);
}

}  // namespace
}  // namespace granary
