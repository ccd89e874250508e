// Unloading platforms: a reader's cards become intake server lines, window
// modes and drive commands; the server's answers let trucks on and off.
#include "engine/processors/platforms.h"
#include "exchange/debug_barcodes.h"
#include "exchange/truck_intake.h"
#include "mimic/element_display.h"
#include "model/equip_kinds.h"
#include "plant/machine_view.h"
#include "plant/status_element_view.h"
#include "support/machine_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Reader = 5;  // "Площадка 1": node 1, platform 1
constexpr int Unloader = 6;
constexpr int OtherPlatform = 7;  // "Площадка 2": node 2, platform 2
// The sensor's channel is the element index, see AddPlatform: the reader at index 5 has its sensor
// on card 7, channel 5.
constexpr qint16 SensorCard = 7;
// The reader's digits are not yet the card code. A 0 goes in front and the last of the 13 digits
// is dropped, so 1031201103590 becomes 0103120110359; its first two digits 01 give the platform
// and the next four, 0312, the silo.
const QString Truck = QStringLiteral("1031201103590");  // 0103120110359: platform 1, silo 312
// A staff code goes to the server exactly as read, with all 13 digits, unlike a truck code.
const QString Staff = QStringLiteral("9101271221208");
const QString Cleaning = QStringLiteral("9201271221205");
const QString Request = QStringLiteral("запрос;авто 01 0103120110359;силос 312;0\r\n");

// A plant in work mode with two readers and one unloader. A test puts a code or an input into the
// images, scans the reader and hands in the server's answer as text; results are then read from
// tcpQueries, frames, windows, the archive and the marks in the equipment state.
struct PlatformPlant : MachinePlant
{
    PlatformPlant()
    {
        settings.WorkMode = true;
        clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(11, 0, 0)));
        AddPlatform(Reader, "Площадка 1", 1, 1);
        AddPlatform(OtherPlatform, "Площадка 2", 2, 2);
        EquipRecord& unloader = AddItem(Unloader, 1, PictureKind::TruckUnloader);
        // Node 1, the same as Reader: this ties the unloader's picture to the truck standing on
        // platform 1.
        unloader.Chan[2] = { 0, 1, 0, 0 };
        // Answer() passes only the intake, so whatever an answer changes in the tables, the
        // picture or the archive depends on this having been called first.
        InstallIntakeAnswers(ctx);
        // Instead of opening a window, its mode is recorded. The lambda holds this, so a
        // PlatformPlant must stay where it was constructed and not be copied or moved.
        ctx.intake.showSend = [this](qint16 mode) { windows.push_back(mode); };
    }

    // Chan[2] names the node and platform of the reader, Chan[3] the platform sensor on controller
    // 1. Node and platform are separate values, although these tests give them equal numbers.
    void AddPlatform(int index, const char* name, qint16 node, qint16 platform)
    {
        EquipRecord& eq = AddMachine(index, QString::fromUtf8(name), PictureKind::BarcodeReader);
        eq.Chan[2] = { 0, node, platform, 0 };
        eq.Chan[3] = { 0, 1, SensorCard, qint16(index) };
    }

    // The reader of `node` reports `digits` (12 or 13).
    void Read(const QString& digits, int node = 1)
    {
        // Only the digits given are written. A 12-digit code read after one of 13 leaves the
        // earlier 13th byte in place.
        for (int k = 0; k < digits.size(); ++k)
            images.PlatformCode.Set(quint8(digits[k].toLatin1()), node - 1, k);
        // Marks the code as waiting. The scan clears the flag when it acknowledges the code, so a
        // further scan without a new Read finds nothing to do.
        images.PlatformBusy[size_t(node - 1)] = true;
    }
    void Scan(int equip = Reader) { ProcessPlatform(ctx, equip); }
    // Works on node 1 and Reader only; for another platform call Read and Scan with their
    // arguments.
    void ReadAndScan(const QString& digits)
    {
        Read(digits);
        Scan();
    }
    void Answer(const QString& line) { TakeServerAnswer(ctx.intake, line); }
    // Card and channel count from 1 as in the channel records, while the image counts from 0. The
    // first index 0 is controller 1.
    void SetInput(qint16 card, qint16 channel, bool on)
    {
        images.InputBits.Set(quint8(on ? 1 : 0), 0, card - 1, channel - 1);
    }

    // The returned object is a view of the element's state, not a copy: assigning through
    // Marks().Occupied() changes the state that the next scan reads.
    IntakeState<EquipStateRecord> Marks(int equip = Reader) { return IntakeState(State(equip)); }
    bool DriveCommandedOn(int equip = Reader) { return MachineRunState(State(equip)).StartCommanded() == 1; }
    ElementDisplayRecord& Picture(int equip) { return *ctx.mimic.Element(equip); }

    QStringList Archive() const { return records.RouteArchive(); }

    // Modes in the order the windows were asked for. Tests compare the whole list, so an extra
    // window fails them too.
    std::vector<qint16> windows;
};

