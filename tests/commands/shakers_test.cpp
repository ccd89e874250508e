// Shake.txt reading and writing, and the shaker controller's frames.
#include "command_plant.h"
#include "commands/shakers.h"
#include "support/log_capture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QDir>
#include <gtest/gtest.h>

#include <vector>

namespace granary::test {
namespace {

// Checks how shaker records travel from Shake.txt or the dialog into a table and from there into
// controller frames. LoadShakeConfig fills the table from text rows, SaveShakeConfig writes the
// rows and brings the table to what a reload would give, and the send functions build frames from
// that table through ctx. The fixture joins a temporary station folder to a command plant, so
// file, table and sent frames can be compared within one test. Expected frames are spelled out as
// numbers, and refused frames show up as log lines.
const QString CountLine = QStringLiteral("0*2- количество стряхивателей");
const QString Comment = QStringLiteral(";-контроллер, плата, канал, время импульса, время паузы");

// Takes ints so that frame bytes above 127 can be listed without casts; each value is cut to one
// byte, and WithChecksums then adds two bytes, which is why a 74-byte list is sent as 76.
QByteArray WireOf(const std::vector<int>& values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return WithChecksums(bytes);
}

class Shakers : public ::testing::Test, public CommandPlant
{
protected:
    Shakers()
    {
        station.MakeDir(QStringLiteral("DATA"));
        ctx.programFolder = station.Path();
    }
    void WriteFile(const QStringList& lines)
    {
        ASSERT_TRUE(station.WriteLines(QStringLiteral("DATA/Shake.txt"), lines));
    }
    ShakerTable& Table() { return shakers; }

    TempStation station;
};

TEST_F(Shakers, FileExampleGivesTheOnFrameAndTheOthers)
{
    WriteFile({ CountLine, "1*5;1;3;1,5;30" + Comment, "2*5;1;4;1,5;30" + Comment });
    EXPECT_EQ(LoadShakeConfig(Table(), station.Path(), 0), 0);
    EXPECT_EQ(Table().ShakerCount, 2);
    // File rows run controller, card, channel, impulse, pause, while the record starts with the
    // two times; the decimal comma in 1,5 is read as 1.5.
    EXPECT_EQ(Table().Shakers[2], (ShakerRecord { 1.5f, 30.0f, 5, 1, 4 }));

    ShakersOn(ctx);
    // Pause 30 s = 300 = 0x012C, impulse 1.5 s = 15, then the count.
    std::vector<int> on { 5, 69, 0, 7, 36, 19, 20 };
    // Slots start at byte 5 and hold card * 16 + channel: card 1 with channel 3 gives 19, with
    // channel 4 gives 20. Unused slots are zero up to slot 64, and byte 1 counts what follows the
    // five header bytes, 74 - 5 = 69.
    on.resize(5 + 64, 0);
    on.insert(on.end(), { 44, 1, 15, 0, 2 });
    ASSERT_EQ(on.size(), 74u);
    EXPECT_EQ(Sent(), (QList<QByteArray> { WireOf(on) }));

    ClearSent();
    SendShakerChannels(ctx);
    SendShakerTimes(ctx);
    RequestShakerState(ctx);
    ShakersOff(ctx);
    // The channels frame is the on frame cut after its slots, so its length byte falls to 69 - 5 =
    // 64 and the command byte changes from 36 to 35.
    std::vector<int> channels(on.begin(), on.begin() + 69);
    channels[1] = 64;
    channels[4] = 35;
    EXPECT_EQ(Sent(),
        (QList<QByteArray> { WireOf(channels), Wire({ 5, 4, 0, 7, 33, 44, 1, 15, 0 }), Wire({ 5, 0, 0, 7, 37 }),
            Wire({ 5, 1, 0, 7, 32, 0 }) }));
}

TEST_F(Shakers, ReadingRules)
{
    WriteFile({ CountLine, "", "1*5;1;3;1,5;30" + Comment, "2*5;1;4;1,5;30",  // no comment field: ignored
        "3**6;1;5;1;1;x",  // two stars: ignored
        "4*6;1;6;2.5;20;x", "600*5;1;3;1;1;x",  // index beyond the table ends the load
        "5*6;1;7;1;1;x" });
    LoadShakeConfig(Table(), station.Path(), 0);
    EXPECT_EQ(Table().ShakerCount, 2);
    EXPECT_EQ(Table().Shakers[1], (ShakerRecord { 1.5f, 30.0f, 5, 1, 3 }));
    EXPECT_EQ(Table().Shakers[2], ShakerRecord {});
    EXPECT_EQ(Table().Shakers[3], ShakerRecord {});
    EXPECT_EQ(Table().Shakers[4], (ShakerRecord { 2.5f, 20.0f, 6, 1, 6 }));
    // Row 5 is well formed but stands after row 600, so it is never read; the ignored rows 2 and 3
    // did not stop row 4.
    EXPECT_EQ(Table().Shakers[5], ShakerRecord {});

    // Keeping the count; a card that is no byte ends the load at its line.
    WriteFile({ "0*7- количество стряхивателей", "1*9;2;3;1;1;x", "2*9;300;3;1;1;x", "3*9;2;5;1;1;x" });
    LoadShakeConfig(Table(), station.Path(), 1);
    // With 1 as the last argument the 7 in row 0 is passed over and the count stays 2, while the
    // rows are still loaded.
    EXPECT_EQ(Table().ShakerCount, 2);
    EXPECT_EQ(Table().Shakers[1].Controller, 9);
    EXPECT_EQ(Table().Shakers[2].Controller, 0);
    EXPECT_EQ(Table().Shakers[3].Controller, 0);

    // A missing file changes nothing.
    QFile::remove(station.FilePath(QStringLiteral("DATA/Shake.txt")));
    EXPECT_EQ(LoadShakeConfig(Table(), station.Path(), 0), 0);
    EXPECT_EQ(Table().ShakerCount, 2);
}

TEST_F(Shakers, OnlySixtyFourShakersFitTheFrames)
{
    Table().ShakerCount = 64;
    Table().Shakers[1] = { 1.0f, 2.0f, 3, 0, 0 };
    // Card 0 leaves the slot byte equal to the channel, and k % 15 + 1 stays within 1..15; shaker
    // 64 gets 64 % 15 + 1 = 5.
    for (int k = 1; k <= 70; ++k)
        Table().Shakers[static_cast<size_t>(k)].Channel = static_cast<quint8>(k % 15 + 1);
    ShakersOn(ctx);
    SendShakerChannels(ctx);
    QList<QByteArray> sent = Sent();
    ASSERT_EQ(sent.size(), 2);
    ASSERT_EQ(sent[0].size(), 74 + 2);
    EXPECT_EQ(static_cast<quint8>(sent[0][73]), 64);
    EXPECT_EQ(sent[0][4 + 64], char(64 % 15 + 1)) << "slot 64 holds shaker 64";
    EXPECT_EQ(sent[0].mid(5, 64), sent[1].mid(5, 64));
    ASSERT_EQ(sent[1].size(), 69 + 2);

    // Shakers the slots cannot hold would run without their outputs: the
    // frames that carry the slots are refused, the times still go.
    ClearSent();
    Table().ShakerCount = 70;
    LogCapture log("granary.commands");
    ShakersOn(ctx);
    SendShakerChannels(ctx);
    SendShakerTimes(ctx);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(static_cast<quint8>(sent[0][4]), AuxCommand::ShakerTimes);
    ASSERT_EQ(log.Lines().size(), 2);
    EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("ShakerCount")));
}

