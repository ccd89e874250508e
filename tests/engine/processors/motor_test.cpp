// Machines over scans: how their inputs turn into shown states, log lines,
// equipment events, failure reports and bells.
#include "commands/equip_commands.h"
#include "commands/single_machine.h"
#include "engine/dispatch.h"
#include "engine/processors/motor.h"
#include "engine/scan_cycle.h"
#include "interlocks/sensor_reactions.h"
#include "plant/machine_view.h"
#include "support/machine_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Item = 5;

QString Padded(const char* name)
{
    return PaddedName(QString::fromUtf8(name));
}

TEST(ProcessMotor, StartsAreLoggedOnceWithTheirOrigin)
{
    const struct
    {
        const char* name;
        quint8 control;
        quint8 feedback;
        qint16 routeState;
        qint16 position;
        qint16 shown;
        const char* text;
        int event;
        const char* toolTip;  // a remote start outside a route leaves it alone
    } cases[] = {
        { "manual", 0, 1, 0, 0, 2, "включено(ВРУЧНУЮ)", MachineEvent::OnByHand, "Нория 1" },
        { "remote", 1, 1, 0, 0, 8, "включено(ДИСТАНЦИОННО)", MachineEvent::OnRemotely, "" },
        { "route", 1, 1, 4, 0, 7, "включено(МАРШРУТНЫЙ ПУСК)", MachineEvent::OnByRoute, "Нория 1" },
        { "route logged as remote", 1, 1, 4, 9, 7, "включено(ДИСТАНЦИОННО)", MachineEvent::OnRemotely, "Нория 1" },
    };
    for (const auto& c : cases) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Нория 1"));
        EquipStateRecord& st = plant.State(Item);
        st.ShownState = 1;
        st.RouteState = c.routeState;
        st.Position = c.position;
        plant.SetInputs(Item, c.control, c.feedback);
        plant.Scans(3, [&] { ProcessMotor(plant.ctx, Item); });

        EXPECT_EQ(st.ShownState, c.shown) << c.name;
        EXPECT_EQ(st.RunState, 2 * c.control + c.feedback) << c.name;
        EXPECT_EQ(plant.records.LogLines(), QStringList { Padded("Нория 1") + QString::fromUtf8(c.text) }) << c.name;
        EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { c.event }) << c.name;
        EXPECT_EQ(plant.mimic.Element(Item)->ToolTip, QString::fromUtf8(c.toolTip)) << c.name;
    }
}

TEST(ProcessMotor, StopsSayWhyTheMachineStopped)
{
    const struct
    {
        const char* name;
        qint16 cmdFlag;
        double dValue;
        qint16 routeState;
        bool firstScan;
        qint16 shown;
        const char* text;
        std::vector<int> events;
    } cases[] = {
        { "plain", 0, 0.0, 0, false, 1, "выключено", { MachineEvent::Off } },
        { "by a rule", 1, 0.0, 0, false, 11, "выключено по логике", { MachineEvent::OffByRule } },
        { "immediate route stop", 0, 1.0, 0, false, 1, "выключено(ОСТАНОВКА МАРШРУТА)", { MachineEvent::Off } },
        { "in a route", 0, 0.0, 6, false, 1, "выключено(ОСТАНОВКА МАРШРУТА)", { MachineEvent::Off } },
        // Restarting the station does not archive every stopped machine.
        { "first scan", 0, 0.0, 0, true, 1, "выключено", {} },
    };
    for (const auto& c : cases) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Конвейер 3"));
        EquipStateRecord& st = plant.State(Item);
        st.ShownState = 8;
        // Its start was logged.
        st.PrevRunState = 3;
        st.CmdFlag = c.cmdFlag;
        st.DValue = c.dValue;
        st.RouteState = c.routeState;
        st.RouteMarks[3] = 1;
        plant.cycle.FirstCycle = c.firstScan;
        plant.SetInputs(Item, 0, 0);
        ProcessMotor(plant.ctx, Item);
        plant.cycle.FirstCycle = false;
        ProcessMotor(plant.ctx, Item);

        EXPECT_EQ(st.ShownState, c.shown) << c.name;
        EXPECT_EQ(plant.records.LogLines(), QStringList { Padded("Конвейер 3") + QString::fromUtf8(c.text) }) << c.name;
        EXPECT_EQ(plant.records.EventCodes(Item), c.events) << c.name;
        EXPECT_EQ(st.FailText, QStringLiteral("ВЫКЛЮЧ. ")) << c.name;
        EXPECT_EQ(st.CmdFlag, 0) << c.name;
        EXPECT_EQ(st.DValue, 0.0) << c.name;
        EXPECT_EQ(plant.tables.Routes[3].FailMark, -1) << c.name;
    }
}

