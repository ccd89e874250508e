// The wagon number window and the barcode test window, without their widgets.
#include "commands/intake_dialogs.h"
#include "exchange/truck_intake.h"
#include "mimic/element_display.h"
#include "model/images.h"
#include "support/machine_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Exercises the logic behind two operator windows, with the operator's input handed in as plain
// values. The wagon window checks a typed number, sends a query to the server and polls for the
// reply on its timer; the reply arrives separately through TakeServerAnswer, and the two meet in
// ctx.intake.WagonReply. The barcode window turns button clicks into controller frames or entries
// of the platform tables, depending on button and mode, and shows a card code picked by
// LastCardKind.
constexpr int Silo = 9;
constexpr int Reader = 5;

struct WagonPlant : MachinePlant
{
    WagonPlant(const char* startPoint = "5")
    {
        clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(11, 30, 0)));
        AddItem(Silo, 7, 23);
        // The window takes its silo number from this text: "5" gives WagonSilo 5 and the silo part
        // of the query, while a text without digits keeps the window from loading.
        tables.Routes[2].NumBegTerminal = QString::fromUtf8(startPoint).leftJustified(32);
    }
    void Answer(const char* line) { TakeServerAnswer(ctx.intake, QString::fromUtf8(line)); }
};

TEST(WagonNumber, AValidNumberIsAskedAndTheAllowedMoveRecorded)
{
    WagonPlant p;
    WagonNumberLogic w(p.ctx, Silo, 2);
    ASSERT_TRUE(w.Loaded());
    EXPECT_EQ(w.WagonSilo, 5);
    // The blanks are stripped before the number goes into the query. False means the number was
    // accepted and asked, true that it was rejected.
    EXPECT_FALSE(w.cmdYES_Click(QStringLiteral(" 12345674 ")));
    EXPECT_EQ(p.tcpQueries, std::vector<QString> { QStringLiteral("подтверждение;СРВ 01 12345674;силос 5;;0\r\n") });
    EXPECT_TRUE(w.Label1.isEmpty());

    EXPECT_FALSE(w.Timer1_Timer());  // no answer yet
    p.Answer("подтверждение;срв 01 12345674;силос 5;;0;нет");
    // A refusal sets the label but returns false, just like no answer at all; the timer returns
    // true once the move is permitted.
    EXPECT_FALSE(w.Timer1_Timer());
    EXPECT_EQ(w.Label1, QStringLiteral("ВАГОН НЕ НАЙДЕН!"));

    // Another try with the same number; an answer for another wagon is not this one's.
    w.cmdYES_Click(QStringLiteral("12345674"));
    // The reply is matched by wagon number, and its letter case may differ from the query's. A
    // foreign number leaves WagonReply at 0, so the window goes on waiting.
    p.Answer("подтверждение;срв 01 87654321;силос 5;;0;да");
    EXPECT_EQ(p.ctx.intake.WagonReply, 0);
    p.Answer("подтверждение;срв 01 12345674;силос 5;;0;да");
    EXPECT_TRUE(w.Timer1_Timer());
    EXPECT_EQ(w.Label1, QStringLiteral("ПЕРЕМЕЩЕНИЕ РАЗРЕШЕНО!"));
    EXPECT_EQ(p.records.RouteArchive(), QStringList { QStringLiteral("ЖД ПРИЕМ:вагон № 12345674//5//") });
    EXPECT_EQ(p.ctx.mimic.Element(Silo)->ToolTip, QStringLiteral("вагон №12345674"));
    EXPECT_EQ(p.tables.Equip[Silo].TechNum, QStringLiteral("12345674").leftJustified(16));
    // The reply is used up with the move; left set, it could permit the next wagon unasked.
    EXPECT_EQ(p.ctx.intake.WagonReply, 0);
}

TEST(WagonNumber, WrongNumbersAndStartPointsAskNothing)
{
    // The first entry fails on its check digit alone. Doubling every other digit of 1234567 from
    // the left and adding up the digits gives 2+2+6+4+1+6+5 = 26, so a final 4 completes 30 and a
    // 5 does not.
    for (const char* typed : { "12345675", "1234567", "1234567a", "" }) {
        SCOPED_TRACE(typed);
        WagonPlant p;
        WagonNumberLogic w(p.ctx, Silo, 2);
        EXPECT_TRUE(w.cmdYES_Click(QString::fromLatin1(typed)));
        EXPECT_EQ(w.Label1, QStringLiteral("НЕДОПУСТИМЫЙ НОМЕР ВАГОНА!\r\nПОВТОРИТЕ ВВОД!"));
        EXPECT_TRUE(p.tcpQueries.empty());
    }
    WagonPlant noNumber("Яма");
    EXPECT_FALSE(WagonNumberLogic(noNumber.ctx, Silo, 2).Loaded());
}

