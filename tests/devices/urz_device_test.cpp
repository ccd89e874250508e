// The grain-stream regulator against a loopback plant-data server that plays
// the regulator: the request cycle (packet numbers, tries, link supervision),
// the frames of each request, the decoding of the answers, the alarms and
// the command state the control window shows.
#include "device_bench.h"
#include "regulator_model.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/failure_messages.h"
#include "devices/device_frames.h"
#include "devices/device_settings.h"
#include "devices/urz_device.h"
#include "model/main_window_display.h"
#include "model/tables.h"
#include "support/log_capture.h"
#include "util/cp1251.h"
#include "util/vb_color.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// The expected texts below repeat this number: the frame name frameURZ43, the log file "43 (УРЗ
// 1).log" and the port commands such as "STOP 43".
constexpr int Index = 43;
// Red sits in the lowest byte: 0xE6 is 230, 0xC0 is 192 and 0x72 is 114.
constexpr qint32 FailColor = 0x72C0E6;  // RGB (230, 192, 114)

// A host on its own plant with the regulator of item 43, the loopback
// server and the regulator model behind it.
// The regulator's item: name, unit, and channel row 0 (address, channel).
struct Item
{
    QString name = QStringLiteral("УРЗ 1");
    // The part before the slash is the weight unit: an amount of 350 reads "350 т", a stream of
    // 1200 reads "1200 т/ч".
    QString tech = QStringLiteral("т/ч");
    int address = 5;
    // Travels in the request payloads, so it is the 2 in expected texts such as "3 [0, 2]" and "1
    // [2]".
    int channel = 2;
};

// Serves both as a fixture base and as a local object; tests that loop over settings build one per
// case, so that counters, alarms and averages start afresh.
class RegulatorBench : public DeviceBench
{
public:
    RegulatorBench()
    {
        // The lambda reads the model when a frame is answered, so a field changed between two
        // passes shows in the next answer. It holds `this`, so the bench has to stay where it was
        // built.
        reply = [this](const RequestFrame& f) { return model.Reply(f); };
    }

    // The regulator with the [Common] keys and the sections `ini`.
    URZDevice& Make(const QString& ini = {}, const Item& item = {})
    {
        EquipRecord& eq = plant.AddItem(Index, 130, 130);
        eq.Name = item.name;
        eq.TechNum = item.tech;
        // A qint16 holds the out-of-range test values 300 and 256 unchanged, so it is the device
        // that has to turn them down.
        eq.Chan[0].Controller = static_cast<qint16>(item.address);
        eq.Chan[0].Channel = static_cast<qint16>(item.channel);
        LoadSettings(ini);
        // The cast is unchecked: it relies on type 130, the same number the item was added with,
        // producing a URZDevice.
        return *static_cast<URZDevice*>(CreateDevice(130, host, ctx, Index, 2250, 8700));
    }
    // The item, its settings and the device exist before the link comes up, so the first pass
    // already has something to poll.
    URZDevice& MakeConnected(const QString& ini = {}, const Item& item = {})
    {
        URZDevice& d = Make(ini, item);
        Connect();
        return d;
    }

    URZDevice& Device() { return *static_cast<URZDevice*>(plant.devices.Find(Index)); }

    // Tests steer the device through these fields. The defaults describe an automatic regulator
    // (state 2) with zero streams and a zero amount.
    RegulatorModel model;
};

class Regulator : public ::testing::Test, public RegulatorBench
{
};

TEST_F(Regulator, EachPassAsksStateSetAndCurrentStreamAndActionsSendTheirFrames)
{
    URZDevice& d = MakeConnected();
    const std::vector<RequestFrame> pass = Pass();
    // A first byte of 0 asks for a value and 1 writes it; the channel follows. Command 1 has no
    // written form, so its payload is the channel alone.
    EXPECT_EQ(Texts(pass), (std::vector<QByteArray> { "3 [0, 2]", "11 [0, 2]", "1 [2]" }));
    for (const RequestFrame& f : pass) {
        EXPECT_EQ(f.address, 5);
        EXPECT_EQ(f.timeout, 70);
    }
    // The host counter starts at 0 and is raised for each frame, so three requests carry 1, 2 and
    // 3.
    EXPECT_EQ(pass[0].packet, 1);
    EXPECT_EQ(pass[2].packet, 3);

    d.SetGivenGrainStream(1200);
    // The value goes low byte first: 1200 is 4 * 256 + 176. The write is followed by a read of the
    // same command, which brings back what the device now holds.
    EXPECT_EQ(Texts(Serve()), (std::vector<QByteArray> { "11 [1, 2, 176, 4]", "11 [0, 2]" }));
    EXPECT_EQ(model.setStream, 1200);
    EXPECT_EQ(d.GivenGrainStream(), 1200);
    EXPECT_EQ(d.Display().lab1.Caption, QStringLiteral("1200 т/ч"));

    // These are the nearest values outside the two-byte field. Cut to 16 bits, 65536 would go out
    // as 0 and -1 as 65535, so neither may be sent.
    for (qint32 outside : { 65536, -1 }) {
        d.SetGivenGrainStream(outside);
        EXPECT_TRUE(Serve().empty()) << outside;
    }
    EXPECT_EQ(d.GivenGrainStream(), 1200);

    // The command state is not asked while the window is closed.
    d.OpenStream();
    const std::vector<RequestFrame> open = Serve();
    ASSERT_EQ(Texts(open).size(), 2u);
    // The payload is the channel, the command code and a running number. The number is 1 here and
    // 2 for the close below, which tells two commands in a row apart.
    EXPECT_EQ(open[0].Text(), QByteArray("31 [2, 2, 1]"));
    EXPECT_EQ(open[1].Text(), QByteArray("3 [0, 2]"));
    EXPECT_TRUE(d.CommandAccepted());
    EXPECT_EQ(d.AcceptedCommand(), 2);
    d.CloseStream();
    EXPECT_EQ(Serve().front().Text(), QByteArray("31 [2, 1, 2]"));
}

