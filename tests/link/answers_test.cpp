// The dispatcher and the answer interpreters: what each answer writes, and
// that answers naming places outside the tables, or shorter than what they
// carry, change nothing.
#include "link_fixture.h"

#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// The length byte is computed from data, so a test that shortens data still gets a frame whose
// header agrees with it. Only a frame edited afterwards, such as the one with an appended byte in
// the counter test, disagrees with its own length.
QByteArray Frame(int node, int type, int cmd, const QByteArray& data, int addr = 0)
{
    return Bytes({ addr, static_cast<int>(data.size()), node, type, cmd }) + data;
}

// Low byte first whatever the host's byte order: 100 becomes 64 00 00 00 and -5 becomes FB FF FF
// FF.
QByteArray Le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray LeFloat(float v)
{
    qint32 bits;
    // Copies the bit pattern, not the number; a plain conversion to qint32 would turn 0.5 into 0.
    std::memcpy(&bits, &v, 4);
    return Le32(bits);
}

// Keeps the low 16 bits in two's complement, so it serves signed and unsigned fields alike: -3
// gives FD FF and 60000 gives 60 EA.
QByteArray Le16(int v)
{
    return Bytes({ v & 0xFF, (v >> 8) & 0xFF });
}

class Answers : public ::testing::Test, public LinkFixture
{
protected:
    void Dispatch(const QByteArray& frame) { link.Dispatch(frame); }
};

TEST_F(Answers, EveryHeaderCountsAsLinkActivity)
{
    // Both start values differ from what an accepted header writes, so a frame that is ignored and
    // one that is counted can be told apart.
    link.RxWatchdog = 5000;
    indicators.lblNetBackColor = VbRed;
    Dispatch(Bytes({ 0, 0, 3, 5 }));  // shorter than a header
    EXPECT_EQ(link.RxWatchdog, 5000);
    EXPECT_EQ(indicators.lblNetBackColor, VbRed);

    Dispatch(Frame(3, 5, 1, {}));  // a type nobody interprets
    EXPECT_EQ(link.RxWatchdog, 0);
    EXPECT_EQ(indicators.lblNetBackColor, VbGreen);
}

TEST_F(Answers, InputStatusWritesEightCardsOfTheAnsweringNode)
{
    // Set takes the value first, then the indexes. The 77 sits just behind the eight cards and
    // must survive, which shows that the write stops at card index 7. Node 3 owns row 2, as rows
    // count from zero.
    images.InputWords.Set(77, 2, 8);
    Dispatch(Frame(3, 4, 15, Bytes({ 1, 2, 3, 4, 5, 6, 7, 8 })));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(images.InputWords.At(2, i), i + 1);
    EXPECT_EQ(images.InputWords.At(2, 8), 77);

    // The broadcast node is not a controller index; a cut frame is not read past its end.
    Images before;
    // Clears what the accepted frame stored, so that the loop over all 32 rows can demand zeros
    // after both rejected frames.
    images = before;
    Dispatch(Frame(224, 4, 15, Bytes({ 1, 2, 3, 4, 5, 6, 7, 8 })));
    Dispatch(Frame(3, 4, 15, Bytes({ 1, 2, 3 })));
    for (int c = 0; c < 32; ++c)
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(images.InputWords.At(c, i), 0);
}

