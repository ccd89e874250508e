// The gate operation windows: countdowns and estimates, the transports of the
// timed commands, the coil sequence, and the window on screen.
#include "commands/command_plant.h"
#include "commands/gate_op_windows.h"
#include "ui/operator/gate_op_windows_ui.h"
#include "controls/lv_buttons.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int GateIndex = 5;
constexpr int OtherGate = 7;

struct GateOpFixture : ::testing::Test
{
    GateOpFixture()
    {
        plant.settings.GateStep100ms = 5;
        plant.settings.WorkMode = true;
        plant.ctx.sendFrame = [this](std::span<const int> frame) { frames.emplace_back(frame.begin(), frame.end()); };
        EquipRecord& gate = plant.AddGate(GateIndex);
        gate.Name = QStringLiteral("Задвижка 5").leftJustified(32);
        gate.TimeParam = 20;
        EquipRecord& other = plant.AddGate(OtherGate);
        other.Chan[0].Controller = 9;
        SetLimits(GateIndex, false, false);
    }

    EquipRecord& Gate(int index = GateIndex) { return plant.tables.Equip.at(static_cast<size_t>(index)); }
    EquipStateRecord& State(int index = GateIndex) { return plant.State(index); }
    // The limit inputs as the scan unpacks them: row 2 closed, row 3 open.
    void SetLimits(int index, bool closed, bool open)
    {
        State(index).InBits[2] = closed ? 1 : 0;
        State(index).InBits[3] = open ? 1 : 0;
    }
    void Ticks(GateOpWindowLogic& window, int count)
    {
        for (int k = 0; k < count; ++k)
            window.TimerGate_Timer();
    }
    // A loaded window with the spinner at `value`.
    GateOpWindowLogic Window(GateOpKind kind, int value)
    {
        GateOpWindowLogic window(plant.ctx, kind, GateIndex);
        window.Load();
        window.SpinnerChanged(value);
        return window;
    }
    QStringList RtuFrames() const
    {
        QStringList hex;
        for (const QByteArray& frame : plant.commands.ModbusRtu.Items)
            hex.append(QString::fromLatin1(frame.left(frame.size() - 2).toHex(' ')));
        return hex;
    }
    // Modbus TCP controller 2 (the gate's), registers of slot 2 from 100.
    void MakeModbusTcpController()
    {
        ControllerRecord& c = *plant.tables.Controllers.Controller(2);
        c.Protocol = ProtocolModbusTcp;
        c.Slots[1].Base = 100;
    }

    CommandPlant plant;
    std::vector<std::vector<int>> frames;
};

TEST_F(GateOpFixture, TimedOpeningCountsDownAndBooksItsSteps)
{
    struct Case
    {
        GateOpKind kind;
        const char* text;
        qint32 color;  // -1: left as the limit switches painted it
    };
    const Case cases[] = {
        { GateOpKind::Belm, "ПРИОТКРЫТО(t=2,5c)", -1 },
        { GateOpKind::Opc, "ПРИОТКРЫТО (t=2,5c)", -1 },
        { GateOpKind::ModbusTcp, "ПРИОТКРЫТО (t=2,5c)", GateOpColors::PartlyOpen },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SetLimits(GateIndex, true, false);
        State().Value = 0;
        State().DValue = 0;
        GateOpWindowLogic window = Window(c.kind, 5);
        EXPECT_EQ(window.View().Status, QStringLiteral("ЗАКРЫТО"));
        EXPECT_EQ(window.View().TimeOpen, QStringLiteral("2,5 c"));
        window.cmdOpenT_Click();
        EXPECT_EQ(window.OpenCountdown(), 2500);
        EXPECT_EQ(window.View().OpenColor, GateOpColors::Running);
        EXPECT_FALSE(window.View().OpenEnabled || window.View().CloseEnabled || window.View().SpinnerEnabled);

        SetLimits(GateIndex, false, false);
        Ticks(window, 4);
        EXPECT_EQ(window.OpenCountdown(), 500);
        EXPECT_EQ(window.View().Status, QStringLiteral("ПРИОТКРЫТО"));
        window.TimerGate_Timer();
        EXPECT_EQ(window.OpenCountdown(), 0);
        EXPECT_EQ(State().Value, 25);
        EXPECT_EQ(window.View().Status, QString::fromUtf8(c.text));
        EXPECT_EQ(window.View().StatusColor, c.color == -1 ? GateOpColors::PartlyOpen : c.color);
        EXPECT_EQ(window.View().OpenColor, GateOpColors::Ended);
        EXPECT_TRUE(window.View().OpenEnabled && window.View().CloseEnabled && window.View().SpinnerEnabled);
        EXPECT_EQ(window.View().SpinnerValue, 2);
        EXPECT_EQ(window.CommandSteps(), 0);
    }
}