// The complete frame that acknowledges a code from node 1. It is expected for unknown cards, for
// cards that open a window and for requests the link dropped as well.
const std::vector<int> Ack { 1, 1, 0, 4, 35, 1 };

TEST(ProcessPlatform, ATruckCardIsRequestedOnceAndEveryCodeAcknowledged)
{
    PlatformPlant p;
    p.ReadAndScan(Truck);
    ASSERT_EQ(p.tcpQueries, std::vector<QString> { Request });
    EXPECT_EQ(p.frames.back(), Ack);
    EXPECT_FALSE(p.images.PlatformBusy[0]);
    const TruckIntake& in = p.ctx.intake;
    EXPECT_EQ(in.IntakeEquip, Reader);
    EXPECT_EQ(in.IntakeCardCode, QStringLiteral("0103120110359"));
    EXPECT_EQ(in.IntakeCardPlatform, 1);
    EXPECT_EQ(in.IntakeCardSilo, 312);

    // The same card again, and a code no card starts with: acknowledged only.
    // The second used to test the truck card kept from before and request it again.
    for (const QString& code : { Truck, QStringLiteral("5031201103590") }) {
        SCOPED_TRACE(code.toStdString());
        // Counting from here shows that each code adds exactly one frame; comparing only the last
        // frame would also pass if nothing had been queued, because the previous one is identical.
        const size_t acks = p.frames.size();
        p.ReadAndScan(code);
        EXPECT_EQ(p.tcpQueries.size(), 1u);
        EXPECT_EQ(p.frames.size(), acks + 1);
        EXPECT_EQ(p.frames.back(), Ack);
    }
    EXPECT_TRUE(p.windows.empty());

    // Nothing read: nothing done.
    const size_t frames = p.frames.size();
    p.Scan();
    EXPECT_EQ(p.frames.size(), frames);
}

TEST(ProcessPlatform, CardsThatOpenTheQuestionWindowSendNothing)
{
    // An assigned silo of 0 means none, so it raises no silo question. In the second case
    // 4031601103720 becomes 0403160110372, a card for platform 4 read at platform 1.
    const struct
    {
        const char* name;
        qint16 occupied;
        qint16 assignedSilo;
        const char* code;
        qint16 mode;
    } cases[] = {
        { "another silo than the platform's", 0, 5, "1031201103590", IntakeWindow::SiloChange },
        { "a card for platform 4", 0, 0, "4031601103720", IntakeWindow::WrongPlatform },
        { "a truck still unloading", 1, 0, "1031201103590", IntakeWindow::PlatformBusy },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformPlant p;
        p.Marks().Occupied() = c.occupied;
        p.Marks().UnloadPoint() = c.assignedSilo;
        p.ReadAndScan(QString::fromLatin1(c.code));
        EXPECT_TRUE(p.tcpQueries.empty());
        EXPECT_EQ(p.windows, std::vector<qint16> { c.mode });
        EXPECT_EQ(p.frames.back(), Ack);
    }
    PlatformPlant p;
    p.Marks().UnloadPoint() = 5;
    p.ReadAndScan(Truck);
    // The old silo in the text comes from the platform's UnloadPoint mark, the new one from the
    // card.
    EXPECT_EQ(IntakeWindowText(p.ctx.intake, IntakeWindow::SiloChange),
        QStringLiteral("Площадка 1: смена силоса выгрузки!\r\nстарый силос - 5,новый силос - 312.\r\n"
                       "Подтвердите смену силоса выгрузки!!"));
    EXPECT_EQ(p.ctx.intake.IntakeEquip, Reader);  // the request waits for the operator's Yes
}