// The switching layer armed a 300 ms command time-out with the start; the
// control output came, the feedback never does.
struct CommandedStart : ::testing::Test
{
    CommandedStart()
    {
        plant.AddMachine(Item, QStringLiteral("Конвейер 2")).BellNum = 1;
        st.BellArmed = -1;
        st.ShownState = 1;
        st.StartCommanded = 1;
        st.Countdown = 300;
        st.RouteMarks[2] = 1;
        plant.SetInputs(Item, 1, 0);
    }
    void Scan() { ProcessMotor(plant.ctx, Item); }

    MachinePlant plant;
    EquipStateRecord& st = plant.State(Item);
};

// Its running input never came: the failure is told (failure line,
// journal, event archive, the route flagged), and in the daily log the
// machine is not written stopped.
TEST_F(CommandedStart, FailsTwoSecondsAfterTheFirstDetection)
{
    plant.Scans(2, [&] { Scan(); });
    EXPECT_EQ(st.ShownState, 1);

    // The time-out has run out: shown as failed, the bell rings, the 2000 ms wait starts.
    Scan();
    EXPECT_EQ(st.ShownState, 3);
    EXPECT_EQ(st.Value, 1);
    EXPECT_EQ(st.Countdown, StartFailureWaitMs);
    EXPECT_TRUE(plant.bellSignals.Bell1Alarm);
    EXPECT_EQ(plant.bellSignals.Bell1Ms, FailureBellMs);
    EXPECT_EQ(plant.bellSignals.AlarmEquip, Item);
    EXPECT_TRUE(plant.records.LogLines().isEmpty());

    plant.Scans(19, [&] { Scan(); });
    EXPECT_TRUE(plant.records.LogLines().isEmpty());
    EXPECT_EQ(plant.tables.Routes[2].FailMark, 0);

    Scan();
    const QString text = QStringLiteral("Конвейер 2 выключено(АВАРИЯ:пускатель)");
    EXPECT_TRUE(plant.records.LogLines().isEmpty());
    EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { MachineEvent::StarterFailure });
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(text + QLatin1Char('[')));
    ASSERT_EQ(plant.journal.RecentAlarms.size(), 1);
    EXPECT_TRUE(plant.journal.RecentAlarms[0].endsWith(QStringLiteral("   ") + text));
    EXPECT_EQ(plant.tables.Routes[2].FailMark, -1);
    EXPECT_EQ(st.Value, 0);

    // Reported once.
    plant.Scans(5, [&] { Scan(); });
    EXPECT_EQ(plant.records.EventCodes(Item).size(), 1u);
    EXPECT_EQ(plant.journal.RecentAlarms.size(), 1);
    EXPECT_TRUE(plant.records.LogLines().isEmpty());
}

TEST_F(CommandedStart, FeedbackWithinTheWaitRunsOnNormally)
{
    plant.Scans(10, [&] { Scan(); });
    plant.SetInputs(Item, 1, 1);
    plant.Scans(14, [&] { Scan(); });
    EXPECT_EQ(st.ShownState, 8);
    EXPECT_EQ(
        plant.records.LogLines(), QStringList { Padded("Конвейер 2") + QStringLiteral("включено(ДИСТАНЦИОННО)") });
    EXPECT_EQ(plant.tables.Routes[2].FailMark, 0);
}