TEST_F(Regulator, TheCommandPortStartsStopsAndAsksTheRegulator)
{
    MakeConnected(CommandPortServer());
    // The pass carries this mode to the device, and the port then answers from what the device has
    // stored.
    model.state = 3;
    Pass();
    ASSERT_TRUE(plant.commands.DevicePort.IsServer());
    // The answer is the item number and the mode run together: 43 and 3.
    EXPECT_EQ(PortCommand("GETCURRENTMODE 43"), QStringLiteral("433"));
    // "Ok." comes back before the frame is served, so it confirms that the order was taken and not
    // that the regulator has carried it out.
    EXPECT_EQ(PortCommand("STOP 43"), QStringLiteral("Ok."));
    EXPECT_EQ(Serve().front().Text(), QByteArray("31 [2, 1, 1]"));
    EXPECT_EQ(PortCommand("START 43"), QStringLiteral("Ok."));
    EXPECT_EQ(Serve().front().Text(), QByteArray("31 [2, 2, 2]"));
}

TEST_F(Regulator, PacketNumbersRunTo65535AndStartAgainAt1)
{
    MakeConnected();
    // One below the top, so the three ticks cover the last number, the wrap and the step after it.
    // Zero is skipped because a request with PacketNo 0 has nothing outstanding.
    host.DevicePacketCounter = 65534;
    silent = true;
    DevicesRequestLoopTick(host);
    DevicesRequestLoopTick(host);
    DevicesRequestLoopTick(host);
    // Three headers of 14 bytes, plus payloads of 2, 2 and 1 bytes for the state, set stream and
    // current stream requests.
    ASSERT_TRUE(peer.WaitForReceived(3 * 14 + 5));
    // TakeFrames removes the frames it finds, so it needs a variable of its own to work on.
    QByteArray bytes = peer.Received();
    std::vector<quint16> packets;
    for (const RequestFrame& f : TakeFrames(bytes))
        packets.push_back(f.packet);
    EXPECT_EQ(packets, (std::vector<quint16> { 65535, 1, 2 }));
    // The assignment yields the counter itself, so this sets it to the last number and asks for
    // the next in one step.
    EXPECT_EQ(NextPacketNumber(host.DevicePacketCounter = 65535), 1);
}

TEST_F(Regulator, TheGrainAmountIsPolledEveryPassOnlyWithItsLogFlag)
{
    // The section is named after the item, so the flag belongs to this one device; it still
    // switches on the host's DeviceLogOn, checked below.
    URZDevice& d = MakeConnected(QStringLiteral("[УРЗ 1]\r\nIsWriteLogFlag=True\r\n"));
    EXPECT_TRUE(d.IsWriteLogFlag);
    EXPECT_TRUE(host.Settings.DeviceLogOn);
    model.amount = 350;
    // The second pass shows that the amount is asked again although its first answer is still
    // fresh.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(Texts(Pass()).front(), QByteArray("4 [0, 2]")) << pass;
    EXPECT_EQ(d.GrainAmountText(), QStringLiteral("350 т"));
    EXPECT_TRUE(d.GrainAmountFresh());
}