TEST_F(Answers, GroupPollSkipsNodesPastTheTable)
{
    QByteArray data(64, '\0');
    // Four blocks of 16 bytes, one per consecutive node. Byte k of block b is 10 * (b + 1) + k, so
    // a stored value tells its origin: 27 is block 1, byte 7.
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 16; ++k)
            data[16 * b + k] = static_cast<char>(10 * (b + 1) + k);
    // Polling from node 30 covers nodes 30 to 33, that is rows 29 to 32. Row 32 does not exist, so
    // the fourth block is dropped while the first three are still stored.
    Dispatch(Frame(30, 6, 3, data));
    EXPECT_EQ(images.InputWords.At(29, 0), 10);
    EXPECT_EQ(images.InputWords.At(30, 7), 27);
    EXPECT_EQ(images.InputWords.At(31, 0), 30);  // node 32, the table's last row
    EXPECT_EQ(images.InputWords.At(29, 8), 0);  // bytes 8..15 of a block are not used

    // If this answer were taken, its first block would put 10 into row 30. The 20 left from the
    // frame before shows that a short answer is refused as a whole.
    Dispatch(Frame(31, 6, 3, data.left(63)));  // one byte short
    EXPECT_EQ(images.InputWords.At(30, 0), 20);
}

TEST_F(Answers, PollAllNeedsTheWholeAnswer)
{
    QByteArray data(248, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i);
    // The value checked next, byte 29 * 8 + 7 = 239, is present in the cut frame too. It must stay
    // 0 because a missing last byte rejects everything.
    Dispatch(Frame(224, 6, 16, data.left(247)));
    EXPECT_EQ(images.InputWords.At(29, 7), 0);
    Dispatch(Frame(224, 6, 16, data));
    EXPECT_EQ(images.InputWords.At(0, 0), 0);
    EXPECT_EQ(images.InputWords.At(0, 1), 1);
    // 239 does not fit a signed char, so the expectation also pins that the bytes are read as
    // unsigned.
    EXPECT_EQ(images.InputWords.At(29, 7), 239);
    // Bytes 240 to 247 have to be present for the answer to count, yet they are not stored as a
    // further row.
    EXPECT_EQ(images.InputWords.At(30, 0), 0);
}

TEST_F(Answers, CounterRecordsReuseTheirChannelOrTakeTheFirstFreeRecord)
{
    // Each record is one byte with the card in the high and the channel in the low half, then a
    // 32-bit value: 0x23 is card 2, channel 3. The second frame overwrites the 100 with -5, while
    // the same byte from node 5 takes a new record, because the node is part of the key.
    Dispatch(Frame(4, 6, 5, Bytes({ 0x23 }) + Le32(100) + Bytes({ 0x24 }) + Le32(200)));
    Dispatch(Frame(4, 6, 5, Bytes({ 0x23 }) + Le32(-5)));
    Dispatch(Frame(5, 6, 5, Bytes({ 0x23 }) + Le32(7)));
    const auto& s = images.ScaleStatus;
    EXPECT_EQ((std::tuple { s[0].Node, s[0].Card, s[0].Channel, s[0].Value }), (std::tuple { 4, 2, 3, -5 }));
    EXPECT_EQ((std::tuple { s[1].Node, s[1].Card, s[1].Channel, s[1].Value }), (std::tuple { 4, 2, 4, 200 }));
    EXPECT_EQ((std::tuple { s[2].Node, s[2].Card, s[2].Channel, s[2].Value }), (std::tuple { 5, 2, 3, 7 }));

    // The length byte must match the frame: N = 10 in a 16-byte frame changes nothing.
    QByteArray wrong = Frame(6, 6, 5, Bytes({ 0x11 }) + Le32(1) + Bytes({ 0x12 }) + Le32(2));
    wrong.append('\0');
    Dispatch(wrong);
    EXPECT_EQ(s[3].Node, 0);

    // A full table drops a new channel.
    for (int ch = 0; ch < 32; ++ch)
        Dispatch(Frame(7, 6, 7, Bytes({ 0x10 + (ch & 0x0F) + (ch & 0x10) * 2, 1, 0, 0 })));
    // The loop above sent 32 distinct card and channel bytes, 0x10 to 0x1F and 0x30 to 0x3F, and
    // so filled the table. Byte 0x11 is among them, but under node 7, so node 8 may not reuse that
    // record.
    Dispatch(Frame(8, 6, 7, Bytes({ 0x11, 1, 0, 0 })));
    for (const auto& r : images.BlockStatus2)
        EXPECT_EQ(r.Node, 7);
}