TEST(ProcessPlatform, CleaningCardStartsTheDriveOfItsOwnPlatform)
{
    PlatformPlant p;
    // The cleaning card must act on the reader being scanned, not on the element left in
    // IntakeEquip. Both latches are set so that clearing the wrong one shows.
    p.ctx.intake.IntakeEquip = OtherPlatform;  // an earlier request at the other platform
    p.Marks(OtherPlatform).DriveOffLatch() = 1;
    p.Marks().DriveOffLatch() = 1;
    p.ReadAndScan(Cleaning);
    EXPECT_TRUE(p.DriveCommandedOn());
    EXPECT_EQ(p.Marks().Occupied(), 1);
    EXPECT_EQ(p.Marks().DriveOffLatch(), 0);
    EXPECT_EQ(p.Marks(OtherPlatform).DriveOffLatch(), 1);
    // The comparison is exact, and the O in this literal is a Latin letter, unlike the one in the
    // confirmation lines; retyping the word in Cyrillic makes the test fail.
    EXPECT_EQ(p.Archive(), QStringList { QStringLiteral("ПЛOЩАДКА1(уборка)////") });
    EXPECT_TRUE(p.tcpQueries.empty());
}

TEST(ProcessPlatform, StaffCardWithoutATruckConfirmsNoTruckAndNoSilo)
{
    PlatformPlant p;
    p.ReadAndScan(Staff);
    EXPECT_EQ(p.tcpQueries,
        std::vector<QString> { QStringLiteral("подтверждение;авто 01 ;силос   ;9101271221208;0\r\n") });
    // The closing semicolon matters: it makes an empty seventh field, the text, without which the
    // answer counts as incomplete.
    p.Answer(QStringLiteral("подтверждение;авто 01 ;силос   ;9101271221208;0;да;"));
    EXPECT_EQ(p.Archive(), QStringList { QStringLiteral("ПЛОЩАДКА 01(ПОДТВЕРЖД.) ////") });
}

TEST(ProcessPlatform, TruckIsLetOnAndOffByTheServer)
{
    PlatformPlant p;
    ShowPlatformTip(p.ctx, Unloader);
    p.ReadAndScan(Truck);
    // The request went out in small letters and the answer comes back in capitals, so matching
    // must not depend on case. DA lets the truck on, and the last field is the text for the tips.
    p.Answer(QStringLiteral("ЗАПРОС;АВТО 01 0103120110359;СИЛОС 312;0;ДА;машина 5"));
    EXPECT_EQ(p.tables.Equip[Reader].TechNum, QStringLiteral("312").leftJustified(16));
    EXPECT_EQ(p.Picture(Reader).Caption, QStringLiteral("312"));
    // The reader's tip shows the server's text in capitals, while the unloader's tip below keeps
    // it as sent.
    EXPECT_EQ(p.Picture(Reader).ToolTip, QStringLiteral("МАШИНА 5"));
    EXPECT_TRUE(p.DriveCommandedOn());
    EXPECT_EQ(p.Marks().Occupied(), 1);
    EXPECT_EQ(p.Marks().UnloadPoint(), 312);
    EXPECT_EQ(p.ctx.intake.TruckOnPlatform[0], 1);
    ShowPlatformTip(p.ctx, Unloader);
    EXPECT_FALSE(p.Picture(Unloader).Hidden);
    EXPECT_EQ(p.Picture(Unloader).ToolTip, QStringLiteral("машина 5"));

    // Another truck card while this one unloads is ignored.
    p.ReadAndScan(QStringLiteral("1021301103590"));
    EXPECT_EQ(p.tcpQueries.size(), 1u);

    p.ReadAndScan(Staff);
    ASSERT_EQ(p.tcpQueries.size(), 2u);
    // With a truck on the platform the confirmation carries its card and silo, kept since the
    // entry; without one both fields are blank.
    EXPECT_EQ(p.tcpQueries[1], QStringLiteral("подтверждение;авто 01 0103120110359;силос 312;9101271221208;0\r\n"));
    p.Answer(QStringLiteral("подтверждение;авто 01 0103120110359;силос 312;9101271221208;0;да;выехала"));
    EXPECT_EQ(p.Marks().Occupied(), 0);
    EXPECT_EQ(p.ctx.intake.TruckOnPlatform[0], 0);
    ShowPlatformTip(p.ctx, Unloader);
    EXPECT_TRUE(p.Picture(Unloader).Hidden);
    EXPECT_EQ(p.Archive(),
        (QStringList { QStringLiteral("ПЛOЩАДКА1(заезд)МАШИНА 5//312//"),
            QStringLiteral("ПЛОЩАДКА 01(выезд) ВЫЕХАЛА//312//") }));
}

