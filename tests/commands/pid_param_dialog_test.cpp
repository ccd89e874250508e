// The PID parameter dialog's logic against the controller link: the frames it
// queues for the regulator (controller 5, card 2, channel 3), its sequence
// numbers, the values it refuses, and which answers reach its boxes.
#include "command_plant.h"
#include "commands/pid_param_dialog.h"
#include "support/event_wait.h"

#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives PidParamLogic by its click and timer handlers and compares the frames left in the plant's
// queue byte by byte. The other direction is played by handing made-up answers to the link's
// Dispatch, which passes them to the dialog's exchange object. Reads and writes share one sequence
// number, and a value answer must repeat it to be shown, so several tests take that number from
// the frame just sent.
constexpr int Regulator = 9;

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A regulator's answer as the link dispatches it: header and data.
QByteArray Answer(int node, int cmd, std::initializer_list<int> data)
{
    QByteArray b;
    // An answer starts with 0 and its data length before the node, whereas the sent frames start
    // with the node.
    for (int v : { 0, int(data.size()), node, 12, cmd })
        b.append(char(v));
    for (int v : data)
        b.append(char(v));
    return b;
}

class PidParamDialogTest : public ::testing::Test
{
protected:
    PidParamDialogTest()
    {
        EquipRecord& eq = plant.AddItem(Regulator, 12, 42);
        eq.Name = QStringLiteral("ПИД 1").leftJustified(32);
        eq.Chan[0] = { 0, 5, 2, 3 };
        pid.Form_Load(Regulator);
    }

    // The one frame queued since the last call, with its check bytes.
    QByteArray Next()
    {
        // Emptying the queue makes the next call see new frames only. If there is not exactly one,
        // the returned text gives the count, so the comparison fails with a useful message.
        const QList<QByteArray> sent = plant.Sent();
        plant.ClearSent();
        return sent.size() == 1 ? sent.front() : QByteArray("frames: ") + QByteArray::number(sent.size());
    }
    void Type(int param, const char* text)
    {
        // Sending acts on the selected row, so the row is chosen before its text is set.
        // Parameters count from 1, rows and boxes from 0.
        pid.optPar_Click(param - 1);
        pid.Exchange().txtParam[size_t(param - 1)] = QString::fromUtf8(text);
    }

    CommandPlant plant;
    // Declared after the plant because it refers to the plant's context and link, which must be
    // built first and destroyed last.
    PidParamLogic pid { plant.ctx, plant.link.PidDialog };
};

TEST_F(PidParamDialogTest, FramesOfReadWriteFetchAndModes)
{
    pid.InitRequestParametr(9);
    EXPECT_EQ(Next(), Hex("05 07 00 0C 11 09 00 02 04 02 03 00 11 3D"));
    // Calling the handler directly sends the fetch without waiting for the timer.
    pid.TimerReq_Timer();
    EXPECT_EQ(Next(), Hex("05 01 00 0C 12 09 13 2D"));
    pid.cmdAuto_Click();
    EXPECT_EQ(Next(), Hex("05 02 00 0C 00 02 03 0A 18"));
    pid.cmdHandRegime_Click();
    EXPECT_EQ(Next().left(7), Hex("05 02 00 0C 02 02 03"));
    pid.cmdOutByte_Click(QStringLiteral("255"));
    EXPECT_EQ(Next().left(8), Hex("05 03 00 0C 01 02 03 FF"));

    // Writes carry the sequence number the next read will use.
    while (pid.PidSeq() != 0)
        pid.InitRequestParametr(1);
    // The loop above leaves its read frames in the queue, and Next accepts just one.
    plant.ClearSent();
    Type(2, "1,5");
    pid.cmdSend_Click();
    // 1.5 is the single 0x3FC00000, sent least significant byte first as 00 00 C0 3F; byte 6 is
    // the sequence number 0.
    EXPECT_EQ(Next(), Hex("05 0C 00 0C 11 09 00 02 01 07 03 02 01 00 00 C0 3F E6 46"));
    Type(1, "-1");
    pid.cmdSend_Click();
    EXPECT_EQ(Next().mid(13, 2), Hex("FF FF"));
    Type(7, "255");
    pid.cmdSend_Click();
    // The 04 counts the bytes after it: channel 3, parameter 7, 01 and a value of one byte.
    EXPECT_EQ(Next().mid(9, 5), Hex("04 03 07 01 FF"));
}