TEST_F(Answers, BarcodeDigitsNeedTwelveOrThirteen)
{
    // A guard in the thirteenth digit's place: a twelve-digit code must leave it alone. Digits are
    // stored as character codes, '4' and not 4, and the busy flag is set only when the code is
    // accepted.
    images.PlatformCode.Set(99, 1, 12);
    Dispatch(Frame(2, 4, 34, QByteArray(11, '4')));
    EXPECT_EQ(images.PlatformCode.At(1, 0), 0);
    EXPECT_FALSE(images.PlatformBusy[1]);
    Dispatch(Frame(2, 4, 34, QByteArray(12, '4')));
    EXPECT_EQ(images.PlatformCode.At(1, 11), '4');
    EXPECT_EQ(images.PlatformCode.At(1, 12), 99);
    EXPECT_TRUE(images.PlatformBusy[1]);
}

TEST_F(Answers, ValueTables)
{
    QByteArray floats;
    for (int j = 0; j < 16; ++j)
        floats += LeFloat(j + 0.5f);
    Dispatch(Frame(6, 4, 33, floats));
    // Float 13 lands at 3, 1 because 13 = 4 * 3 + 1: the sixteen values are laid out in groups of
    // four.
    EXPECT_EQ(images.ScaleData.At(5, 3, 1).toFloat(), 13.5f);

    QByteArray longs;
    for (int j = 0; j < 6; ++j)
        longs += Le32(-1000 * j);
    Dispatch(Frame(6, 4, 37, longs));
    EXPECT_EQ(images.AnalogLongs.At(5, 0, 5), -5000);

    // Records [index, value]: index 0 and 32 are outside 1..31 and skipped.
    Dispatch(Frame(6, 4, 39,
        Bytes({ 3 }) + Le32(123456) + Bytes({ 0 }) + Le32(1) + Bytes({ 32 }) + Le32(2) + QByteArray(15, '\0')));
    // Index 3 goes to slot 2 and replaces the float 8.5 stored there by the first frame, now as an
    // integer variant. Index 32 would have gone to slot 31, which therefore must still be invalid.
    EXPECT_EQ(images.ScaleData.At(5, 2, 0), QVariant(qint32(123456)));
    EXPECT_FALSE(images.ScaleData.At(5, 31, 0).isValid());

    // The row comes from the first data byte, 2, and not from the node 9 in the header. Card 64 is
    // the last one and maps to index 63; eight 16-bit values follow, the first being -3.
    Dispatch(Frame(9, 6, 4, Bytes({ 2, 64 }) + Le16(-3) + QByteArray(14, '\0')));
    EXPECT_EQ(images.AnalogInputs.At(1, 63, 0), -3);
    Dispatch(Frame(9, 6, 4, Bytes({ 2, 65 }) + Le16(-3) + QByteArray(14, '\0')));  // card past the table

    Dispatch(Frame(9, 4, 65, Bytes({ 0x81 }) + Le32(4321)));
    EXPECT_EQ(sensorDialog.SensorStatFlags, 0x81);
    EXPECT_EQ(sensorDialog.SensorStatPeriod, 4321);
    EXPECT_TRUE(sensorDialog.SensorStatReady);
}

