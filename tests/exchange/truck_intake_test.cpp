// The intake's own steps: card codes, the lines it sends, wagon numbers.
#include "exchange/truck_intake.h"
#include "model/images.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Checks the truck intake's pure steps by comparing their results with fixed texts and codes. A
// card code is held as 13 character codes, which this helper copies from a literal that must be at
// least that long. The card tests put a reported code into the platform image, ask whether it is
// new, then have it normalised, tested by its check digit and classified. The remaining tests
// cover the request and confirmation lines, the numbers read out of a card, and the check digit of
// wagon numbers.
CardCode Code(const char* digits)
{
    CardCode code {};
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = quint8(digits[i]);
    return code;
}

TEST(CheckEanDigitTest, AcceptsOnlyTheCorrectCheckDigit)
{
    const CardCode good = Code("4006381333931");
    EXPECT_TRUE(CheckEanDigit(good));
    EXPECT_TRUE(CheckEanDigit(Code("4000000000020")));  // weighted sum 10: check digit 0
    // Tries each wrong digit at each position. The weights 1 and 3 share no factor with 10, so a
    // single changed digit always shifts the sum's last digit: turning the leading 4 into 5 raises
    // 89 to 90, which needs check digit 0, not 1.
    for (size_t pos = 0; pos < good.size(); ++pos) {
        for (char d = '0'; d <= '9'; ++d) {
            if (quint8(d) == good[pos])
                continue;
            CardCode changed = good;
            changed[pos] = quint8(d);
            EXPECT_FALSE(CheckEanDigit(changed)) << "digit " << pos << " changed to " << d;
        }
    }
}

TEST(CheckPlatformCard, CodesAreNormalisedTestedAndClassified)
{
    const struct
    {
        const char* reported;
        bool truckOnPlatform;
        qint16 kind;
        const char* normalised;
    } cases[] = {
        { "1031201103590", false, CardKind::Truck, "0103120110359" },  // the reader drops the leading 0
        { "103120110359", false, CardKind::Truck, "0103120110359" },  // twelve digits
        { "1031201103590", true, -1, "0103120110359" },  // a truck still on the platform
        { "1031201103580", false, -1, "0103120110358" },  // wrong check digit
        { "9101271221208", false, CardKind::Staff, "9101271221208" },
        { "9201271221205", false, CardKind::Cleaning, "9201271221205" },
        { "9301271221202", false, 0, "9301271221202" },  // a staff card of no kind: busy reader's result
    };
    // A code reported with a leading 1 gets a 0 in front and is cut to 13 digits, so 1031201103590
    // becomes 0103120110359. Its weighted sum is 41, which gives check digit 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        TruckIntake intake;
        Images images;
        for (int k = 0; c.reported[k] != '\0'; ++k)
            images.PlatformCode.Set(quint8(c.reported[k]), 2, k);
        images.PlatformBusy[2] = true;
        intake.TruckOnPlatform[2] = c.truckOnPlatform ? 1 : 0;
        EXPECT_TRUE(IsNewPlatformCode(intake, images, 2));
        // Asking records the code as seen, so the same code is new just once.
        EXPECT_FALSE(IsNewPlatformCode(intake, images, 2));
        EXPECT_EQ(CheckPlatformCard(intake, images, 2), c.kind);
        // The normalised code is stored even when the card is refused.
        EXPECT_EQ(intake.PlatformCode2[2], Code(c.normalised));
    }

    // A code no card starts with leaves the last truck card unclassified.
    TruckIntake intake;
    Images images;
    for (int k = 0; k < 13; ++k)
        images.PlatformCode.Set(quint8("1031201103590"[k]), 0, k);
    images.PlatformBusy[0] = true;
    ASSERT_EQ(CheckPlatformCard(intake, images, 0), CardKind::Truck);
    images.PlatformCode.Set(quint8('5'), 0, 0);
    // Emptied so that a truck code stored by the next check would show.
    intake.TruckCardCode[0].clear();
    EXPECT_LE(CheckPlatformCard(intake, images, 0), 0);
    EXPECT_TRUE(intake.TruckCardCode[0].isEmpty());
    // Platform numbers outside the image, 32 and -1 here, get a refusal instead of an array
    // access.
    EXPECT_EQ(CheckPlatformCard(intake, images, 32), -1);
    EXPECT_FALSE(IsNewPlatformCode(intake, images, -1));
}

TEST(IntakeLines, RequestConfirmationAndWagonLines)
{
    EXPECT_EQ(FormatSiloRequest(1, 312, QStringLiteral("0103120110359")),
        QStringLiteral("запрос;авто 01 0103120110359;силос 312;0\r\n"));
    // The 0 before the platform is a fixed character, not padding: platform 12 comes out as 012.
    EXPECT_EQ(FormatSiloRequest(12, 5, QStringLiteral("x")), QStringLiteral("запрос;авто 012 x;силос 5;0\r\n"));
    EXPECT_EQ(FormatConfirmation(1, 312, QStringLiteral("0103120110359"), QStringLiteral("9101271221208")),
        QStringLiteral("подтверждение;авто 01 0103120110359;силос 312;9101271221208;0\r\n"));
    // With silo 0 and a card of zeros after its platform digits, both fields are left blank
    // instead of showing the zeros.
    EXPECT_EQ(FormatConfirmation(1, 0, QStringLiteral("0100000000000"), QStringLiteral("9101271221208")),
        QStringLiteral("подтверждение;авто 01 ;силос   ;9101271221208;0\r\n"));
    EXPECT_EQ(FormWagonRequest(QStringLiteral("12345674"), 5),
        QStringLiteral("подтверждение;СРВ 01 12345674;силос 5;;0\r\n"));
    // The leading 04 gives platform 4, and the 316 further on gives the silo.
    EXPECT_EQ(CardPlatform(QStringLiteral("0403160110372")), 4);
    EXPECT_EQ(CardSilo(QStringLiteral("0403160110372")), 316);
    EXPECT_EQ(CardSilo(QString()), 0);
}

// The digits at odd places are doubled and the digits of each product added up. For 1234567 the
// doubled ones give 2, 6, 1 and 5, the others 2, 4 and 6, in total 26; 4 more reach the next ten.
TEST(WagonCheckSumm, TheEighthDigitChecksTheFirstSeven)
{
    EXPECT_TRUE(WagonCheckSumm(QStringLiteral("12345674")));  // 26: check digit 4
    EXPECT_TRUE(WagonCheckSumm(QStringLiteral("00000000")));  // sum 0: check digit 0
    EXPECT_TRUE(WagonCheckSumm(QStringLiteral("50000009")));  // 5 doubled is 10: 1 + 0, check digit 9
    // A wrong check digit, a number one digit short and an empty text are refused alike.
    for (const char* bad : { "12345675", "1234567", "" })
        EXPECT_FALSE(WagonCheckSumm(QString::fromLatin1(bad))) << bad;
}

}  // namespace
}  // namespace granary