TEST_F(CommandedStart, FeedbackOfAMachineWithoutControlRowCounts)
{
    // The control row is not configured (255): the feedback alone tells
    // that the machine came on; that is no starter failure.
    plant.SetInputs(Item, 255, 0);
    plant.Scans(3, [&] { Scan(); });
    EXPECT_EQ(st.ShownState, 3);
    EXPECT_EQ(st.Value, 1);
    plant.SetInputs(Item, 255, 1);
    plant.Scans(20, [&] { Scan(); });
    EXPECT_EQ(st.ShownState, 2);
    EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { MachineEvent::OnByHand });
}

TEST_F(CommandedStart, ASensorStopReportsNoStarterFailure)
{
    st.StopFlag = -1;
    plant.Scans(23, [&] { Scan(); });
    EXPECT_EQ(st.ShownState, 3);
    EXPECT_TRUE(plant.records.LogLines().isEmpty());
    EXPECT_TRUE(plant.records.Events().empty());
    EXPECT_EQ(plant.tables.Routes[2].FailMark, -1);
}

// A machine that ran and whose running input goes while it stays energised
// fails after the wait, and that failure is its one stop line; so too where
// the last scan saw it running before its start was written.
TEST(ProcessMotor, ARunLostWhileEnergisedIsWrittenStoppedByItsFailure)
{
    for (const qint16 logged : { Logged::Commanded, Logged::Off }) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Конвейер 2"));
        EquipStateRecord& st = plant.State(Item);
        st.StartCommanded = 1;
        st.RunState = 3;
        st.ShownState = 7;
        st.RouteMarks[2] = 1;
        MachineRunState(st).LoggedRun() = logged;
        plant.SetInputs(Item, 1, 0);
        plant.Scans(21, [&] { ProcessMotor(plant.ctx, Item); });
        EXPECT_EQ(st.ShownState, 3) << logged;
        EXPECT_EQ(plant.records.LogLines(), QStringList { QStringLiteral("Конвейер 2 выключено(АВАРИЯ:пускатель)") })
            << logged;
        EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { MachineEvent::StarterFailure }) << logged;
        // Once off, it is not written stopped a second time.
        plant.SetInputs(Item, 0, 0);
        plant.Scans(3, [&] { ProcessMotor(plant.ctx, Item); });
        EXPECT_EQ(plant.records.LogLines().size(), 1) << logged;
    }
}

TEST(ProcessMotor, StartFailureWithTheWaitOverReportsThePaddedName)
{
    for (const bool ran : { true, false }) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Нория 4"), 13).Param602 = 6;
        plant.AddMachine(6, QStringLiteral("Нория 4н"), 14);
        EquipStateRecord& st = plant.State(Item);
        st.ShownState = 1;
        st.Value = 1;
        MachineRunState(st).LoggedRun() = ran ? Logged::Dropped : Logged::Off;
        plant.SetInputs(Item, 1, 0);
        ProcessMotor(plant.ctx, Item);

        const QString text = Padded("Нория 4") + QStringLiteral(" выключено(АВАРИЯ:пускатель)");
        EXPECT_EQ(plant.records.LogLines(), ran ? QStringList { text } : QStringList {}) << ran;
        EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(text)) << ran;
        EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { MachineEvent::StarterFailure }) << ran;
        EXPECT_EQ(st.FailText, QStringLiteral("пускат. ")) << ran;
        EXPECT_EQ(st.ShownState, 3) << ran;
        EXPECT_EQ(plant.State(6).ShownState, 3) << ran;
        EXPECT_EQ(MachineRunState(st).LoggedRun(), Logged::Off) << ran;
    }
}

TEST(ProcessMotor, LostHandFeedbackIsAFailureAndAStop)
{
    MachinePlant plant;
    plant.AddMachine(Item, QStringLiteral("Шнек 1")).BellNum = 2;
    EquipStateRecord& st = plant.State(Item);
    st.ShownState = 2;
    // Its start by hand was logged.
    st.PrevRunState = 1;
    plant.SetInputs(Item, 0, 0);
    ProcessMotor(plant.ctx, Item);

    EXPECT_EQ(st.ShownState, 3);
    EXPECT_EQ(plant.records.LogLines(),
        (QStringList {
            QStringLiteral("Шнек 1 выключено(АВАРИЯ:пускатель)"), Padded("Шнек 1") + QStringLiteral("выключено") }));
    EXPECT_EQ(plant.records.EventCodes(Item), (std::vector<int> { MachineEvent::StarterFailure, MachineEvent::Off }));
    EXPECT_TRUE(plant.bellSignals.Bell2Alarm);
    EXPECT_EQ(plant.bellSignals.Bell2Ms, FailureBellMs);
}