TEST_F(Regulator, WithoutItsLogFlagTheGrainAmountIsAskedWhileTheWindowShowsIt)
{
    URZDevice& d = MakeConnected();
    model.amount = 77;
    d.SetTaskShow();
    ASSERT_TRUE(d.Display().TaskOpen);
    const std::vector<QByteArray> opened = Texts(Serve());
    // Opening the window asks at once for what it shows, the command state (33) included. The
    // current stream is not among these requests and waits for the ordinary pass.
    EXPECT_EQ(opened, (std::vector<QByteArray> { "11 [0, 2]", "4 [0, 2]", "3 [0, 2]", "33 [2]" }));
    EXPECT_EQ(d.Display().GrainAmountLabel.Caption, QStringLiteral("77"));
    EXPECT_EQ(d.Display().CurrentModeLabel.Caption, QStringLiteral("Автоматический режим"));
    // Mode 2 offers manual mode and closing; its own code 2 is left out.
    EXPECT_EQ(d.Display().Commands, (std::vector<quint8> { 3, 1 }));
    EXPECT_EQ(Texts(Pass()).front(), QByteArray("4 [0, 2]"));
    d.SetTask_Unload();
    // With the window closed and no log flag nothing needs the amount, so its read drops out of
    // the pass.
    for (const QByteArray& text : Texts(Pass()))
        EXPECT_NE(text, QByteArray("4 [0, 2]"));
}

TEST(RegulatorAddress, AnItemWithoutAUsableAddressIsNeverPolled)
{
    struct Case
    {
        int address;
        int channel;
        bool logged;
    };
    // A zero address or channel disables the item quietly. Values that do not fit one byte, 300
    // and 256, disable it too but cost one log line.
    for (const Case c : { Case { 0, 2, false }, Case { 5, 0, false }, Case { 300, 2, true }, Case { 5, 256, true } }) {
        RegulatorBench b;
        // Capturing starts before Make, so that a line written while the device is created or
        // loaded is counted.
        LogCapture log("granary.devices");
        Item item;
        item.address = c.address;
        item.channel = c.channel;
        URZDevice& d = b.Make({}, item);
        b.Load(true);
        qint32 packet = 0;
        EXPECT_FALSE(d.SendRequest(true, packet)) << c.address << "." << c.channel;
        EXPECT_EQ(packet, 0);
        EXPECT_FALSE(d.ProcessAnswer(1, 0, QByteArray(2, '\0')));
        EXPECT_EQ(log.Lines().size(), c.logged ? 1 : 0) << c.address << "." << c.channel;
        // Its element and its requests are made all the same.
        EXPECT_EQ(d.Requests().size(), 11u);
        EXPECT_EQ(d.Display().FrameName, QStringLiteral("frameURZ43"));
    }
}

TEST_F(Regulator, ASilentDeviceIsAskedTwiceFailsOnceAndIsAskedAgain)
{
    URZDevice& d = MakeConnected();
    model.current = 40;
    // One good answer first, so that the later loss has a fresh value to turn stale.
    Pass();
    ASSERT_TRUE(d.IsFreshGrainStream());
    silent = true;
    std::vector<quint16> currentPackets;
    for (int pass = 0; pass < 4; ++pass) {
        // Stays 0 when the pass sends no current stream request, which is how the third pass is
        // recognised.
        quint16 packet = 0;
        for (const RequestFrame& f : Pass())
            if (f.command == 1)
                packet = f.packet;
        currentPackets.push_back(packet);
        // Passes 0 and 1 use up the two tries; the third finds the last one unanswered, marks the
        // value stale and sends nothing for it. Pass 3 starts over.
        if (pass == 2) {
            EXPECT_FALSE(d.IsFreshGrainStream());
            EXPECT_EQ(d.Display().lab2.BackColor, FailColor);
        }
    }
    EXPECT_NE(currentPackets[0], 0);
    EXPECT_NE(currentPackets[1], 0);
    EXPECT_NE(currentPackets[1], currentPackets[0]);  // a new number for the resend
    EXPECT_EQ(currentPackets[2], 0);  // failed instead of sent
    EXPECT_NE(currentPackets[3], 0);
    // Sends without an answer between them turn the exchange indicator red.
    EXPECT_EQ(host.lblExchange.BackColor, VbRed);

    // The late answer to an old number is ignored; the current one is taken.
    EXPECT_FALSE(d.ProcessAnswer(currentPackets[1], 0, Le32(90)));
    // Both the failure and the late answer leave the last good value in place; only its freshness
    // is lost.
    EXPECT_EQ(d.GrainStream(), 40);
    // An answer with a server error is not used either.
    EXPECT_FALSE(d.ProcessAnswer(currentPackets[3], 1, Le32(90)));
    // The same packet number was just refused with error 1 and is accepted now, so an error answer
    // must leave the request waiting.
    EXPECT_TRUE(d.ProcessAnswer(currentPackets[3], 0, Le32(90)));
    EXPECT_EQ(d.GrainStream(), 90);
    EXPECT_EQ(host.lblExchange.BackColor, VbRgb(0, 255, 0));
    EXPECT_FALSE(host.ExchangeUnanswered);
}