TEST(ProcessPlatform, RefusedTruckIsForgotten)
{
    PlatformPlant p;
    p.ReadAndScan(Truck);
    p.Answer(QStringLiteral("ЗАПРОС;АВТО 01 0103120110359;СИЛОС 312;0;нет;машина 5"));
    EXPECT_EQ(p.windows, std::vector<qint16> { IntakeWindow::Refused });
    // The window has to name silo 312 although the card's silo ends up as 0 below. Only the first
    // line of the text is compared.
    EXPECT_EQ(IntakeWindowText(p.ctx.intake, IntakeWindow::Refused).section(QStringLiteral("\r\n"), 0, 0),
        QStringLiteral("Перемещение в силос  312  запрещено!"));
    EXPECT_EQ(p.ctx.intake.IntakeEquip, 0);
    EXPECT_EQ(p.ctx.intake.IntakeCardSilo, 0);
    EXPECT_EQ(p.ctx.intake.PlatformTipState[0], -1);
    EXPECT_EQ(p.Marks().Occupied(), 0);
    EXPECT_FALSE(p.DriveCommandedOn());
}

TEST(ProcessPlatform, AnswersToAnotherRequestChangeNothing)
{
    const struct
    {
        const char* name;
        bool truckRequested;
        const char* line;
    } cases[] = {
        { "platform 2 while platform 1 waits", true, "ЗАПРОС;АВТО 02 0103120110359;СИЛОС 312;0;ДА;машина 5" },
        { "another card", true, "ЗАПРОС;АВТО 01 0203120110352;СИЛОС 312;0;ДА;машина 5" },
        { "a confirmation answer to a request", true, "подтверждение;авто 01 0103120110359;с;9;0;да;x" },
        { "refusal with nothing asked", false, "ЗАПРОС;АВТО 01 0103120110359;СИЛОС 312;0;нет;машина 5" },
        { "confirmation with nothing asked", false, "подтверждение;авто 01 ;силос   ;9101271221208;0;да;" },
        { "staff refusal with nothing asked", false, "подтверждение;авто 01 ;силос   ;9101271221208;0;нет;" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformPlant p;
        if (c.truckRequested)
            p.ReadAndScan(Truck);
        // A copy taken after the request went out, so the comparisons below show that the answer
        // altered neither the pending request nor the last server text.
        const TruckIntake before = p.ctx.intake;
        p.Answer(QString::fromUtf8(c.line));
        EXPECT_TRUE(p.windows.empty());
        EXPECT_TRUE(p.Archive().isEmpty());
        EXPECT_EQ(p.Marks().Occupied(), 0);
        EXPECT_EQ(p.ctx.intake.IntakeEquip, before.IntakeEquip);
        EXPECT_EQ(p.ctx.intake.LastServerText, before.LastServerText);
        EXPECT_EQ(p.ctx.intake.SentKind, before.SentKind);
    }

    // A confirmation answer needs its text field; six fields leave the
    // confirmation waiting for a complete answer.
    PlatformPlant p;
    p.ReadAndScan(Staff);
    // Six fields: with no semicolon after the yes there is no text field.
    p.Answer(QStringLiteral("подтверждение;авто 01 ;силос   ;9101271221208;0;да"));
    EXPECT_TRUE(p.Archive().isEmpty());
    EXPECT_EQ(p.ctx.intake.SentKind, 2);
}

TEST(ProcessPlatform, RequestTheLinkDroppedLeavesTheCardToBeReadAgain)
{
    PlatformPlant p;
    p.tcpLinkUp = false;
    p.ReadAndScan(Truck);
    // The request must not stay pending here. A card whose request is pending is only acknowledged
    // when read again, so the truck could never be announced once the link is back.
    EXPECT_EQ(p.ctx.intake.IntakeEquip, 0);
    EXPECT_EQ(p.ctx.intake.SentKind, 0);
    EXPECT_EQ(p.frames.back(), Ack);
    p.tcpLinkUp = true;
    p.ReadAndScan(Truck);
    EXPECT_EQ(p.tcpQueries, std::vector<QString> { Request });
    EXPECT_EQ(p.ctx.intake.IntakeEquip, Reader);
}

TEST(ProcessPlatform, PlatformSensorEndsTheMoveAndStopsTheDriveOnce)
{
    PlatformPlant p;
    // IntakeEquip points at the other platform, whose number 77 must survive: the sensor clears
    // the silo of its own reader only.
    p.ctx.intake.IntakeEquip = OtherPlatform;
    p.tables.Equip[OtherPlatform].TechNum = QStringLiteral("77").leftJustified(16);
    p.Marks().MoveConfirmed() = 1;
    p.Marks().UnloadPoint() = 312;
    p.tables.EquipState[Reader].Aux[2] = 0;
    MachineRunState(p.State(Reader)).StartCommanded() = 1;
    p.SetInput(SensorCard, Reader, true);
    p.SetInput(6, 2, true);  // the release input, the machine's row 1
    p.Scan();
    EXPECT_EQ(p.Marks().MoveConfirmed(), 0);
    EXPECT_EQ(p.Marks().UnloadPoint(), 0);
    EXPECT_EQ(p.Picture(Reader).Caption, QStringLiteral("     "));
    EXPECT_EQ(p.tables.Equip[Reader].TechNum, QStringLiteral("    ").leftJustified(16));
    EXPECT_EQ(p.tables.Equip[OtherPlatform].TechNum, QStringLiteral("77").leftJustified(16));
    // The latch records that this arrival has already switched the drive off.
    EXPECT_EQ(p.Marks().DriveOffLatch(), 1);
    EXPECT_FALSE(p.DriveCommandedOn());

    // The drive is started again with the sensor still active. The latch holds back a second stop,
    // so the platform can move off its sensor; the latch drops once the sensor goes inactive.
    MachineRunState(p.State(Reader)).StartCommanded() = 1;
    p.Scan();
    EXPECT_TRUE(p.DriveCommandedOn()) << "switched off once per arrival";
    p.SetInput(SensorCard, Reader, false);
    p.Scan();
    EXPECT_EQ(p.Marks().DriveOffLatch(), 0);
    // An inverted sensor is active at 0.
    p.tables.Equip[Reader].Chan[3].Flags = 0x4000;
    // The input is still 0, which now counts as an arrival: the latch was released by the scan
    // before, so the drive, commanded on since the restart above, is stopped again.
    p.Scan();
    EXPECT_EQ(p.Marks().DriveOffLatch(), 1);
    EXPECT_FALSE(p.DriveCommandedOn());
}

TEST(ProcessPlatform, ReadersOutsideTheNodesAndRepairsAreLeftAlone)
{
    for (qint16 node : { 0, 33 }) {
        PlatformPlant p;
        p.tables.Equip[Reader].Chan[2].Controller = node;
        p.tables.Equip[Unloader].Chan[2].Controller = node;
        // The code is put in at node 1 on purpose: Read indexes by node - 1, and node 0 would give
        // -1.
        p.Read(Truck);
        p.Scan();
        EXPECT_TRUE(p.frames.empty());
        p.cycle.FirstCycle = true;
        ShowPlatformTip(p.ctx, Unloader);
        EXPECT_TRUE(p.Picture(Unloader).Hidden);
    }
    PlatformPlant p;
    p.State(Reader).InRepair = 1;
    p.ReadAndScan(Truck);
    EXPECT_TRUE(p.frames.empty());
    // The code stays waiting during repair; it is neither acknowledged nor dropped.
    EXPECT_TRUE(p.images.PlatformBusy[0]);
}

TEST(ProcessPlatform, DemonstrationSamplesAreOnlyAcknowledged)
{
    PlatformPlant p;
    // The constructor switched work mode on, so it has to be taken back before the sample codes
    // are set up and scanned.
    p.settings.WorkMode = false;
    InitDebugBarcodes(false, p.images);
    p.AddPlatform(8, "Площадка 3", 3, 3);
    p.AddPlatform(9, "Площадка 4", 4, 4);
    for (int equip : { Reader, OtherPlatform, 8, 9 })
        p.Scan(equip);
    // One frame for each of the four readers: every one had a sample code waiting, and none led to
    // a request, a window or an archive line.
    EXPECT_EQ(p.frames.size(), 4u);
    EXPECT_TRUE(p.tcpQueries.empty());
    EXPECT_TRUE(p.windows.empty());
    EXPECT_TRUE(p.Archive().isEmpty());
}

}  // namespace
}  // namespace granary::test