TEST_F(GateOpFixture, OpenLimitEndsTheOpeningWithTheTimeItRan)
{
    GateOpWindowLogic window = Window(GateOpKind::Belm, 5);
    window.cmdOpenT_Click();
    Ticks(window, 3);
    ASSERT_EQ(window.OpenCountdown(), 1000);
    SetLimits(GateIndex, false, true);
    window.TimerGate_Timer();
    EXPECT_EQ(State().Value, 10 + 15);  // 2 x step at load, 1.5 s run
    EXPECT_EQ(window.View().Status, QStringLiteral("ПОЛНОСТЬЮ ОТКРЫТО(t=2,5c)"));
    EXPECT_EQ(window.View().StatusColor, GateOpColors::Open);
    EXPECT_EQ(window.OpenCountdown(), 0);
}

TEST_F(GateOpFixture, ClosingTimeOutKeepsTheWindowsLowerBound)
{
    struct Case
    {
        GateOpKind kind;
        int spinner;  // steps of 5
        qint16 expected;
    };
    const Case cases[] = {
        { GateOpKind::Belm, 2, 15 },
        { GateOpKind::ModbusTcp, 2, 15 },
        { GateOpKind::Belm, 5, 10 },
        { GateOpKind::Opc, 5, 10 },
        { GateOpKind::ModbusTcp, 5, 10 },
        { GateOpKind::Belm, 4, 5 },
        { GateOpKind::Opc, 4, 5 },
        { GateOpKind::ModbusTcp, 4, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " spinner " << c.spinner);
        State().Value = 25;
        GateOpWindowLogic window = Window(c.kind, c.spinner);
        window.cmdCloseT_Click();
        ASSERT_EQ(window.CloseCountdown(), c.spinner * 500);
        Ticks(window, c.spinner);
        EXPECT_EQ(window.CloseCountdown(), 0);
        EXPECT_EQ(State().Value, c.expected);
        EXPECT_TRUE(window.View().Status.startsWith(QStringLiteral("ПРИОТКРЫТО(t=")));
        EXPECT_EQ(window.View().CloseColor, GateOpColors::Ended);
    }
}

TEST_F(GateOpFixture, RefusedTimedCommandsAndFaultState)
{
    SetLimits(GateIndex, true, false);
    GateOpWindowLogic closed = Window(GateOpKind::Belm, 5);
    closed.cmdCloseT_Click();
    EXPECT_EQ(closed.CloseCountdown(), 0);
    EXPECT_TRUE(frames.empty());

    SetLimits(GateIndex, false, true);
    GateOpWindowLogic open = Window(GateOpKind::Belm, 5);
    EXPECT_EQ(open.View().Status, QStringLiteral("ПОЛНОСТЬЮ ОТКРЫТО(t=1c)"));  // 2 x step taken as its opening
    open.cmdOpenT_Click();
    EXPECT_EQ(open.OpenCountdown(), 0);
    GateOpWindowLogic zero = Window(GateOpKind::Belm, 0);
    zero.cmdCloseT_Click();
    EXPECT_EQ(zero.CloseCountdown(), 0);
    EXPECT_TRUE(frames.empty());

    // Both limits made: a fault, and both commands are still allowed.
    SetLimits(GateIndex, true, true);
    GateOpWindowLogic fault = Window(GateOpKind::Belm, 5);
    EXPECT_EQ(fault.View().Status, QStringLiteral("НЕИСПРАВНОСТЬ"));
    EXPECT_EQ(fault.View().StatusColor, GateOpColors::Fault);
    fault.cmdOpenT_Click();
    EXPECT_EQ(fault.OpenCountdown(), 2500);
}