TEST_F(Regulator, AnExplicitRequestStillUnansweredIsSkippedOnce)
{
    URZDevice& d = MakeConnected();
    Pass();
    // Set before the write, so that the write itself stays unanswered; with an answer there would
    // be nothing to repeat.
    silent = true;
    d.SetGivenGrainStream(1200);
    EXPECT_EQ(Texts(Serve()).front(), QByteArray("11 [1, 2, 176, 4]"));
    // Runs one whole pass and counts the write frames in it, so each call below also moves the
    // cycle on by one pass.
    auto writes = [this] {
        int n = 0;
        for (const RequestFrame& f : Pass())
            n += f.Text() == "11 [1, 2, 176, 4]" ? 1 : 0;
        return n;
    };
    EXPECT_EQ(writes(), 0);  // skipped: waiting without limit
    EXPECT_EQ(writes(), 1);  // then sent again
}

TEST(RegulatorLink, TheLinkLossIsReportedOnceOnlyWithItsTimeSet)
{
    struct Case
    {
        const char* maxNoConnect;
        bool alarm;
    };
    // -1 switches the report off, although the link is lost just the same in both cases.
    for (const Case c : { Case { "-1", false }, Case { "10", true } }) {
        RegulatorBench b;
        URZDevice& d = b.MakeConnected(QStringLiteral("MaxNoConnectTime=%1\r\n").arg(QLatin1String(c.maxNoConnect)));
        b.Pass();
        b.silent = true;
        // Eight passes of 5000 ms add up to 40 s, far past the limit of 10, so a report repeated
        // on each later pass would show in the counts.
        for (int pass = 0; pass < 8; ++pass) {
            b.Pass();
            b.plant.clock.Advance(5000);
        }
        const QString text = QStringLiteral("УРЗ 'УРЗ 1': Нет связи.");
        EXPECT_EQ(b.LogCount(text), c.alarm ? 1 : 0) << c.maxNoConnect;
        EXPECT_EQ(b.plant.journal.RecentAlarms.filter(text).size(), c.alarm ? 1 : 0);
        EXPECT_EQ(b.plant.mainWindow.FailureMsg.startsWith(text), c.alarm);
        EXPECT_EQ(b.plant.bellSignals.Bell1Ms, c.alarm ? 15000 : 0);
        EXPECT_EQ(d.Display().FrameBackColor == VbRed, c.alarm);
        EXPECT_EQ(d.AlarmActive(), c.alarm);
        if (c.alarm) {
            // The first state answer after the loss reports the change from
            // the code the link had kept, once.
            EXPECT_EQ(d.LastError(), URZDevice::NoLinkError);
            // The first pass brings error code 0, which differs from the kept NoLinkError and is
            // logged; the second brings the same code and must add nothing.
            b.silent = false;
            b.Pass();
            b.Pass();
            EXPECT_EQ(b.LogCount(QStringLiteral("УРЗ 'УРЗ 1': Ошибки нет.")), 1);
            EXPECT_FALSE(d.AlarmActive());
            EXPECT_EQ(d.Display().FrameBackColor, VbGreen);
        }
    }
}

TEST_F(Regulator, InRepairRequestsAreClearedAndAnswersIgnored)
{
    URZDevice& d = MakeConnected();
    model.state = 2;
    Pass();
    EXPECT_TRUE(d.IsActiveMode());
    // Leaves requests outstanding with packet numbers and tries, so that the clearing below has
    // something to clear.
    silent = true;
    Pass();
    // A negative mark means repair. It is set directly here, so the values have to be cleared by a
    // separate call, which SetRepair does not need.
    plant.tables.Equip[Index].RepairMark = -1;
    d.ClearWorkingValues();
    EXPECT_FALSE(d.IsActiveMode());
    EXPECT_TRUE(Pass().empty());
    for (const DeviceRequest& r : d.Requests()) {
        EXPECT_EQ(r.PacketNo, 0);
        EXPECT_EQ(r.Tries, 0);
    }
    EXPECT_EQ(d.Display().lab1.BackColor, VbBlue);
    EXPECT_EQ(d.Display().lab2.Caption, QStringLiteral("0"));
    // Even the last number handed out is refused, because clearing has set the awaited packet
    // numbers to 0.
    EXPECT_FALSE(d.ProcessAnswer(host.DevicePacketCounter, 0, Le32(5)));
}