TEST_F(Answers, CoolerModeAndTrolleyStayWithinTheirTables)
{
    // One mode byte, then the 16-bit index of the equipment entry. The mode goes both to that
    // entry and to the menu caption.
    Dispatch(Frame(3, 4, 78, Bytes({ 1 }) + Le16(12)));
    EXPECT_EQ(equipState[12].DValue, 1.0);
    EXPECT_EQ(indicators.mnuCoolerRegCaption, QStringLiteral("РУЧНОЙ"));
    Dispatch(Frame(3, 4, 78, Bytes({ 0 }) + Le16(12)));
    EXPECT_EQ(indicators.mnuCoolerRegCaption, QStringLiteral("АВТОМАТ"));
    // With 100 entries left, index 300 is out of range, so the bound has to follow the table's
    // current size. The next frame tries an index below zero.
    equipState.resize(100);
    Dispatch(Frame(3, 4, 78, Bytes({ 1 }) + Le16(300)));  // past a smaller table
    Dispatch(Frame(3, 4, 78, Bytes({ 1 }) + Le16(-2)));

    // Both entries have the same TrolleyCtrl and differ only in PictureType, so when the answer
    // for entry 41 is ignored, the type is the reason.
    equip[40].PictureType = 23;
    equip[40].TrolleyCtrl = 2;
    equip[41].PictureType = 22;
    equip[41].TrolleyCtrl = 2;
    // d(n) in the notes below counts from the start of the frame: five header bytes, the 2 at
    // d(5), the entry index at d(6) and d(7), so values[0] is d(8).
    auto trolley = [](int e, const QByteArray& values) { return Frame(5, 4, 74, Bytes({ 2 }) + Le16(e) + values); };
    QByteArray values(11, '\0');  // d(8) .. d(18), the shortest answer
    for (int i = 0; i < values.size(); ++i)
        values[i] = static_cast<char>(i + 1);
    values[7] = 0x34;  // d(15), d(16): 16-bit value of entry 8
    values[8] = 0x12;
    Dispatch(trolley(41, values));
    EXPECT_EQ(equipState[41].Aux[0], 0);
    Dispatch(trolley(40, values.left(10)));  // one byte short
    EXPECT_EQ(equipState[40].Aux[0], 0);

    Dispatch(trolley(40, values));
    // The flag is raised because the copied values differ from the stored ones.
    EXPECT_EQ(equipState[40].Flag2, -1);
    EXPECT_EQ(equipState[40].Aux[0], 1);
    // N is 14 here, so d(8) to d(14) fill Aux 0 to 6 and Aux 7 keeps its 0. The last four bytes
    // form two little-endian words: 34 12 gives 0x1234 in Aux 8, and 0A 0B gives 0x0B0A in Aux 9.
    EXPECT_EQ(equipState[40].Aux[8], 0x1234);
    EXPECT_EQ(equipState[40].Aux[9], 0x0B0A);
    EXPECT_EQ(equipState[40].Aux[7], 0);  // d(8) .. d(14) are copied, h = 0 .. N - 8

    // The same answer again changes nothing, so the flag stays as the window left it.
    equipState[40].Flag2 = 0;
    Dispatch(trolley(40, values));
    EXPECT_EQ(equipState[40].Flag2, 0);

    // A long answer is cut to the twenty trolley values.
    QByteArray many(40, '\x05');
    equipState[40].Aux[20] = 777;
    // N is 43, so the copy h = 0 .. N - 8 would run up to index 35 without the cut. The 777 in Aux
    // 20 catches the first value too many.
    Dispatch(trolley(40, many));
    EXPECT_EQ(equipState[40].Aux[19], 5);
    EXPECT_EQ(equipState[40].Aux[20], 777);
}