TEST_F(PidParamDialogTest, ValuesBeyondTheirFieldAreRefusedWithAMessage)
{
    // Parameter 7 takes one byte, 0 to 255; 65536 and -32769 do not fit two bytes; and 1e39 and
    // -4e38 are beyond a single's range of about 3.4e38.
    const struct
    {
        int param;
        const char* text;
    } refused[] = {
        { 7, "300" },
        { 7, "-1" },
        { 1, "65536" },
        { 4, "-32769" },
        { 2, "1e39" },
        { 8, "-4e38" },
    };
    for (const auto& r : refused) {
        Type(r.param, r.text);
        plant.dialogs.Clear();
        pid.cmdSend_Click();
        EXPECT_EQ(plant.Sent().size(), 0) << r.param << " " << r.text;
        EXPECT_EQ(plant.dialogs.Count(), 1) << r.param << " " << r.text;
        // A refused value must not start the one-second pause, so it can be corrected and sent at
        // once.
        EXPECT_TRUE(pid.SendEnabled());
    }
    plant.dialogs.Clear();
    pid.cmdOutByte_Click(QStringLiteral("256"));
    EXPECT_EQ(plant.Sent().size(), 0);
    EXPECT_EQ(plant.dialogs.Count(), 1);
    // Not a number, or a read-only row: nothing, silently.
    Type(3, "abc");
    pid.cmdSend_Click();
    Type(9, "1");
    pid.cmdSend_Click();
    EXPECT_EQ(plant.Sent().size(), 0);
    // Still the one message from the 256 above, so these two attempts added none.
    EXPECT_EQ(plant.dialogs.Count(), 1);
}

TEST_F(PidParamDialogTest, SequenceNumbersWrapAndWritesShareThemWithReads)
{
    for (int k = 0; k < 256; ++k) {
        pid.InitRequestParametr(1);
        ASSERT_EQ(quint8(Next().at(6)), k);
    }
    // The number after 255 is 0, so it always fits its one byte in the frame.
    EXPECT_EQ(pid.PidSeq(), 0);
    pid.InitRequestParametr(1);
    EXPECT_EQ(quint8(Next().at(6)), 0);

    Type(3, "2");
    pid.cmdSend_Click();
    const quint8 write3 = quint8(Next().at(6));
    pid.cmdRecieve_Click();
    // Writing parameter 3 does not use up the number, so the next read carries the same one.
    EXPECT_EQ(quint8(Next().at(6)), write3);

    Type(8, "0.5");
    pid.cmdSend_Click();
    const quint8 write8 = quint8(Next().at(6));
    pid.cmdRecieve_Click();
    // Writing parameter 8 does advance it; the cast keeps the comparison right when 255 is
    // followed by 0.
    EXPECT_EQ(quint8(Next().at(6)), quint8(write8 + 1));
}

TEST_F(PidParamDialogTest, NothingGoesOutWithoutARow)
{
    // A new logic object has no row selected, and Form_Load does not choose one.
    PidParamLogic fresh(plant.ctx, plant.link.PidDialog);
    fresh.Form_Load(Regulator);
    fresh.cmdRecieve_Click();
    fresh.cmdSend_Click();
    EXPECT_EQ(plant.Sent().size(), 0);
    EXPECT_EQ(fresh.SelectedParam(), 0);
}

TEST_F(PidParamDialogTest, OnlyTheAskedRegulatorsAnswersReachTheBoxes)
{
    pid.optPar_Click(9);  // parameter 10, the setpoint
    pid.cmdRecieve_Click();
    const int seq = quint8(Next().at(6));
    // The acknowledgement starts the fetch half a second later.
    plant.link.Dispatch(Answer(5, 17, { 9 }));
    EXPECT_TRUE(pid.TimerReq.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !plant.Sent().isEmpty(); }, EventWaitMs));
    EXPECT_EQ(Next(), Hex("05 01 00 0C 12 09 13 2D"));

    const struct
    {
        const char* why;
        // Each of these differs in one respect from the answer accepted below: sequence, node, or
        // a value that is one byte short.
        QByteArray frame;
    } dropped[] = {
        { "another sequence", Answer(5, 18, { 9, seq + 1, 2, 3, 3, 0x34, 0x12 }) },
        { "node 0", Answer(0, 18, { 9, seq, 2, 3, 3, 0x34, 0x12 }) },
        { "another node", Answer(6, 18, { 9, seq, 2, 3, 3, 0x34, 0x12 }) },
        { "N = 6", Answer(5, 18, { 9, seq, 2, 3, 3, 0x34 }) },
    };
    for (const auto& d : dropped) {
        plant.link.Dispatch(d.frame);
        EXPECT_EQ(pid.Exchange().txtParam[9], QString()) << d.why;
    }
    plant.link.Dispatch(Answer(6, 17, { 9 }));
    // This also needs the earlier timer to have stopped after its fetch.
    EXPECT_FALSE(pid.TimerReq.isActive()) << "another regulator's acknowledgement";
    plant.link.Dispatch(Answer(5, 18, { 9, seq, 2, 3, 3, 0x34, 0x12 }));
    // The value bytes 34 12 are read low byte first: 0x1234 is 4660.
    EXPECT_EQ(pid.Exchange().txtParam[9], QStringLiteral("4660"));
}

TEST_F(PidParamDialogTest, ButtonsComeBackAfterOneSecond)
{
    Type(4, "20");
    pid.cmdSend_Click();
    pid.cmdRecieve_Click();
    EXPECT_FALSE(pid.SendEnabled());
    EXPECT_FALSE(pid.RecieveEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pid.SendEnabled() && pid.RecieveEnabled(); }, EventWaitMs));
    // The timer must stop itself once both buttons are back.
    EXPECT_FALSE(pid.PidParamTimer.isActive());
}

}  // namespace
}  // namespace granary::test