// The last scan saw the machine's feedback, but its start went unwritten
// (it came on with a sensor tripped, or another station's route drew it):
// its stop is a change the plant reported and is written once, as the
// shown state says; a machine whose feedback never came is not recorded
// stopped, whatever its route drew or marked.
TEST(ProcessMotor, AStopTheScanSawIsWrittenOnceWhateverItsStart)
{
    const struct
    {
        const char* name;
        qint16 lastInputs;  // the input state the last scan saw
        qint16 shown;
        double dValue;
        qint16 routeState;
        QStringList lines;
    } cases[] = {
        { "lost hand feedback", 1, 2, 0.0, 0,
            { QStringLiteral("Шнек 1 выключено(АВАРИЯ:пускатель)"), Padded("Шнек 1") + QStringLiteral("выключено") } },
        { "drawn in its route", 3, 7, 0.0, 4, { Padded("Шнек 1") + QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)") } },
        { "immediate stop", 3, 7, 1.0, 0, { Padded("Шнек 1") + QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)") } },
        { "drawn free", 3, 1, 0.0, 0, { Padded("Шнек 1") + QStringLiteral("выключено") } },
        { "never came on, immediate stop", 2, 7, 1.0, 4, {} },
        { "never came on, drawn in its route", 0, 7, 0.0, 4, {} },
    };
    for (const auto& c : cases) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Шнек 1"));
        EquipStateRecord& st = plant.State(Item);
        st.RunState = c.lastInputs;
        st.ShownState = c.shown;
        st.DValue = c.dValue;
        st.RouteState = c.routeState;
        plant.SetInputs(Item, 0, 0);
        plant.Scans(3, [&] { ProcessMotor(plant.ctx, Item); });

        EXPECT_EQ(plant.records.LogLines(), c.lines) << c.name;
        EXPECT_EQ(st.DValue, 0.0) << c.name;
    }
}

TEST(ProcessMotor, ControlWithoutFeedbackWhileTheOnlyRouteStopsIsNoFailure)
{
    const struct
    {
        std::vector<int> routes;
        qint16 shown;
        qint16 value;
    } cases[] = {
        { { 4 }, 1, 0 },
        { { 4, 9 }, 3, 1 },
    };
    for (const auto& c : cases) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Конвейер"));
        EquipStateRecord& st = plant.State(Item);
        st.ShownState = 7;
        for (const int r : c.routes) {
            st.RouteMarks[static_cast<size_t>(r)] = 1;
            plant.tables.Routes[static_cast<size_t>(r)].Status = 6;
        }
        plant.SetInputs(Item, 1, 0);
        ProcessMotor(plant.ctx, Item);
        EXPECT_EQ(st.ShownState, c.shown) << c.routes.size();
        EXPECT_EQ(st.Value, c.value) << c.routes.size();
    }
}

