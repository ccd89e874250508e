// The typed value output: template bytes and the typed number as one byte.
#include "command_plant.h"
#include "commands/put_value.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Sends a typed number to an element as one byte after the bytes of a hex template kept in the
// element's picture file field. Each case sets its input, calls SendPutValue and looks at what was
// sent; a value or template byte outside 0..255 must send nothing and leave one log line. Sent
// messages pile up, so loops clear them before each case.
constexpr int Element = 4;

class PutValue : public ::testing::Test, public CommandPlant
{
protected:
    // Seven hex bytes; with 12 typed, the message is these seven, then 12, then the checksums.
    PutValue() { SetTemplate(QStringLiteral("0A 03 00 04 0D 02 05")); }
    void SetTemplate(const QString& text)
    {
        EquipRecord& eq = AddItem(Element, 14, 0);
        eq.PictureFile = text.leftJustified(64);
    }
};

TEST_F(PutValue, TypedDecimalFollowsTheHexTemplate)
{
    SendPutValue(ctx, Element, QStringLiteral("12"));
    EXPECT_EQ(Sent(), (QList<QByteArray> { Wire({ 10, 3, 0, 4, 13, 2, 5, 12 }) }));
}

TEST_F(PutValue, TypedTextIsReadAsANumberAndRoundedHalfToEven)
{
    struct Case
    {
        const char* typed;
        int value;  // -1: nothing is sent
    };
    // A comma ends the number, so 7,5 gives 7, while 2.5 is a true half and goes to the even 2.
    // 255.5 rounds to 256 and is refused. Text without a number sends 0.
    const Case cases[] = {
        { "255", 255 },
        { "256", -1 },
        { "-1", -1 },
        { "&H1F", 31 },
        { "7,5", 7 },
        { "abc", 0 },
        { "", 0 },
        { "2.5", 2 },
        { "3.5", 4 },
        { " 1 2 ", 12 },
        { "1E2", 100 },
        { "255.5", -1 },
        { "1E300", -1 },
    };
    for (const Case& c : cases) {
        ClearSent();
        LogCapture log("granary.commands");
        SendPutValue(ctx, Element, QString::fromUtf8(c.typed));
        if (c.value < 0) {
            EXPECT_TRUE(Sent().isEmpty()) << c.typed;
            EXPECT_EQ(log.Lines().size(), 1) << c.typed;
        } else {
            EXPECT_EQ(Sent(), (QList<QByteArray> { Wire({ 10, 3, 0, 4, 13, 2, 5, c.value }) })) << c.typed;
        }
    }
}

TEST_F(PutValue, TemplateTokens)
{
    struct Case
    {
        const char* text;
        QByteArray bytes;  // empty: nothing is sent
    };
    // Each single space separates tokens: an empty template or a doubled space yields a zero byte,
    // and outer spaces are trimmed. "1g" counts up to its first non-hex character; "100" is 256,
    // too large.
    const Case cases[] = {
        { "", QByteArray::fromHex("0007") },
        { "   01 02   ", QByteArray::fromHex("010207") },
        { "01  02", QByteArray::fromHex("01000207") },
        { "1g ff", QByteArray::fromHex("01ff07") },
        { "100", QByteArray() },
    };
    for (const Case& c : cases) {
        ClearSent();
        SetTemplate(QString::fromLatin1(c.text));
        LogCapture log("granary.commands");
        SendPutValue(ctx, Element, QStringLiteral("7"));
        if (c.bytes.isEmpty())
            EXPECT_EQ(log.Lines(),
                QStringList { "SendPutValue item 4: template byte \"100\" does not fit 0..255; nothing sent" })
                << c.text;
        else
            EXPECT_EQ(Sent(), (QList<QByteArray> { WithChecksums(c.bytes) })) << c.text;
    }
}

}  // namespace
}  // namespace granary::test