TEST_F(GateOpFixture, FullClosingCountsTheTravelTimeInSeconds)
{
    SetLimits(GateIndex, true, false);
    GateOpWindowLogic window = Window(GateOpKind::Belm, 5);
    window.cmdClose_Click();
    // 20 s of travel, and the close frame carries it in 100 ms.
    EXPECT_EQ(window.CloseCountdown(), 20000);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front()[4], 27);
    EXPECT_EQ(frames.front()[18] + 256 * frames.front()[19], 200);
    // The gate is closed already: the next tick ends the closing.
    window.TimerGate_Timer();
    EXPECT_EQ(window.CloseCountdown(), 0);
    EXPECT_EQ(State().Value, 0);
}

TEST_F(GateOpFixture, StoppedCommandIsBookedForTheTimeItRan)
{
    State().Value = 10;
    GateOpWindowLogic window = Window(GateOpKind::Belm, 5);
    window.cmdOpenT_Click();
    Ticks(window, 2);  // 1 s of the 2.5 s ran
    frames.clear();
    window.cmdStop_Click();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back()[4], 28);
    EXPECT_EQ(window.OpenCountdown(), GateOpWindowLogic::StopRunOnMs);
    Ticks(window, 3);
    EXPECT_EQ(window.OpenCountdown(), 0);
    EXPECT_EQ(State().Value, 10 + 10);

    // A stopped closing takes off only what it ran.
    State().Value = 40;
    GateOpWindowLogic closing = Window(GateOpKind::Belm, 6);
    closing.cmdCloseT_Click();
    Ticks(closing, 1);
    closing.cmdStop_Click();
    Ticks(closing, 3);
    EXPECT_EQ(State().Value, 40 - 5);
}

TEST_F(GateOpFixture, LongTravelAndZeroStepCountRight)
{
    // 60 s of travel: the countdown passes 32767 ms.
    Gate().TimeParam = 60;
    GateOpWindowLogic window = Window(GateOpKind::Belm, 1000);
    EXPECT_EQ(window.View().SpinnerMax, 120);
    EXPECT_EQ(window.View().SpinnerValue, 120);
    window.cmdOpenT_Click();
    EXPECT_EQ(window.OpenCountdown(), 60000);
    Ticks(window, 119);
    EXPECT_EQ(window.OpenCountdown(), 500);
    window.TimerGate_Timer();
    EXPECT_EQ(State().Value, 10 + 600);

    // A step of 0 in control.ini is taken as one 100 ms step.
    plant.settings.GateStep100ms = 0;
    GateOpWindowLogic fine = Window(GateOpKind::Belm, 3);
    EXPECT_EQ(fine.View().SpinnerMax, 600);
    EXPECT_EQ(fine.View().TimeOpen, QStringLiteral("0,3 c"));
}