TEST(RegulatorAnswers, TheCurrentStreamKeepsItsMinimumAndItsMovingAverage)
{
    // Each value in `sent` is answered in a pass of its own, and `shown` holds what the device
    // reports after that pass.
    struct Case
    {
        const char* ini;
        std::vector<qint32> sent;
        std::vector<qint32> shown;
    };
    // The mean covers the values received so far until the window is full. With a count of 3, 10
    // gives 10, then 10 and 20 give 15, then all three give 20; 40 pushes out the 10 and gives 30.
    // The minimum lifts -5 to 0 or -2, unless AdvancedUserFlag lets it through.
    const Case cases[] = {
        { "MinGrainStream=0\r\n", { -5 }, { 0 } },
        { "MinGrainStream=-2\r\n", { -5 }, { -2 } },
        { "MinGrainStream=0\r\nAdvancedUserFlag=True\r\n", { -5 }, { -5 } },
        { "IntegrateURZGrainStreamFlag=True\r\nURZGrainStreamIntegrationValuesCount=3\r\n", { 10, 20, 30, 40 },
            { 10, 15, 20, 30 } },
        // Means of 2.5 and 3.5 round to the even integer.
        { "IntegrateURZGrainStreamFlag=True\r\nURZGrainStreamIntegrationValuesCount=2\r\n", { 2, 3, 4 }, { 2, 2, 4 } },
        // A count of 0 averages nothing.
        { "IntegrateURZGrainStreamFlag=True\r\nURZGrainStreamIntegrationValuesCount=0\r\n", { 10, 20 }, { 10, 20 } },
    };
    for (const Case& c : cases) {
        RegulatorBench b;
        URZDevice& d = b.MakeConnected(QString::fromLatin1(c.ini));
        std::vector<qint32> shown;
        for (qint32 v : c.sent) {
            b.model.current = v;
            b.Pass();
            shown.push_back(d.GrainStream());
        }
        EXPECT_EQ(shown, c.shown) << c.ini;
        // The label shows the limited or averaged value, not the raw one from the answer.
        EXPECT_EQ(d.Display().lab2.Caption, QString::number(shown.back()) + QStringLiteral(" т/ч"));
    }
}

TEST_F(Regulator, ErrorCodesRaiseOneAlarmPerChangeAndCode2ClosesWithItsFlag)
{
    URZDevice& d = MakeConnected(QStringLiteral("EnableStopURZByError2Flag=True\r\n"));
    // Code 3 is what the device keeps for its own link loss, so the same number from the regulator
    // must not look like one.
    model.error = 3;  // the link-loss code reads as no error
    Pass();
    EXPECT_EQ(d.LastError(), 0);
    EXPECT_TRUE(DailyLog().isEmpty());

    model.error = 2;
    // The close command goes out within the pass that brings the error, so it has to be looked for
    // in these frames.
    const bool closed = Has(Pass(), "31 [2, 1, 1]");
    const QString code2 = QStringLiteral("УРЗ 'УРЗ 1': Невозможно стабилизировать расход зерна.");
    EXPECT_EQ(LogCount(code2), 1);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(code2));
    EXPECT_EQ(plant.bellSignals.Bell1Ms, 15000);
    EXPECT_TRUE(d.AlarmActive());
    EXPECT_TRUE(closed);
    EXPECT_EQ(d.Display().FrameBackColor, VbRed);

    Pass();  // the same code again: nothing new
    EXPECT_EQ(LogCount(code2), 1);
    EXPECT_EQ(plant.journal.RecentAlarms.filter(code2).size(), 1);

    model.error = 1;  // no stop: EnableStopByErrorFlag is off
    const std::vector<QByteArray> frames = Texts(Pass());
    EXPECT_EQ(LogCount(QStringLiteral("УРЗ 'УРЗ 1': Нет связи с платой АЦП.")), 1);
    // One alarm for code 2 and one for code 1: a change between two errors counts as new, with no
    // error-free answer in between.
    EXPECT_EQ(plant.journal.RecentAlarms.size(), 2);
    for (const QByteArray& f : frames)
        EXPECT_FALSE(f.startsWith("31 "));
    model.error = 7;
    Pass();
    EXPECT_EQ(LogCount(QStringLiteral("УРЗ 'УРЗ 1': Неизвестная ошибка #7.")), 1);
    // An unknown code is logged with its number but is not an alarm, so it also ends the one
    // raised by code 1.
    EXPECT_FALSE(d.AlarmActive());
}

TEST_F(Regulator, AResetLeavingAnActiveModeIsReportedAndAcknowledgedWithTheNextAnswer)
{
    URZDevice& d = MakeConnected();
    model.state = 2;
    // The active mode has to be known first; the reset is reported because the next answer leaves
    // it.
    Pass();
    model.state = 1;
    model.resetBit = true;
    Pass();
    EXPECT_EQ(LogCount(QStringLiteral("УРЗ 'УРЗ 1': Выполнен сброс.")), 1);
    EXPECT_EQ(model.acknowledgements, 0);
    EXPECT_EQ(d.CurrentMode(), 1);
    // The first byte 1 turns the state request into the acknowledgement. It comes one pass after
    // the report, which is why the count above is still 0.
    EXPECT_TRUE(Has(Pass(), "3 [1, 2]"));
    EXPECT_EQ(model.acknowledgements, 1);
    EXPECT_EQ(LogCount(QStringLiteral("Выполнен сброс.")), 1);
}