TEST(WagonNumber, ClosingTheWindowDropsALateAnswer)
{
    WagonPlant p;
    {
        WagonNumberLogic w(p.ctx, Silo, 2);
        w.cmdYES_Click(QStringLiteral("12345674"));
        w.Form_Unload();
    }
    // No window waits any more, so this answer must not be kept: the next window polls the same
    // field and would record a move that was never asked there.
    p.Answer("подтверждение;срв 01 12345674;силос 5;;0;да");
    EXPECT_EQ(p.ctx.intake.WagonReply, 0);
    WagonNumberLogic next(p.ctx, Silo, 2);
    EXPECT_FALSE(next.Timer1_Timer());
    EXPECT_TRUE(p.records.RouteArchive().isEmpty());
}

struct TestWindowPlant : MachinePlant
{
    explicit TestWindowPlant(bool network, qint16 node = 1)
    {
        settings.WorkMode = network;
        // The node sits in the controller column of row 2. Node 3 goes with ReaderIdx 2, and node
        // 0 keeps the window from loading.
        AddItem(Reader, 1, 37).Chan[2] = { 0, node, 1, 0 };
    }
    QString Code(int reader) const
    {
        QString code;
        for (int k = 0; k < PlatformDigits; ++k)
            code += QChar(images.PlatformCode.At(reader, k));
        return code;
    }
};

TEST(BarcodeTest, ButtonsSendInNetworkModeAndFillTheTablesInDemonstration)
{
    TestWindowPlant net(true);
    BarcodeTestLogic n(net.ctx, Reader);
    ASSERT_TRUE(n.Loaded());
    EXPECT_FALSE(n.ButtonVisible(1));
    EXPECT_TRUE(n.ButtonVisible(9));
    n.Command_Click(9);
    ASSERT_EQ(net.frames.size(), 1u);
    // The second number counts the values after the fifth: 13 for the code digits here, 1 in the
    // acknowledging frame of the next test. The digits travel as characters.
    EXPECT_EQ(net.frames[0],
        (std::vector<int> { 1, 13, 0, 4, 36, '1', '0', '3', '3', '4', '0', '1', '0', '2', '2', '7', '1', '0' }));
    // The cleaning and wrong-platform cards go into the tables in both modes.
    n.Command_Click(7);
    EXPECT_EQ(net.Code(3), QStringLiteral("9201271221205"));
    EXPECT_TRUE(net.images.PlatformBusy[3]);
    EXPECT_EQ(net.frames.size(), 1u);

    TestWindowPlant demo(false);
    BarcodeTestLogic d(demo.ctx, Reader);
    EXPECT_TRUE(d.ButtonVisible(1));
    d.Command_Click(1);
    d.Command_Click(3);
    EXPECT_EQ(demo.Code(0), QStringLiteral("1031201103590"));
    EXPECT_EQ(demo.Code(3), QStringLiteral("4031601103720"));
    EXPECT_TRUE(demo.frames.empty());
}

TEST(BarcodeTest, CodeBoxFollowsTheLastClassifiedCardAndClearAcknowledges)
{
    TestWindowPlant p(true, 3);
    BarcodeTestLogic w(p.ctx, Reader);
    EXPECT_EQ(w.ReaderIdx, 2);
    TruckIntake& in = p.ctx.intake;
    in.TruckCardCode[2] = QStringLiteral("0103120110359");
    in.StaffCardCode[2] = QStringLiteral("9101271221208");
    in.LastCardKind[2] = CardKind::Truck;
    w.TimerDisp_Timer();
    EXPECT_EQ(w.ShownCode, QStringLiteral("0103120110359"));
    in.LastCardKind[2] = CardKind::Staff;
    w.TimerDisp_Timer();
    EXPECT_EQ(w.ShownCode, QStringLiteral("9101271221208"));
    // A refused truck must not bring the truck code back; the box still shows the staff card.
    in.LastCardKind[2] = CardKind::RefusedTruck;
    w.TimerDisp_Timer();
    EXPECT_EQ(w.ShownCode, QStringLiteral("9101271221208"));

    w.cmdClear_Click();
    EXPECT_EQ(p.frames.back(), (std::vector<int> { 3, 1, 0, 4, 35, 1 }));

    TestWindowPlant noReader(true, 0);
    EXPECT_FALSE(BarcodeTestLogic(noReader.ctx, Reader).Loaded());
}

}  // namespace
}  // namespace granary::test