TEST_F(GateOpFixture, ModbusRtuGateRegisters)
{
    Gate().DataSource = 2;
    Gate().Chan[0].Controller = 4;
    GateOpWindowLogic window = Window(GateOpKind::Belm, 5);
    window.cmdOpenT_Click();
    window.cmdStop_Click();
    Ticks(window, 5);
    window.SpinnerChanged(5);  // the end of a command set it back to 2
    window.cmdCloseT_Click();
    Ticks(window, 5);
    window.cmdClose_Click();
    // Register 520 takes direction and steps (256 + 25, then 25), 519 the command.
    EXPECT_EQ(RtuFrames(),
        QStringList({ "04 06 02 08 01 19", "04 06 02 07 00 02", "04 06 02 08 00 19", "04 06 02 07 00 00" }));
    EXPECT_EQ(window.CloseCountdown(), 0);  // the full closing starts no countdown
    EXPECT_TRUE(frames.empty());

    // The steps of one command fit the register's low byte.
    Gate().TimeParam = 300;
    GateOpWindowLogic longer = Window(GateOpKind::Belm, 1000);
    EXPECT_EQ(longer.View().SpinnerMax, 51);
}

TEST_F(GateOpFixture, MarkerGateWritesMarkersExceptInTheOwnControllerWindow)
{
    EquipRecord& gate = Gate();
    gate.PictureType = 70;
    gate.Chan[7].Card = 20;
    gate.Chan[4] = { 0, 0, 30, 1 };
    gate.Chan[5] = { 0, 0, 31, 1 };
    GateOpWindowLogic opc = Window(GateOpKind::Opc, 5);
    EXPECT_EQ(gate.TimeParam, 30);
    opc.cmdCloseT_Click();
    EXPECT_EQ(plant.tables.Controllers.OpcMarkerWrites, QStringList({ "21,196", "20,9", "30,1" }));
    EXPECT_TRUE(frames.empty());

    // frmGateOpBelm leaves it to the gate command, which writes the open
    // marker of row 1 (card 2, channel 2), and writes no time markers.
    plant.tables.Controllers.OpcMarkerWrites.clear();
    GateOpWindowLogic belm = Window(GateOpKind::Belm, 5);
    belm.cmdOpenT_Click();
    EXPECT_EQ(plant.tables.Controllers.OpcMarkerWrites, QStringList({ "2,2" }));
}

TEST_F(GateOpFixture, ModbusTcpWindowWritesTimesAndStops)
{
    MakeModbusTcpController();
    GateOpWindowLogic window = Window(GateOpKind::ModbusTcp, 5);
    window.cmdOpenT_Click();
    window.cmdStop_Click();
    // Controller 2 (index 1), open register 100 + 2 - 1, 2500 ms; the stop
    // writes 32767 to the open and then the close register.
    EXPECT_EQ(plant.commands.ModbusTcp.Items,
        QStringList(
            { "1,0,0,0,0,6,1,6,0,101,9,196", "1,0,0,0,0,6,1,6,0,101,127,255", "1,0,0,0,0,6,1,6,0,100,127,255" }));
    EXPECT_EQ(window.OpenCountdown(), 2500);  // runs on to its end

    // No Modbus TCP controller: nothing goes out.
    plant.commands.ModbusTcp.Items.clear();
    plant.tables.Controllers.Controller(2)->Protocol = 0;
    SendTimeModBusTCP(plant.ctx, 2, 2, 1, 100);
    EXPECT_TRUE(plant.commands.ModbusTcp.Items.isEmpty());

    const std::pair<qint32, const char*> values[] = { { 0, ",0,0" }, { 5, ",0,5" }, { 256, ",1,0" }, { 300, ",1,44" },
        { 2500, ",9,196" }, { 32767, ",127,255" }, { 65536, "" }, { -1, "" } };
    for (const auto& [value, text] : values)
        EXPECT_EQ(getStr(value), QString::fromLatin1(text)) << value;
}