TEST_F(Regulator, TheCommandStateShowsItsTextAndColourAndUnlocksTheCommands)
{
    URZDevice& d = MakeConnected(QStringLiteral("AdvancedUserFlag=False\r\n"));
    // The command state is requested only with the window open, so without this the table below
    // would have nothing to show.
    d.SetTaskShow();
    Serve();
    // Each row gives the execution state, the command code, its number, the text and the colour.
    // Neighbouring rows differ in at least one of the three numbers, since a repeated triple
    // leaves the label as it was.
    ExpectCommandStates(d, model,
        {
            { 0, 2, 7, "Выполняется переход в автоматический режим..", VbBlue },
            { 1, 2, 7, "Выполнен переход в автоматический режим.", VbBlack },
            { 1, 1, 8, "Выполнено закрытие.", VbBlack },
            { 1, 5, 10, "Выполнено приЗАКРытие заслонки (в ручном режиме).", VbBlack },
            { 1, 9, 11, "Выполнена неизвестная команда.", VbBlack },
            { 1, 0, 9, "", VbBlack },
            { 5, 2, 7, "Неопределенное состояние.", VbMagenta },
        });
}

TEST_F(Regulator, TheSameCommandStateChangesNothingYetUnlocksUnlessClosing)
{
    URZDevice& d = MakeConnected();
    model.execState = 1;
    model.lastCode = 2;
    model.lastNumber = 7;
    d.SetTaskShow();
    Serve();
    EXPECT_EQ(d.Display().CommandStateLabel.Caption, QStringLiteral("Выполнен переход в автоматический режим."));
    EXPECT_EQ(d.Display().LockedSlots.count(URZDevice::CommandSlot), 0u);

    // The same triple again leaves the label alone but unlocks the
    // commands, except while the device closes.
    for (quint8 mode : { quint8(2), quint8(4) }) {
        model.state = mode;
        // The mode is delivered before the lock is set, so that the second pass brings nothing new
        // and only the repeated triple can lift the lock.
        Pass();
        d.LockSlotControls(URZDevice::CommandSlot);
        Pass();
        EXPECT_EQ(d.Display().CommandStateLabel.Caption, QStringLiteral("Выполнен переход в автоматический режим."));
        EXPECT_EQ(d.Display().LockedSlots.count(URZDevice::CommandSlot), mode == 4 ? 1u : 0u) << int(mode);
    }
}

TEST_F(Regulator, ARefusedCommandFailsAtOnceAndIsNotSentAgain)
{
    URZDevice& d = MakeConnected();
    d.SetTaskShow();
    Serve();
    model.accept = 0;
    d.ExecuteCommand(2);
    const std::vector<QByteArray> sent = Texts(Serve());
    EXPECT_EQ(sent.front(), QByteArray("31 [2, 2, 1]"));
    EXPECT_FALSE(d.CommandAccepted());
    EXPECT_EQ(d.Display().cboCommandBackColor, FailColor);
    // Once cleared, the request is no longer due, so the refusal ends it instead of starting the
    // usual resend.
    EXPECT_EQ(d.Requests()[URZDevice::CommandSlot].Once, false);
    for (int pass = 0; pass < 3; ++pass)
        for (const QByteArray& f : Texts(Pass()))
            EXPECT_FALSE(f.startsWith("31 ")) << pass;
}

TEST_F(Regulator, ARouteColourShowsOnlyOutsideTheActiveModes)
{
    URZDevice& d = MakeConnected();
    model.state = 2;
    Pass();
    d.Recolor(6);
    // In automatic mode the frame stays green, but the route state 6 is stored and shows as yellow
    // as soon as mode 5 arrives, without another Recolor.
    EXPECT_EQ(d.Display().FrameBackColor, VbGreen);
    EXPECT_EQ(plant.tables.EquipState[Index].ShownState, 6);
    model.state = 5;
    Pass();
    EXPECT_EQ(d.Display().FrameBackColor, VbYellow);
    d.Recolor(3);
    EXPECT_EQ(d.Display().FrameBackColor, VbButtonFace);
    // Route state 3 gives the plain background and is stored as 1, not as 3.
    EXPECT_EQ(plant.tables.EquipState[Index].ShownState, 1);
}