TEST_F(Answers, NetworkStatusCaptionAndLabels)
{
    settings.ControllerCount = 6;
    controllerList = { 2, 5 };
    QByteArray status(32, '\0');
    // Status byte n - 1 belongs to node n, and its top bit means that the node answers.
    status[1] = static_cast<char>(0x80);  // node 2 answers, node 5 does not
    // A silent node is kept for three answers and dropped on the fourth. Until then the caption
    // lists all six configured nodes; afterwards only node 2 is left, and the label of node 5
    // turns red on that same answer.
    const QStringList captions = { "Гр 1 2 3 4 5 6 ", "Гр 1 2 3 4 5 6 ", "Гр 1 2 3 4 5 6 ", "Гр 2 " };
    for (int answer = 0; answer < 4; ++answer) {
        Dispatch(Frame(224, 0, 0, status));
        EXPECT_EQ(indicators.lblNetStatusCaption, captions[answer]) << answer;
        EXPECT_EQ(indicators.labNetStat[1].BackColor, VbGreen);
        EXPECT_EQ(indicators.labNetStat[2].BackColor, answer < 3 ? VbGreen : VbRed) << answer;
    }
    // Label 0 is the heading, so entry i of controllerList is shown by label i + 1.
    EXPECT_EQ(indicators.labNetStat[0].BackColor, VbGreen);
    EXPECT_EQ(indicators.labNetStat[0].Caption, QStringLiteral("Гр"));

    // A short status answer keeps the caption and the node table but still recolours.
    status[4] = static_cast<char>(0x80);
    // These 20 bytes do include node 5's new bit, yet its label stays red, because the colours
    // come from the node table, which a short answer does not update. The full answer then turns
    // it green at once, without any delay like the one for silence.
    Dispatch(Frame(224, 0, 0, status.left(20)));
    EXPECT_EQ(indicators.lblNetStatusCaption, captions[3]);
    EXPECT_EQ(indicators.labNetStat[2].BackColor, VbRed);
    Dispatch(Frame(224, 0, 0, status));
    EXPECT_EQ(indicators.labNetStat[2].BackColor, VbGreen);
}

TEST_F(Answers, NetworkListsAreCutToTheTables)
{
    settings.ControllerCount = 40;
    controllerList.fill(31);  // no terminating 0
    controllerList[3] = 40;  // not a node of the table
    QByteArray status(32, static_cast<char>(0x80));
    Dispatch(Frame(224, 0, 0, status));
    // One space follows the heading and one each of the 32 nodes, so 33 spaces mean that the
    // configured count of 40 was cut to the table.
    EXPECT_EQ(indicators.lblNetStatusCaption.count(QLatin1Char(' ')), 33);
    EXPECT_EQ(indicators.labNetStat[32].BackColor, VbGreen);
    EXPECT_EQ(indicators.labNetStat[4].BackColor, VbRed);  // untouched
}