TEST_F(GateOpFixture, CoilSequenceChangesOverAndLeavesNoCoilOn)
{
    EquipRecord& gate = Gate();
    gate.DataSource = 3;
    gate.Flags = 0x80;
    gate.Chan[0] = { 0, 3, 1, 1 };  // closing coil 16 of device 3
    gate.Chan[1] = { 0, 3, 1, 2 };  // opening coil 17
    State().InBits[0] = 1;  // the closing coil reads back on

    GateOpWindowLogic window = Window(GateOpKind::Belm, 5);
    window.cmdOpenT_Click();
    EXPECT_EQ(RtuFrames(), QStringList({ "03 05 00 10 00 00" }));
    EXPECT_EQ(window.CoilStep(), 1);
    EXPECT_TRUE(window.CoilTimerEnabled());
    EXPECT_EQ(window.CoilTimerInterval(), 500);
    window.TimerGate_Timer();
    window.TimerGateHL_Timer();
    EXPECT_EQ(window.CoilTimerInterval(), 2000);  // what is left of the opening
    window.TimerGateHL_Timer();
    EXPECT_EQ(RtuFrames(),
        QStringList({ "03 05 00 10 00 00", "03 05 00 11 ff 00", "03 05 00 11 00 00", "03 05 00 11 00 00" }));
    EXPECT_EQ(window.CoilStep(), 0);
    EXPECT_FALSE(window.CoilTimerEnabled());

    // Closing the window while its coil is on switches the coil off.
    plant.commands.ModbusRtu.Items.clear();
    State().InBits[0] = 0;
    GateOpWindowLogic closing = Window(GateOpKind::Belm, 5);
    closing.cmdCloseT_Click();
    EXPECT_EQ(RtuFrames(), QStringList({ "03 05 00 10 ff 00" }));
    closing.Unload();
    EXPECT_EQ(RtuFrames(), QStringList({ "03 05 00 10 ff 00", "03 05 00 10 00 00", "03 05 00 10 00 00" }));
    EXPECT_FALSE(closing.CoilTimerEnabled());
    EXPECT_FALSE(closing.GateTimerEnabled());
}

void Fire(QTimer& timer)
{
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
}

TEST_F(GateOpFixture, WindowOnScreenStaysWithItsGate)
{
    TestApp();
    GateOpWindows windows(plant.ctx);
    EXPECT_EQ(windows.Show(2, GateIndex), nullptr);
    GateOpWindow* window = windows.Show(0, GateIndex);
    ASSERT_NE(dynamic_cast<frmGateOpBelm*>(window), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), Gate().Name);
    EXPECT_EQ(window->lblTimeOpen()->text(), QStringLiteral("1 c"));
    for (int k = 0; k < 3; ++k)
        QTest::mouseClick(window->UpDownUp(), Qt::LeftButton);
    EXPECT_EQ(window->lblTimeOpen()->text(), QStringLiteral("2,5 c"));

    // The operator picks another gate: the window still commands its own.
    plant.curEquipIndex = OtherGate;
    QTest::mouseClick(window->cmdOpenT(), Qt::LeftButton);
    ASSERT_EQ(frames.size(), 3u);
    for (const std::vector<int>& frame : frames)
        EXPECT_EQ(frame[0], 2);
    EXPECT_FALSE(window->cmdOpenT()->isEnabled());
    EXPECT_TRUE(window->TimerGate().isActive());
    for (int k = 0; k < 5; ++k)
        Fire(window->TimerGate());
    EXPECT_EQ(window->lblStatus()->text(), QStringLiteral("ПРИОТКРЫТО(t=3,5c)"));
    EXPECT_TRUE(window->cmdOpenT()->isEnabled());
    EXPECT_EQ(State(OtherGate).Value, 0);

    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGateOpBelm.png");
    EXPECT_TRUE(window->grab().save(png));

    // Closing unloads it; showing it again loads it for the same gate.
    window->close();
    EXPECT_FALSE(window->TimerGate().isActive());
    EXPECT_EQ(windows.Show(0, GateIndex), window);
    EXPECT_TRUE(window->TimerGate().isActive());

    // Picking an element closes the Modbus TCP windows only.
    GateOpWindow* tcp = windows.Show(4, OtherGate);
    windows.UnloadModbusTcpWindows();
    EXPECT_FALSE(tcp->isVisible());
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace granary::test