TEST(ProcessMotor, SuspendedAndRepairedMachinesAreNotEvaluated)
{
    MachinePlant plant;
    EquipRecord& eq = plant.AddMachine(Item, QStringLiteral("Сепаратор"));
    eq.Param600 = 1;
    eq.Deblock = 1;
    EquipStateRecord& st = plant.State(Item);
    st.ShownState = 1;
    st.Countdown = 5000;
    plant.SetInputs(Item, 1, 1);
    ProcessMotor(plant.ctx, Item);
    EXPECT_EQ(st.Countdown, 0);
    EXPECT_EQ(st.Blocked, 1);
    ProcessMotor(plant.ctx, Item);
    EXPECT_EQ(st.RunState, 3);
    EXPECT_EQ(st.ShownState, 1);

    // The saved repair mark: shown as 4 from the first scan on, a lower
    // bucket-elevator element only when it is off.
    const struct
    {
        quint8 kind;
        quint8 feedback;
        quint8 inRepair;
    } cases[] = { { 15, 1, 1 }, { 14, 1, 0 }, { 14, 0, 1 } };
    for (const auto& c : cases) {
        MachinePlant p;
        p.AddMachine(Item, QStringLiteral("Нория"), c.kind).RepairMark = -2147483647 - 1;
        p.cycle.FirstCycle = true;
        p.SetInputs(Item, 0, c.feedback);
        ProcessMotor(p.ctx, Item);
        EXPECT_EQ(p.State(Item).InRepair, c.inRepair) << int(c.kind) << int(c.feedback);
        if (c.inRepair) {
            EXPECT_EQ(p.State(Item).ShownState, 4);
            p.cycle.FirstCycle = false;
            p.SetInputs(Item, 1, 1);
            ProcessMotor(p.ctx, Item);
            EXPECT_EQ(p.State(Item).ShownState, 4);
            EXPECT_TRUE(p.records.LogLines().isEmpty());
        }
    }
}

TEST(ProcessMotor, MirrorElementFollowsAndStaysInsideTheTable)
{
    MachinePlant plant;
    EquipRecord& eq = plant.AddMachine(Item, QStringLiteral("Нория"));
    plant.AddMachine(7, QStringLiteral("Нория зеркало"));
    eq.Param602 = 7;
    plant.SetInputs(Item, 0, 1);
    ProcessMotor(plant.ctx, Item);
    EXPECT_EQ(plant.State(7).ShownState, 2);

    eq.Param602 = 5000;
    plant.SetInputs(Item, 1, 1);
    ProcessMotor(plant.ctx, Item);
    EXPECT_EQ(plant.State(Item).ShownState, 8);
    EXPECT_EQ(plant.State(7).ShownState, 2);
}

TEST(ProcessMotor, ReleasedSluiceGateStopsAfterItsDelay)
{
    MachinePlant plant;
    plant.AddMachine(Item, QStringLiteral("Шлюз"), 19);
    EquipStateRecord& st = plant.State(Item);
    st.ShownState = 8;
    st.PulseActive = -1;
    st.PulseCountdown = 250;
    plant.SetInputs(Item, 1, 1);
    plant.Scans(2, [&] { ProcessMotor(plant.ctx, Item); });
    EXPECT_EQ(st.PulseActive, -1);
    EXPECT_EQ(st.Countdown, 0);
    ProcessMotor(plant.ctx, Item);
    EXPECT_EQ(st.PulseActive, 0);
    // Switched off with 2000 ms; this scan's cycle is already taken off.
    EXPECT_EQ(st.Countdown, 1900);
}

TEST(ProcessMotor, EndOfTheCommandTimeOutEndsTheStartPhase)
{
    for (const qint16 signalActive : { 0, 1 }) {
        MachinePlant plant;
        plant.settings.WorkMode = true;
        plant.bells.BellFrameOff = QByteArray::fromHex("0b010004600001");
        plant.AddMachine(Item, QStringLiteral("Конвейер"));
        plant.startSignal.StartSignalActive = signalActive;
        EquipStateRecord& st = plant.State(Item);
        st.PreBell = -1;
        st.Countdown = 100;
        st.ShownState = 8;
        plant.SetInputs(Item, 1, 1);
        ProcessMotor(plant.ctx, Item);
        EXPECT_EQ(st.PreBell, 0);
        // All bells off twice, unless a route's start signal still sounds.
        const std::vector<int> off { 11, 1, 0, 4, 0x60, 0, 1 };
        const std::vector<std::vector<int>> expected
            = signalActive ? std::vector<std::vector<int>> {} : std::vector<std::vector<int>> { off, off };
        EXPECT_EQ(plant.frames, expected);
    }
}