TEST_F(Answers, SensorCheckOnlyAnswersThePendingRequest)
{
    int saves = 0;
    // Counts the saves and checks that each is made for the equipment being edited.
    sensors.Saver = [&](const SensorTable&, int equip) {
        ++saves;
        EXPECT_EQ(equip, 9);
    };
    sensorDialog.SensorEditEquip = 9;
    sensorDialog.SensorEditSlot = 3;
    sensorDialog.SensorEditChatter = 50;
    sensorDialog.SensorEditNoOp = 3000;
    // The answer is the text OK, two bytes that are zero here, then both times as 32-bit values.
    auto ok = [](int node, qint32 chatter, qint32 noOp) {
        return Frame(node, 2, 10, QByteArray("OK") + Le16(0) + Le32(chatter) + Le32(noOp));
    };

    Dispatch(ok(4, 60, 4000));  // nothing asked
    sensorDialog.Expect(SensorRequest::Check, 4);
    // An answer from the wrong controller must not use up the request: the next frame from
    // controller 4 is accepted without a new Expect.
    Dispatch(ok(5, 60, 4000));  // another controller
    EXPECT_EQ(sensors.At(9, 3)->ChatterTime, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(sensorDialog.txtChatter.Text.isEmpty());

    Dispatch(ok(4, 60, 4000));
    EXPECT_EQ(sensors.At(9, 3)->ChatterTime, 60);
    EXPECT_EQ(sensors.At(9, 3)->NoOperationTime, 4000);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(sensorDialog.txtNooperation.Text, "4000");
    EXPECT_TRUE(sensorDialog.txtChatter.Enabled);
    EXPECT_FALSE(sensorDialog.SensorCheckFailed);

    // Same times as the dialog shows: nothing saved, the dialog still refreshed.
    sensorDialog.txtChatter = {};
    sensorDialog.Expect(SensorRequest::Check, 4);
    // The table holds 60 and 4000 by now, but the comparison is with the dialog's own 50 and 3000,
    // so no save follows. Expect had to be called again because the earlier answer used up its
    // request.
    Dispatch(ok(4, 50, 3000));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(sensorDialog.txtChatter.Text, "50");

    sensorDialog.Expect(SensorRequest::Check, 4);
    Dispatch(Frame(4, 2, 10, QByteArray("NO")));
    EXPECT_TRUE(sensorDialog.SensorCheckFailed);

    // A slot outside the table is not written.
    sensorDialog.SensorEditSlot = 12;
    sensorDialog.Expect(SensorRequest::Check, 4);
    // The times 1 and 1 differ from the dialog's, so with a valid slot this answer would have been
    // saved.
    Dispatch(ok(4, 1, 1));
    EXPECT_EQ(saves, 1);
}

TEST_F(Answers, SensorWriteAcknowledgementCommitsOnlyWhatWasAsked)
{
    int saves = 0;
    sensors.Saver = [&](const SensorTable&, int) { ++saves; };
    sensorDialog.SensorEditEquip = 9;
    sensorDialog.SensorEditSlot = 1;
    sensorDialog.SensorEditChatter = 70;
    sensorDialog.SensorEditNoOp = 900;
    curEquipIndex = 9;
    // An acknowledgement carries only the type and command it confirms, here 2 and 8. The times to
    // commit therefore come from the dialog fields set above.
    const QByteArray ack = Frame(4, 15, 0, Bytes({ 2, 8 }));

    Dispatch(ack);
    EXPECT_EQ(link.TxQueue.Count(), 0);
    EXPECT_EQ(sensors.At(9, 1)->ChatterTime, 0);

    sensorDialog.Expect(SensorRequest::Write, 4);
    // Must neither commit nor clear the pending request, or the right acknowledgement after it
    // would find nothing to confirm.
    Dispatch(Frame(4, 15, 0, Bytes({ 2, 9 })));  // another command acknowledged
    Dispatch(ack);
    EXPECT_EQ(sensors.At(9, 1)->ChatterTime, 70);
    EXPECT_EQ(sensors.At(9, 1)->NoOperationTime, 900);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(sensorDialog.SensorEditReload);
    EXPECT_EQ(sensorDialog.txtNooperation.BackColor, VbWhite);
    ASSERT_EQ(link.TxQueue.Count(), 1);
    // Committing also queues one message to controller 4, type 2 and command 37. Queue items count
    // from 1.
    EXPECT_EQ(link.TxQueue.Item(1), Framed({ 4, 1, 0, 2, 37, 0 }));

    Dispatch(ack);  // the request was answered
    EXPECT_EQ(link.TxQueue.Count(), 1);
}

TEST_F(Answers, ExtendedReads)
{
    QByteArray words;
    for (int k = 0; k < 8; ++k)
        words += Le16(-k);
    // Eight words, then the card number counted from 1 and a status byte. With status 1 the words
    // are ignored and every channel gets -777; with status 0 the words themselves are stored.
    Dispatch(Frame(3, 11, 32, words + Bytes({ 5, 1 })));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(images.AnalogInputs.At(2, 4, k), -777);
    Dispatch(Frame(3, 11, 32, words + Bytes({ 5, 0 })));
    EXPECT_EQ(images.AnalogInputs.At(2, 4, 7), -7);
    Dispatch(Frame(3, 11, 32, words + Bytes({ 200, 0 })));  // card past the table

    QByteArray states(64, '\0');
    states[0] = static_cast<char>(0x81);
    states[62] = 0x02;
    Dispatch(Frame(2, 11, 4, states));
    // Each card takes two bytes, so byte 62 belongs to card 31. A set bit is stored as its mask,
    // not as 1: 0x81 gives 1 at bit 0 and 128 at bit 7.
    EXPECT_EQ(images.OutputImage.At(1, 0, 0), 1);
    EXPECT_EQ(images.OutputImage.At(1, 0, 7), 128);
    EXPECT_EQ(images.OutputImage.At(1, 0, 1), 0);
    EXPECT_EQ(images.OutputImage.At(1, 31, 1), 2);

    // Inverter records: item = first byte without its top bit, items past 16 skipped.
    Dispatch(Frame(7, 11, 36, Bytes({ 0x85 }) + Le16(1500) + Le16(505) + Bytes({ 17 }) + Le16(1) + Le16(2)));
    // 0x85 without its top bit is item 5, used as the index unchanged. The first word is stored as
    // it is, the second divided by ten: 505 becomes 50.5. Item 17 must not wrap round to item 1.
    EXPECT_EQ(images.InverterValues.At(1, 6, 5), 1500.0f);
    EXPECT_EQ(images.InverterValues.At(0, 6, 5), 50.5f);
    EXPECT_EQ(images.InverterValues.At(1, 6, 1), 0.0f);
    settings.ProjectName = "Daderivavu_";
    // Site is a separate field derived from the name, so it has to be set again after the name
    // changes. Under this profile, command 37 puts the unscaled word in plane 0 and the scaled one
    // in plane 1, the reverse of the command 36 case above.
    settings.Site = MatchSiteProfile(settings.ProjectName);
    Dispatch(Frame(7, 11, 37, Bytes({ 2 }) + Le16(1500) + Le16(505)));
    EXPECT_EQ(images.InverterValues.At(0, 6, 2), 1500.0f);
    EXPECT_EQ(images.InverterValues.At(1, 6, 2), 50.5f);
    // A last record cut short: the answer is not read at all.
    Dispatch(Frame(7, 11, 37, Bytes({ 3 }) + Le16(1) + Le16(2) + Bytes({ 4, 1 })));
    EXPECT_EQ(images.InverterValues.At(0, 6, 3), 0.0f);
}

TEST_F(Answers, RegulatorParameterReads)
{
    pidDialog.PidReadRegulator = 6;
    pidDialog.PidController = 3;
    const struct
    {
        int param;
        QByteArray value;
        QString text;
    } cases[] = {
        { 1, Le16(60000), "60000" },
        { 2, LeFloat(1.5f), "1,5" },
        { 8, LeFloat(0.1f), "0,1" },
        { 7, Bytes({ 200 }), "200" },
    };
    for (const auto& c : cases) {
        // The answer names the regulator in its second byte but not the parameter, so PidReadParam
        // must be set first: it decides both the value's format and the text field. Parameter 1 is
        // an unsigned word, 2 and 8 are floats shown with a decimal comma, and 7 is a single byte.
        pidDialog.PidReadParam = static_cast<quint8>(c.param);
        Dispatch(Frame(3, 12, 18, Bytes({ 0, 6, 0, 0, 0 }) + c.value));
        EXPECT_EQ(pidDialog.txtParam[c.param - 1], c.text) << c.param;
    }
    pidDialog.PidReadParam = 1;
    Dispatch(Frame(3, 12, 18, Bytes({ 0, 7, 0, 0, 0 }) + Le16(5)));  // another regulator
    EXPECT_EQ(pidDialog.txtParam[0], "60000");
    pidDialog.PidReadParam = 12;
    Dispatch(Frame(3, 12, 18, Bytes({ 0, 6, 0, 0, 0 }) + Le16(5)));  // no such parameter

    // Only an acknowledgement of command 9 from the dialog's own controller, 3, enables the timer.
    // The first two frames each miss one of these conditions.
    Dispatch(Frame(3, 12, 17, Bytes({ 8 })));
    Dispatch(Frame(4, 12, 17, Bytes({ 9 })));  // another controller's acknowledgement
    EXPECT_FALSE(pidDialog.TimerReqEnabled);
    Dispatch(Frame(3, 12, 17, Bytes({ 9 })));
    EXPECT_TRUE(pidDialog.TimerReqEnabled);
}

}  // namespace
}  // namespace granary::test