TEST_F(Regulator, InDemonstrationNothingIsSentAndTheLabelsKeepZero)
{
    URZDevice& d = Make();
    Load(false);
    for (int pass = 0; pass < 3; ++pass)
        DevicesRequestLoopTick(host);
    // No request can reach the peer over a socket the passes never connected.
    EXPECT_EQ(host.DevicesSocket()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(peer.Received().isEmpty());
    // Not even a packet number is used up, so the passes stop before a request is built.
    EXPECT_EQ(host.DevicePacketCounter, 0);
    EXPECT_EQ(d.Display().lab1.Caption, QStringLiteral("0"));
    EXPECT_EQ(d.Display().lab2.Caption, QStringLiteral("0"));
    d.SetTaskShow();
    // The window does not open in demonstration, where no answers from a regulator would fill it.
    EXPECT_FALSE(d.Display().TaskOpen);
}

TEST(RegulatorSettings, TheNameMakesTheSectionThePrefixAndASafeLogFileName)
{
    struct Case
    {
        QString name;
        QString logFile;
        bool section;
    };
    // In the file name each dot, slash and backslash of the item name becomes an underscore, so
    // "../" gives three and the file stays in its folder. "]" and "=" remain there, but such a
    // name cannot head a section.
    const Case cases[] = {
        { QStringLiteral("УРЗ 1"), QStringLiteral("43 (УРЗ 1).log"), true },
        { QStringLiteral("../У\\Р/З"), QStringLiteral("43 (___У_Р_З).log"), true },
        { QStringLiteral("УРЗ]1"), QStringLiteral("43 (УРЗ]1).log"), false },
        { QStringLiteral("УРЗ=1"), QStringLiteral("43 (УРЗ=1).log"), false },
    };
    for (const Case& c : cases) {
        RegulatorBench b;
        LogCapture log("granary.devices");
        Item item;
        item.name = c.name;
        item.tech = QStringLiteral("кг");  // no "/": the whole unit weighs
        // The key stands in [Common] and in the item's section. The section wins with 90; where
        // the name is unusable, 50 from [Common] applies and one line is logged.
        URZDevice& d = b.Make(QStringLiteral("HardwareTimeout=50\r\n[%1]\r\nHardwareTimeout=90\r\n").arg(c.name), item);
        EXPECT_EQ(d.LogFileName(), c.logFile) << qPrintable(c.name);
        EXPECT_EQ(d.MsgPrefix(), QStringLiteral("УРЗ '") + c.name + QStringLiteral("': "));
        EXPECT_EQ(d.WeightUnits, QStringLiteral("кг"));
        EXPECT_EQ(log.Lines().size(), c.section ? 0 : 1) << qPrintable(c.name);
        // The time-out travels in every frame header.
        b.Connect();
        const std::vector<RequestFrame> frames = b.Pass();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front().timeout, c.section ? 90 : 50) << qPrintable(c.name);
    }
}

// --- the control window and the value log ---

// A window that counts what the regulator asks of it.
struct CountingView : RegulatorView
{
    // Called on opening and on closing the window, so a full cycle counts two.
    void TaskWindowChanged() override { ++changes; }
    void RaiseTaskWindow() override { ++raises; }
    int changes = 0;
    int raises = 0;
};

TEST_F(Regulator, TheCommandListFollowsTheModeAndKeepsTheChoiceWhileItIsOffered)
{
    URZDevice& d = Make();
    struct Case
    {
        int mode;
        std::vector<quint8> codes;
    };
    // A mode leaves out the command that leads to it: 2 lacks code 2 and 3 lacks code 3. Modes 1
    // and 4 offer nothing, and 255 offers all five codes.
    const Case cases[]
        = { { 3, { 2, 4, 5, 1 } }, { 255, { 2, 3, 4, 5, 1 } }, { 4, {} }, { 2, { 3, 1 } }, { 5, { 2, 3 } }, { 1, {} } };
    for (const Case& c : cases) {
        d.FillCommandList(c.mode);
        EXPECT_EQ(d.Display().Commands, c.codes) << c.mode;
    }
    // Mode 4 closes the device: the list is locked.
    d.FillCommandList(4);
    EXPECT_TRUE(d.Display().LockedSlots.count(URZDevice::CommandSlot));

    d.FillCommandList(255);
    // The list was empty before, so there is no earlier choice to keep and the first entry is
    // taken.
    EXPECT_EQ(d.Display().SelectedCommand, 2);
    d.SelectCommand(5);
    d.FillCommandList(3);  // 5 still offered
    EXPECT_EQ(d.Display().SelectedCommand, 5);
    d.FillCommandList(2);  // gone: the first
    EXPECT_EQ(d.Display().SelectedCommand, 3);
    d.FillCommandList(1);
    // 0 stands for no choice, as the list is empty again.
    EXPECT_EQ(d.Display().SelectedCommand, 0);
}

TEST_F(Regulator, TheGivenStreamBoxRefusesWhatIsNoWordAndSendsTheRest)
{
    URZDevice& d = MakeConnected();
    Pass();
    d.SetTaskShow();
    Serve();
    // 32768 is one past the largest signed 16-bit value. The box is stricter here than the
    // two-byte field of the frame, which could carry it.
    for (const char* text : { "32768", "-5", "abc" }) {
        // Counted anew for each text, so each refusal has to give exactly one message.
        const size_t before = plant.dialogs.Messages().size();
        EXPECT_FALSE(d.ApplyGivenStreamText(QString::fromLatin1(text))) << text;
        EXPECT_EQ(plant.dialogs.Messages().size(), before + 1) << text;
        EXPECT_TRUE(Serve().empty()) << text;
    }
    // The leading space is accepted, and the box then shows the plain number.
    EXPECT_TRUE(d.ApplyGivenStreamText(QStringLiteral(" 1200")));
    EXPECT_TRUE(Has(Serve(), "11 [1, 2, 176, 4]"));
    EXPECT_EQ(model.setStream, 1200);
    EXPECT_EQ(d.Display().tasktxt1.Caption, QStringLiteral("1200"));
    EXPECT_EQ(LogCount(QStringLiteral("УРЗ 'УРЗ 1': заданный расход зерна 1200")), 1);
}

