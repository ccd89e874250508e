// The old run-time's generator and the password-list scrambling built on it.
#include "util/cipher.h"
#include "util/vb_random.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(VbRandom, ReproducesTheOldRunTimesSequence)
{
    // The values a fresh process of the old run-time draws first, and what a
    // draw with -1 always gives.
    VbRandom r;
    const double first[] = { 0.7055475, 0.533424, 0.5795186, 0.2895625, 0.301948 };
    for (double expected : first)
        EXPECT_NEAR(r.Next(), expected, 5e-7);
    EXPECT_NEAR(r.Restart(-1.0f), 0.224007, 5e-7);
    EXPECT_NEAR(VbRandom().Restart(-1.0f), 0.224007, 5e-7);
    // Reseeding keeps the low byte of the state and replaces the middle bits.
    VbRandom a;
    a.Restart(-1.0f);
    const quint32 before = a.State();
    a.Reseed(12345.0);
    EXPECT_EQ(a.State() & 0xFF, before & 0xFF);
    EXPECT_LT(a.State(), 1u << 24);
}

TEST(Cipher, StretchMakesPrintableTextThatShrinkRestores)
{
    struct Case
    {
        QByteArray text;
        int stretched;
    } cases[] = { { "A", 2 }, { "\xff\x80", 3 }, { "abc", 4 }, { "\x01\xc0\x7f\xfe", 6 },
        { QByteArray(126 * 3 / 4, '\xd7'), 126 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        Cipher cipher;
        cipher.Text(c.text);
        cipher.Stretch();
        ASSERT_EQ(cipher.Text().size(), c.stretched);
        for (char ch : cipher.Text()) {
            EXPECT_GE(ch, ';');
            EXPECT_LE(ch, 'z');
        }
        cipher.Shrink();
        EXPECT_EQ(cipher.Text(), c.text);
    }
}

TEST(Cipher, DoXorTwiceWithTheKeySetAnewGivesTheTextBack)
{
    const QByteArray text = "Иванов,01,ПАРОЛЬ" ;
    Cipher c;
    c.KeyString("507386");
    c.Text(text);
    c.DoXor();
    const QByteArray scrambled = c.Text();
    EXPECT_NE(scrambled, text);
    c.KeyString("507386");
    c.DoXor();
    EXPECT_EQ(c.Text(), text);
    // Another key scrambles differently.
    Cipher other;
    other.KeyString("507387");
    other.Text(text);
    other.DoXor();
    EXPECT_NE(other.Text(), scrambled);
}

}  // namespace
}  // namespace granary