TEST(ProcessMotor, SensorTripWhileRunningAndItsReturnToNorm)
{
    MachinePlant plant;
    plant.AddMachine(Item, QStringLiteral("Нория 1")).BellNum = 1;
    SensorRecord& sensor = *plant.tables.Sensors.At(Item, 0);
    sensor.Kind = 1;
    sensor.Addr[0] = { 0, 2, 3, 4 };
    sensor.Flags[0] = SensorAction::Message | SensorAction::Bell;
    sensor.Texts[0] = QStringLiteral("ПОДПОР  ");
    EquipStateRecord& st = plant.State(Item);
    st.ShownState = 8;
    st.PrevRunState = 3;
    st.BellArmed = -1;
    st.ScanCount = 20;
    plant.SetInputs(Item, 1, 1);

    // Normal level 1; the input falls to 0 and stays there for three scans.
    plant.images.InputBits.Set(0, 1, 2, 3);
    plant.Scans(3, [&] { ProcessMotor(plant.ctx, Item); });
    const QString alarm = QStringLiteral("Нория 1  (АВАРИЯ:ПОДПОР)");
    EXPECT_EQ(st.ShownState, 9);
    EXPECT_EQ(plant.records.LogLines(), QStringList { alarm });
    EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { -32767 });
    EXPECT_TRUE(plant.bellSignals.Bell1Alarm);

    plant.images.InputBits.Set(1, 1, 2, 3);
    ProcessMotor(plant.ctx, Item);
    EXPECT_EQ(st.ShownState, 8);
    EXPECT_EQ(plant.records.LogLines(), (QStringList { alarm, QStringLiteral("Нория 1 (НОРМА:ПОДПОР)") }));
    EXPECT_EQ(plant.records.EventCodes(Item), (std::vector<int> { -32767, MachineEvent::BackToNorm }));

    // Running by hand, a lasting trip is logged once, not on every scan.
    plant.SetInputs(Item, 0, 1);
    plant.images.InputBits.Set(0, 1, 2, 3);
    plant.Scans(4, [&] { ProcessMotor(plant.ctx, Item); });
    EXPECT_EQ(plant.records.LogLines().count(Padded("Нория 1") + QStringLiteral("СРАБОТКА ДАТЧИКА")), 1);
}

TEST(ProcessReversible, InputStateAndDirectionFromFourRows)
{
    const struct
    {
        std::array<quint8, 4> in;  // control 1, feedback 1, control 2, feedback 2
        qint16 state;
        qint16 direction;
    } cases[] = {
        { { 1, 1, 0, 0 }, 3, 1 },
        { { 0, 0, 1, 1 }, 3, 2 },
        { { 1, 0, 1, 0 }, 2, 2 },  // both commanded: direction 2 wins
        { { 1, 0, 0, 1 }, 3, 1 },  // the other direction's feedback counts as feedback
        { { 0, 1, 0, 0 }, 1, 0 },
        // Unconfigured rows carry no command and no feedback.
        { { 0, 0, 255, 0 }, 0, 0 },
        { { 1, 1, 255, 255 }, 3, 1 },
    };
    for (const auto& c : cases) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Реверс")).Reverse = 1;
        EquipStateRecord& st = plant.State(Item);
        st.ShownState = 1;
        std::copy(c.in.begin(), c.in.end(), st.InBits.begin());
        ProcessMotor(plant.ctx, Item);
        EXPECT_EQ(st.RunState, c.state) << int(c.in[0]) << int(c.in[1]) << int(c.in[2]) << int(c.in[3]);
        EXPECT_EQ(st.Value2, c.direction) << int(c.in[0]) << int(c.in[1]) << int(c.in[2]) << int(c.in[3]);
    }
}

TEST(ProcessReversible, TimeOutEndsEarlyAndTheStartIsLoggedWithItsDirection)
{
    const struct
    {
        std::array<quint8, 4> in;
        const char* suffix;
    } cases[] = { { { 1, 1, 0, 0 }, " <-" }, { { 0, 0, 1, 1 }, " ->" } };
    for (const auto& c : cases) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Реверс")).Reverse = 1;
        EquipStateRecord& st = plant.State(Item);
        st.ShownState = 1;
        st.StartCommanded = 1;
        st.Countdown = 5000;
        std::copy(c.in.begin(), c.in.end(), st.InBits.begin());
        ProcessMotor(plant.ctx, Item);
        EXPECT_EQ(st.Countdown, 10) << c.suffix;
        ProcessMotor(plant.ctx, Item);
        EXPECT_EQ(st.ShownState, 8) << c.suffix;
        EXPECT_EQ(plant.records.LogLines(),
            QStringList { Padded("Реверс") + QStringLiteral("включено(ДИСТАНЦИОННО)") + QString::fromUtf8(c.suffix) });
        EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { MachineEvent::OnRemotely });
    }

    // A stop whose control bits have dropped ends the time-out even while
    // the machine still runs down.
    MachinePlant plant;
    plant.AddMachine(Item, QStringLiteral("Реверс")).Reverse = 1;
    EquipStateRecord& st = plant.State(Item);
    st.Countdown = 1500;
    st.InBits = { 0, 1, 0, 0, 0, 0, 0, 0 };
    ProcessMotor(plant.ctx, Item);
    EXPECT_EQ(st.Countdown, 10);
}