TEST_F(Regulator, OneWindowPerDeviceAndEachCommandIsLoggedOnce)
{
    URZDevice& d = MakeConnected();
    CountingView view;
    d.SetView(&view);
    // Manual mode, because command 4 used below is among those it offers.
    model.state = 3;
    Pass();
    d.SetTaskShow();
    Serve();
    d.SetTaskShow();
    EXPECT_EQ(view.changes, 1);
    EXPECT_EQ(view.raises, 1);
    // Showing an open window again only raises it; the requests of the first opening are not
    // repeated.
    EXPECT_TRUE(Serve().empty());
    d.ExecuteCommand(4);
    EXPECT_TRUE(Has(Serve(), "31 [2, 4, 1]"));
    EXPECT_EQ(LogCount(QStringLiteral("УРЗ 'УРЗ 1': команда \"ПриОТКРытие заслонки (в ручном режиме)\"")), 1);
    d.ResetGrainAmount();
    EXPECT_TRUE(Has(Serve(), "4 [1, 2]"));
    d.SetTask_Unload();
    EXPECT_EQ(view.changes, 2);
    // The view is a local that goes before the fixture's device does, so the device must let go of
    // its pointer first.
    d.SetView(nullptr);
}

TEST_F(Regulator, RepairChangesOnceGreysTheLabelsWhenItEndsAndKeepsTheirCaptions)
{
    URZDevice& d = MakeConnected();
    model.setStream = 800;
    model.current = 750;
    Pass();
    // The result tells whether anything changed, so the repeated call returns false.
    EXPECT_TRUE(d.SetRepair(true));
    EXPECT_FALSE(d.SetRepair(true));
    EXPECT_EQ(plant.tables.EquipState[Index].InRepair, 1);
    EXPECT_EQ(d.Display().lab2.Caption, QStringLiteral("0"));
    d.SetTaskShow();
    EXPECT_FALSE(d.Display().TaskOpen);
    EXPECT_EQ(plant.dialogs.Texts().back(), QStringLiteral("Устройство находится в состоянии ремонта!"));
    EXPECT_TRUE(d.SetRepair(false));
    EXPECT_EQ(plant.tables.EquipState[Index].InRepair, 0);
    EXPECT_GE(plant.tables.Equip[Index].RepairMark, 0);
    EXPECT_EQ(d.Display().lab1.BackColor, 0xE0E0E0);
    // The captions were zeroed when the repair began. Ending it does not bring back 750; the grey
    // background marks the zero as stale until an answer comes.
    EXPECT_EQ(d.Display().lab2.Caption, QStringLiteral("0"));
}

TEST_F(Regulator, TheValueLogWrapsStaleFieldsAfterALostLink)
{
    URZDevice& d = MakeConnected();
    model.state = 2;
    model.current = 750;
    Pass();
    d.SetTaskShow();  // the window asks for the amount
    Serve();
    const QString path = host.Settings.LogFolder + QLatin1Char('/') + d.LogFileName();
    d.WriteLogFile();
    silent = true;
    // Two passes use up the tries and the third marks the values as failed; after fewer the log
    // would still show them as fresh.
    for (int i = 0; i < 3; ++i)
        Pass();
    d.WriteLogFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = FromCp1251(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QStringList fresh = lines[0].split(QLatin1Char('\t'));
    // Each value is followed by a tab, so splitting the line yields an empty seventh field.
    ASSERT_EQ(fresh.size(), 7);  // date, time, four values, and the tab after the last
    EXPECT_EQ(fresh[2], QStringLiteral("750 т/ч"));
    EXPECT_EQ(fresh[6], QString());
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Ошибка")));
    const QStringList stale = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(stale.size(), 7);
    // The last good value is kept inside the wrapper, so the log shows both the failure and what
    // was read before it.
    EXPECT_EQ(stale[2], QStringLiteral("Ошибка (750 т/ч)"));
    EXPECT_TRUE(stale[3].startsWith(QStringLiteral("Ошибка (")));
}

TEST_F(Regulator, AValueLogThatCannotBeWrittenCostsOneLogLine)
{
    URZDevice& d = Make();
    // A file where the folder should be.
    QFile blocker(host.Settings.LogFolder);
    // An existing file of that name keeps the folder from being created, so opening the log inside
    // it must fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Starts after Make, so only what the write attempt logs is counted.
    LogCapture log("granary.devices");
    d.WriteLogFile();
    EXPECT_EQ(log.Lines().filter(QStringLiteral("could not be written")).size(), 1);
}

}  // namespace
}  // namespace granary::test
