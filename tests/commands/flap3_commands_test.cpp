// The three-position flap frame and its refusals.
#include "command_plant.h"
#include "commands/flap3_commands.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace granary::test {
namespace {

// Checks the frames that move or stop a three-position flap and the cases in which nothing is
// sent. The fixture sets up item 9 completely, the tests call the four commands, and the sent
// frames are compared with ones built by Frame. The refusal test then spoils one setting at a time
// and expects an empty sent list.
constexpr int Flap = 9;

class Flap3Commands : public ::testing::Test, public CommandPlant
{
protected:
    Flap3Commands()
    {
        EquipRecord& eq = AddItem(Flap, 8, 31);
        eq.TechNum = QStringLiteral("3").leftJustified(16);
        eq.ChanMask = 255;
        // Rows 0 to 3 lie on card 1 and rows 4 to 7 on card 2, with channels 1 to 8, so rows sent
        // in the wrong order would show in the frame.
        for (int row = 0; row < 8; ++row)
            eq.Chan[static_cast<size_t>(row)]
                = { 0, 7, static_cast<qint16>(row / 4 + 1), static_cast<qint16>(row + 1) };
    }
    // [7, 27, 0, 4, 29, 3, code, the 24 channel bytes, time] and its check bytes.
    static QByteArray Frame(int code, int time)
    {
        // The length byte 1b is 27: the 3, the code, 24 channel bytes and the time. With the five
        // bytes up to 1d and two check bytes this makes the 34 tested below.
        QByteArray bytes = QByteArray::fromHex("071b00041d03");
        bytes.append(static_cast<char>(code));
        for (int row = 0; row < 8; ++row) {
            bytes.append(char(7));
            bytes.append(char(row / 4 + 1));
            bytes.append(char(row + 1));
        }
        bytes.append(static_cast<char>(time));
        return WithChecksums(bytes);
    }
};

TEST_F(Flap3Commands, EachPositionGoesOutTwiceWithAllEightChannels)
{
    Flap3CmdRight(ctx, Flap, 30);
    EXPECT_EQ(Sent(), (QList<QByteArray> { Frame(9, 30), Frame(9, 30) }));
    ASSERT_EQ(Sent()[0].size(), 34);
    ClearSent();
    Flap3CmdLeft(ctx, Flap, 30);
    Flap3CmdDown(ctx, Flap, 30);
    Flap3CmdStop(ctx, Flap, 30);
    EXPECT_EQ(Sent(),
        (QList<QByteArray> {
            Frame(6, 30), Frame(6, 30), Frame(10, 30), Frame(10, 30), Frame(127, 30), Frame(127, 30) }));
}

TEST_F(Flap3Commands, UnconfiguredFlapsSendNothing)
{
    // An empty, zero, blank or non-numeric start of the number means that the flap is not set up.
    const QString numbers[] = { QString(), QStringLiteral("0"), QStringLiteral("A1"), QStringLiteral("  ") };
    for (const QString& tech : numbers) {
        tables.Equip[Flap].TechNum = tech;
        Flap3CmdRight(ctx, Flap, 30);
    }
    tables.Equip[Flap].TechNum = QStringLiteral(" 5x");
    // 127 lacks the bit of the eighth row, and the command needs all eight.
    tables.Equip[Flap].ChanMask = 127;
    Flap3CmdRight(ctx, Flap, 30);
    tables.Equip[Flap].ChanMask = 255;
    tables.Equip[Flap].Chan[0].Controller = 0;
    Flap3CmdRight(ctx, Flap, 30);
    Flap3CmdRight(ctx, 0, 30);
    EXPECT_TRUE(Sent().isEmpty());

    // A number that does not fit its byte refuses the command with a log line.
    tables.Equip[Flap].Chan[0].Controller = 7;
    // 300 cannot be held in one byte; cutting it to 44 would address another channel, so the whole
    // frame is dropped.
    tables.Equip[Flap].Chan[5].Channel = 300;
    LogCapture log("granary.commands");
    Flap3CmdRight(ctx, Flap, 30);
    tables.Equip[Flap].Chan[5].Channel = 6;
    Flap3CmdRight(ctx, Flap, 256);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(log.Lines(),
        (QStringList { "Flap3Command item 9: Chan(5).Channel = 300 does not fit 0..255; nothing sent",
            "Flap3Command item 9: time-out = 256 does not fit 0..255; nothing sent" }));
}

}  // namespace
}  // namespace granary::test