// Commanded the second way without its feedback, the machine fails after
// the wait; the failure is its stop line only where it ran that way before.
TEST(ProcessReversible, StartWithoutFeedbackFailsAfterTheWait)
{
    for (const bool ran : { false, true }) {
        MachinePlant plant;
        plant.AddMachine(Item, QStringLiteral("Реверс 2")).Reverse = 1;
        EquipStateRecord& st = plant.State(Item);
        st.ShownState = ran ? 8 : 1;
        if (ran) {
            st.RunState = 3;
            MachineRunState(st).LoggedRun() = qint16(Logged::Commanded + 2 * Logged::PerDirection);
        }
        st.InBits = { 0, 0, 1, 0, 0, 0, 0, 0 };
        ProcessMotor(plant.ctx, Item);
        EXPECT_EQ(st.ShownState, 3) << ran;
        EXPECT_EQ(st.Countdown, StartFailureWaitMs) << ran;
        plant.Scans(20, [&] { ProcessMotor(plant.ctx, Item); });
        EXPECT_EQ(plant.records.LogLines(),
            ran ? QStringList { QStringLiteral("Реверс 2 выключено(АВАРИЯ:пускатель)") } : QStringList {})
            << ran;
        EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { MachineEvent::StarterFailure }) << ran;
    }
}

// The whole way through the scan in demonstration: the command writes the
// simulated inputs, the scan reads them and hands the machine to its processor.
TEST(MachineThroughTheScan, DemonstrationStartAndStarterFault)
{
    MachinePlant plant;
    ElementProcessors processors;
    plant.AddMachine(Item, QStringLiteral("Конвейер 1")).StartDelay = 1;
    plant.State(Item).ShownState = 1;
    ExecOnEquip(plant.ctx, Item);
    for (int k = 0; k < 11; ++k)
        RunScanCycle(plant.ctx, processors);
    EXPECT_EQ(plant.State(Item).ShownState, 8);
    EXPECT_EQ(
        plant.records.LogLines(), QStringList { Padded("Конвейер 1") + QStringLiteral("включено(ДИСТАНЦИОННО)") });

    EquipOff(plant.ctx, Item);
    for (int k = 0; k < 16; ++k)
        RunScanCycle(plant.ctx, processors);
    EXPECT_EQ(plant.State(Item).ShownState, 1);
    EXPECT_EQ(plant.records.EventCodes(Item),
        (std::vector<int> { MachineEvent::OnRemotely, MachineEvent::Off, MachineEvent::Off }));

    // The simulated starter never answers: failed 2000 ms after the control
    // came, and not written stopped again, since it has not run since.
    const QStringList lines = plant.records.LogLines();
    plant.State(Item).CmdState = 1;
    WriteEquipCommand(plant.ctx, Item, 255, 0);
    RunScanCycle(plant.ctx, processors);
    EXPECT_EQ(plant.State(Item).ShownState, 3);
    for (int k = 0; k < 20; ++k)
        RunScanCycle(plant.ctx, processors);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(QStringLiteral("Конвейер 1 выключено(АВАРИЯ:пускатель)")));
    EXPECT_EQ(plant.records.LogLines(), lines);
    EXPECT_EQ(plant.records.EventCodes(Item).back(), MachineEvent::StarterFailure);
}

}  // namespace
}  // namespace granary::test