TEST_F(Shakers, ValuesBeyondTheirFieldsRefuseTheFrameWithALogLine)
{
    Table().ShakerCount = 2;
    Table().Shakers[1] = { 1.0f, 2.0f, 3, 1, 1 };
    Table().Shakers[2] = { 0.0f, 0.0f, 3, 16, 1 };  // card 16 has no place in a slot
    LogCapture log("granary.commands");
    SendShakerChannels(ctx);
    Table().Shakers[2].Card = 1;
    Table().Shakers[2].Channel = 16;  // would run into the card bits
    // Packed unchecked, card 1 and channel 16 would give 1 * 16 + 16 = 32, which reads as card 2,
    // channel 0.
    ShakersOn(ctx);
    Table().Shakers[2].Channel = 1;
    Table().ShakerCount = 300;
    ShakersOn(ctx);
    Table().ShakerCount = 2;
    Table().Shakers[1].PauseTime = 7000.0f;
    SendShakerTimes(ctx);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(log.Lines(),
        (QStringList { "SendShakerChannels: Shakers(2).Card = 16 does not fit 0..15; nothing sent",
            "ShakersOn: Shakers(2).Channel = 16 does not fit 0..15; nothing sent",
            "ShakersOn: ShakerCount = 300 does not fit 0..64; nothing sent",
            "SendShakerTimes: Shakers(1).PauseTime x 10 = 70000 does not fit 0..65535; nothing sent" }));
}

TEST_F(Shakers, SaveWritesTheFileAtomicallyAndTheTableHoldsWhatTheFileSays)
{
    ShakerDialogValues dialog;
    dialog.Controller = QStringLiteral("5");
    dialog.ImpulseTime = QStringLiteral("1.5");
    dialog.PauseTime = QStringLiteral("30");
    dialog.Count = 2;
    dialog.Rows = { { "1", "1", "3" }, { "2", "1", "4" } };
    WriteFile({ "0*1- количество стряхивателей", "1*7;7;7;7;7;x" });
    ASSERT_TRUE(SaveShakeConfig(Table(), station.Path(), dialog));

    const QByteArray expected
        = ToCp1251(CountLine + "\r\n1*5;1;3;1,5;30" + Comment + "\r\n2*5;1;4;1,5;30" + Comment + "\r\n\r\n");
    EXPECT_EQ(station.ReadBytes(QStringLiteral("DATA/Shake.txt")), expected);
    EXPECT_EQ(QDir(station.FilePath(QStringLiteral("DATA"))).entryList(QDir::Files),
        QStringList { QStringLiteral("Shake.txt") });

    ShakerTable reloaded;
    LoadShakeConfig(reloaded, station.Path(), 0);
    EXPECT_EQ(reloaded.ShakerCount, 2);
    EXPECT_EQ(Table().ShakerCount, 2);
    EXPECT_EQ(Table().Shakers, reloaded.Shakers);
    EXPECT_EQ(Table().Shakers[2], (ShakerRecord { 1.5f, 30.0f, 5, 1, 4 }));

    // A row number the reader stops at leaves the table where a reload would.
    dialog.Rows[0].Number = QStringLiteral("600");
    dialog.Rows[1].Channel = QStringLiteral("9");
    ASSERT_TRUE(SaveShakeConfig(Table(), station.Path(), dialog));
    LoadShakeConfig(reloaded, station.Path(), 0);
    // Row 600 is written first, so the reader stops before row 2 and its new channel 9; both
    // tables keep channel 4 from the save before.
    EXPECT_EQ(Table().Shakers, reloaded.Shakers);
    EXPECT_EQ(Table().Shakers[2].Channel, 4);

    // A file that cannot be written leaves the table alone.
    ShakerTable before = Table();
    EXPECT_FALSE(SaveShakeConfig(Table(), station.FilePath(QStringLiteral("missing")), dialog));
    EXPECT_EQ(Table().Shakers, before.Shakers);
}

}  // namespace
}  // namespace granary::test
