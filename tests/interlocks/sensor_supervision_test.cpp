// Sensors over scans: trip delays, latches and pulse monitors of the running
// supervision, the start permission with its tolerated trips and start
// delays, the bunker and sensor-element checks, and the reactions to a trip.
#include "alarms/alarm_bells.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/sensor_warn.h"
#include "interlocks/start_permission.h"
#include "model/equip_kinds.h"
#include "alarms/failure_messages.h"
#include "support/machine_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Item = 3;
constexpr ChanRecord InputA { 0, 1, 2, 3 };
constexpr ChanRecord InputB { 0, 1, 2, 4 };
constexpr ChanRecord InputC { 0, 1, 2, 5 };

struct SensorPlant : MachinePlant
{
    SensorPlant()
    {
        tables.Sensors.Resize(tables.EquipCount);
        AddMachine(Item, QStringLiteral("Конвейер 1"));
        cycle.CycleTimeMs = 200;
    }

    SensorRecord& Sensor(int slot, quint8 kind, qint16 flags0 = 0, qint16 delay = 0)
    {
        SensorRecord& s = *tables.Sensors.At(Item, slot);
        s.Kind = kind;
        s.Addr = { InputA, InputB, InputC };
        s.Flags[0] = flags0;
        tables.Sensors.TimeAt(Item, slot)->Delays[0] = delay;
        return s;
    }
    void Input(const ChanRecord& a, int value) { images.InputBits.Set(quint8(value), a.Controller - 1, a.Card - 1, a.Channel - 1); }
    SensorItemState& Run() { return sensorReactions.Item(Item); }
};

// The delayed binary trip: reported once per episode, when its countdown runs
// out; the latch then holds the re-armed countdown until the input was normal.
TEST(EvaluateSensor, ADelayedBinaryTripIsReportedOncePerEpisode)
{
    SensorPlant p;
    p.Sensor(0, 1, 0, 3);
    p.Input(InputA, 0);  // normal level 1: 0 is the trip level
    for (int call = 1; call <= 15; ++call)
        ASSERT_EQ(EvaluateSensor(p.ctx, Item, 0), 0) << "call " << call;
    EXPECT_EQ(p.Run().Countdown[0], 200);
    EXPECT_EQ(EvaluateSensor(p.ctx, Item, 0), 1) << "call 16";
    EXPECT_EQ(p.Run().TripCode, 128);
    EXPECT_TRUE(p.Run().Latch[0]);
    EXPECT_EQ(p.State(Item).SensorTrip, 1);
    for (int call = 17; call <= 40; ++call)
        ASSERT_EQ(EvaluateSensor(p.ctx, Item, 0), 0) << "call " << call;
    EXPECT_EQ(p.Run().Countdown[0], 3000) << "held by the latch";

    p.Input(InputA, 1);
    EXPECT_EQ(EvaluateSensor(p.ctx, Item, 0), 0);
    EXPECT_FALSE(p.Run().Latch[0]);
    EXPECT_EQ(p.Run().Countdown[0], 0);
    EXPECT_EQ(p.Run().TripCode, 0);
    EXPECT_EQ(p.Run().PrevTripCode, 128);
}

// Trip levels by kind and NormLow, the same at a start and while running; a
// sensor in repair never trips; without a delay a trip repeats on every scan.
TEST(EvaluateSensor, TripLevelsAreTheSameAtAStartAndWhileRunning)
{
    const struct
    {
        const char* name;
        quint8 kind;
        qint16 flags;
        int input;
        bool trips;
    } cases[] = {
        { "binary, normal 1, input 0", 1, 0, 0, true },
        { "binary, normal 1, input 1", 1, 0, 1, false },
        { "binary NormLow, input 1", 1, SensorFlag::NormLow, 1, true },
        { "binary NormLow, input 0", 1, SensorFlag::NormLow, 0, false },
        { "period sensor NormLow, input 0", 4, SensorFlag::NormLow, 0, true },
        { "period sensor NormLow, input 1", 4, SensorFlag::NormLow, 1, false },
        { "binary in repair", 1, SensorFlag::Repair, 0, false },
        { "period sensor in repair", 4, SensorFlag::Repair, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SensorPlant p;
        p.Sensor(0, c.kind, c.flags);
        p.Input(InputA, c.input);
        for (int scan = 0; scan < 3; ++scan)
            EXPECT_EQ(CheckRunSensors(p.ctx, Item), c.trips ? 1 : 0);
        EXPECT_EQ(HasTrippedSensor(p.ctx, Item), c.trips ? 1 : 0);
        if (c.trips) {
            EXPECT_EQ(p.Run().TripCode, 1) << "a start trip of a binary sensor";
        }
    }
}

// A combined sensor trips by the state word of its input combination; bit
// 0x0008 never counts and a state in repair never trips.
TEST(EvaluateSensor, CombinedSensorsTripByTheirStateWord)
{
    const struct
    {
        qint16 word;
        bool trips;
    } cases[] = { { 0, false }, { 0x0008, false }, { 0x0001, true }, { qint16(0x8001), false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        SensorPlant p;
        p.Sensor(4, 2).Flags[3] = c.word;
        p.Input(InputA, 1);
        p.Input(InputB, 1);
        EXPECT_EQ(EvaluateSensor(p.ctx, Item, 4), c.trips ? 1 : 0);
        EXPECT_EQ(p.State(Item).SensorTrip, c.trips ? 5 : 0);
        EXPECT_EQ(p.Run().TripCode, c.trips ? 3 : 0);
        EXPECT_EQ(p.Run().SensorCodes[4], 3);
    }
    SensorPlant p;
    p.Sensor(0, 3);
    p.Input(InputA, 0);
    p.Input(InputB, 1);
    p.Input(InputC, 1);
    EXPECT_EQ(SensorStateCode(p.ctx, Item, 0), 3);
    EXPECT_EQ(SensorInputState(p.ctx, Item, 0), -1);
    p.Sensor(1, 2);
    p.Input(InputA, 1);
    p.Input(InputB, 0);
    EXPECT_EQ(SensorInputState(p.ctx, Item, 1), 2);
}

// The first tripped slot is reported, unless a binary switch-off sensor trips:
// that one at once, and the later slots wait for the next scan.
TEST(CheckRunSensors, ReportsTheFirstTripOrABinarySwitchOffAtOnce)
{
    SensorPlant p;
    p.Sensor(2, 2).Flags[2] = SensorAction::Message;  // inputs 1, 0: code 2
    p.Sensor(5, 1);
    p.Input(InputA, 1);
    p.Input(InputB, 0);
    p.tables.Sensors.At(Item, 5)->Addr[0] = InputB;  // reads 0: trips
    EXPECT_EQ(CheckRunSensors(p.ctx, Item), 1);
    EXPECT_EQ(p.State(Item).SensorTrip, 3);
    EXPECT_EQ(p.Run().TripCode, 2);

    p.Sensor(7, 1, SensorAction::SwitchOff).Addr[0] = InputB;
    p.Sensor(9, 1, 0, 5).Addr[0] = InputB;  // delayed: its countdown shows whether it ran
    EXPECT_EQ(CheckRunSensors(p.ctx, Item), 1);
    EXPECT_EQ(p.State(Item).SensorTrip, 8);
    EXPECT_EQ(p.Run().TripCode, 128);
    EXPECT_EQ(p.Run().Countdown[9], 0) << "slot 9 is not evaluated on that scan";
}

TEST(EvaluateSensor, APulseMonitorTripsWhenTheInputStandsStill)
{
    SensorPlant p;
    p.Sensor(0, 1, SensorAction::PulseMonitor, 1);
    for (int scan = 0; scan < 20; ++scan) {
        p.Input(InputA, scan % 2 == 0 ? 1 : 0);
        ASSERT_EQ(EvaluateSensor(p.ctx, Item, 0), 0) << scan;
    }
    // Standing still: 1000 ms counted down in 200 ms steps, then the trip.
    int trippedAt = 0;
    for (int scan = 1; scan <= 10 && trippedAt == 0; ++scan)
        trippedAt = EvaluateSensor(p.ctx, Item, 0) == 1 ? scan : 0;
    EXPECT_EQ(trippedAt, 6);
    EXPECT_EQ(p.Run().TripCode, 128);

    SensorPlant q;
    q.Sensor(0, 1, SensorAction::PulseMonitor, 0);
    q.Input(InputA, 0);
    EXPECT_EQ(EvaluateSensor(q.ctx, Item, 0), 1) << "no delay: the first look without a change trips";
}

TEST(EvaluateSensor, SuppressedSensorsHoldTheirInputsNormalInDemonstration)
{
    SensorPlant p;
    p.settings.WorkMode = false;
    p.sensorReactions.SensorsSuppressed = true;
    p.controllers.MaxNumSlots = 8;
    p.Sensor(0, 1);
    p.Input(InputA, 0);
    EXPECT_EQ(HasTrippedSensor(p.ctx, Item), 0);
    EXPECT_EQ(CheckRunSensors(p.ctx, Item), 0);
    EXPECT_EQ(p.images.InputWords(0, 1) & p.settings.BitMasks[2], p.settings.BitMasks[2])
        << "the input of a sensor with normal level 1 is set";
}

// Start permission of a tolerated trip: a sluice gate or a flagged bunker gets
// its start delay, and the running supervision counts that down before the
// trip counts, provided the sensor has a trip delay.
TEST(HasTrippedSensor, ATolerantTripArmsTheStartDelay)
{
    SensorPlant p;
    p.tables.Equip[Item].PictureType = PictureKind::SluiceGate;
    p.Sensor(1, 1, SensorFlag::IgnoreAtStart, 1).StartDelay = 5;
    p.Input(InputA, 0);
    EXPECT_EQ(HasTrippedSensor(p.ctx, Item), 0);
    EXPECT_EQ(p.Run().Countdown[1], 5000);
    int trippedAt = 0;
    for (int scan = 1; scan <= 40 && trippedAt == 0; ++scan)
        trippedAt = CheckRunSensors(p.ctx, Item) == 1 ? scan : 0;
    EXPECT_EQ(trippedAt, 25) << "5000 ms in 200 ms scans";

    SensorPlant b;
    EquipRecord& bunker = b.tables.Equip[Item];
    bunker.PictureType = PictureKind::Bunker;
    bunker.Flags = 0x4000;
    bunker.StartDelay = 7;
    b.Sensor(3, 1, SensorFlag::IgnoreAtStart);
    b.Input(InputA, 0);
    EXPECT_EQ(HasTrippedSensor(b.ctx, Item), 0);
    EXPECT_EQ(b.Run().Countdown[0], 7000) << "slot 0's countdown, whatever slot tripped";
    EXPECT_EQ(b.State(Item).SensorTrip, 0);
}

TEST(HasTrippedSensor, AStandardModbusSensorReadsItsShiftedRegister)
{
    SensorPlant p;
    p.modbus.InpRegShift = 2;
    SensorRecord& s = p.Sensor(0, 1, SensorFlag::NormLow);
    s.Source = 3;
    s.Addr[0] = { 0, 3, 10, 4 };
    p.images.ModbusRegA.Set(qint16(~4), 2, 12);
    EXPECT_EQ(HasTrippedSensor(p.ctx, Item), 0);
    p.images.ModbusRegA.Set(qint16(4), 2, 12);
    EXPECT_EQ(HasTrippedSensor(p.ctx, Item), 1);
}

TEST(ReportStartBlocked, NamesTheItemAndTheSensorTrimmed)
{
    SensorPlant p;
    p.tables.Equip[Item].Name = PaddedName(QStringLiteral("  Нория 2"));
    p.Sensor(2, 2).Flags[1] = SensorAction::Message;
    p.tables.Sensors.At(Item, 2)->Texts[1] = QStringLiteral(" подпор ");
    p.Input(InputA, 0);
    p.Input(InputB, 1);
    ASSERT_EQ(HasTrippedSensor(p.ctx, Item), 1);
    ReportStartBlocked(p.ctx, Item);
    const QString text = QStringLiteral("ВКЛЮЧЕНИЕ НЕВОЗМОЖНО:  Нория 2(подпор)!");
    EXPECT_EQ(p.records.LogLines(), QStringList { text });
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(text + QLatin1Char('['))) << p.mainWindow.FailureMsg.toStdString();
    EXPECT_TRUE(p.journal.RecentAlarms.isEmpty()) << "a refused start is not journaled";
    EXPECT_EQ(p.State(Item).ShownState, 9);
    EXPECT_EQ(p.sensorReactions.SensorMsg, QStringLiteral("подпор"));
    EXPECT_EQ(MarkSensorFailure(p.ctx, Item), QStringLiteral("подпор"));
    EXPECT_EQ(TrippedSensorText(p.ctx, Item), QStringLiteral("подпор")) << "state 1 has Message";
}

// Bunker and sensor-element checks count the trip delay once, then report the
// kept trip at once until the input is back at its normal level.
TEST(CheckSensorsNorm, TheBunkerCheckKeepsItsTripUntilNormal)
{
    SensorPlant p;
    p.cycle.CycleTimeMs = 500;
    p.Sensor(0, 1, 0, 2);
    p.Input(InputA, 0);
    const int expected[] = { 0, 0, 0, 0, 1, 1, 1 };
    for (size_t call = 0; call < std::size(expected); ++call) {
        const qint16 r = CheckSensorsNorm(p.ctx, Item, 0);
        p.State(Item).SensorTrip = r;  // the scan stores the result
        EXPECT_EQ(r, expected[call]) << "call " << call + 1;
    }
    EXPECT_TRUE(p.sensorReactions.SensorNormHigh);
    p.Input(InputA, 1);
    EXPECT_EQ(CheckSensorsNorm(p.ctx, Item, 0), 0);
    EXPECT_EQ(p.State(Item).SensorTrip, 0);
    EXPECT_EQ(p.Run().Countdown[0], 0);

    SensorPlant w;
    w.Sensor(3, 1, SensorFlag::NormLow);
    w.Input(InputA, 1);
    for (int slot = 0; slot < 8; ++slot)
        CheckSensorsWarn(w.ctx, Item, slot);
    const std::array<quint8, 4> marks { 0, 0, 0, 1 };
    EXPECT_EQ((std::array<quint8, 4> { w.State(Item).Sensors.TripMarks[0], w.State(Item).Sensors.TripMarks[1],
                  w.State(Item).Sensors.TripMarks[2], w.State(Item).Sensors.TripMarks[3] }),
        marks);
    CheckSensorsWarn(w.ctx, Item, 3);
    EXPECT_FALSE(w.sensorReactions.SensorNormHigh) << "NormLow: normal level 0";
    EXPECT_EQ(CheckSensorsWarn(w.ctx, Item, 9), 0) << "only slots 0..7 carry a mark";
}

// A running conveyor's first binary switch-off trip: message, journal, log,
// one event, the bell and the switch-off, once; the next scans add nothing.
TEST(SensorTripAction, AFirstTripIsReportedAndActedOnOnce)
{
    SensorPlant p;
    p.settings.BellPresent = true;
    EquipRecord& eq = p.tables.Equip[Item];
    eq.BellNum = 1;
    EquipStateRecord& st = p.State(Item);
    st.BellArmed = -1;
    st.RunState = 3;
    st.ScanCount = 100;
    st.ShownState = 7;
    SensorRecord& s = p.Sensor(0, 1, SensorAction::SwitchOff | SensorAction::Message | SensorAction::Bell);
    s.Texts[0] = QStringLiteral("обрыв   ");
    p.Input(InputA, 0);

    ASSERT_EQ(CheckRunSensors(p.ctx, Item), 1);
    SensorTripAction(p.ctx, Item);
    EXPECT_EQ(st.SensorTrip & 0x80, 0x80) << "marked as switched off";
    EXPECT_EQ(st.StopFlag, -1);
    // The scan looks again before the machine has stopped: nothing more.
    for (int scan = 0; scan < 2; ++scan) {
        if (CheckRunSensors(p.ctx, Item) > 0)
            SensorTripAction(p.ctx, Item);
    }
    const QString message = QStringLiteral("Конвейер 1  (АВАРИЯ:обрыв)");
    EXPECT_EQ(p.records.LogLines(), QStringList { message });
    EXPECT_EQ(p.journal.RecentAlarms.size(), 1);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(message + QLatin1Char('[')));
    EXPECT_EQ(p.records.EventCodes(Item), std::vector<int> { -32767 });
    EXPECT_TRUE(p.bellSignals.Bell1Alarm);
    EXPECT_EQ(p.bellSignals.Bell1Ms, 15000);
    EXPECT_EQ(st.ShownState, 9);
    EXPECT_EQ(p.sensorReactions.Item(Item).SensorAlarm, 1);
}

TEST(SensorTripAction, WithoutSwitchOffReportsAndArchivesOnly)
{
    SensorPlant p;
    EquipStateRecord& st = p.State(Item);
    st.RunState = 3;
    st.ScanCount = 100;
    p.Sensor(0, 1, SensorAction::Message).Texts[0] = QStringLiteral("сход");
    p.Input(InputA, 0);
    ASSERT_EQ(CheckRunSensors(p.ctx, Item), 1);
    SensorTripAction(p.ctx, Item);
    SensorTripAction(p.ctx, Item);
    EXPECT_EQ(p.records.LogLines(), QStringList { QStringLiteral("Конвейер 1  (АВАРИЯ:сход)") });
    EXPECT_EQ(p.records.EventCodes(Item), std::vector<int> { -32767 });
    EXPECT_EQ(st.StopFlag, 0);
    EXPECT_EQ(st.ScanCount, 102);

    // The scan cleared the report while the sensor stayed in the same state:
    // the picture again, nothing else.
    st.SensorTrip2 = 0;
    st.ShownState = 7;
    ASSERT_EQ(CheckRunSensors(p.ctx, Item), 1);  // no delay: 128 again
    SensorTripAction(p.ctx, Item);
    EXPECT_EQ(p.records.LogLines().size(), 1);
    EXPECT_EQ(st.ShownState, 9);
    EXPECT_EQ(st.SensorTrip2, st.SensorTrip);

    st.ScanCount = 32768;
    SensorTripAction(p.ctx, Item);
    EXPECT_EQ(st.ScanCount, 1024);
}

TEST(ReportDeviceFailure, ReportsTheSensorThatBlockedAPendingStart)
{
    SensorPlant p;
    p.Sensor(1, 1).Texts[0] = QStringLiteral(" перегрев");
    p.Input(InputA, 0);
    ASSERT_EQ(HasTrippedSensor(p.ctx, Item), 1);
    ReportDeviceFailure(p.ctx, Item);
    const QString message = QStringLiteral("АВАРИЯ УСТРОЙСТВА:  Конвейер 1(перегрев)!");
    EXPECT_EQ(p.records.LogLines(), QStringList { message });
    EXPECT_EQ(p.journal.RecentAlarms.size(), 1);
    EXPECT_EQ(p.records.EventCodes(Item), std::vector<int> { -32766 });
    EXPECT_EQ(p.sensorReactions.Item(Item).TripEvent, 0);
}

// CloseBeginGate stops the marked begin machines of every route the item is in.
TEST(SensorTripAction, CloseBeginGateStopsTheMarkedBeginMachinesOfItsRoutes)
{
    SensorPlant p;
    constexpr int Begin = 8;
    constexpr int Other = 9;
    p.AddMachine(Begin, QStringLiteral("Нория 8")).Flags = 1;
    p.AddMachine(Other, QStringLiteral("Нория 9"));
    for (const int r : { 1, 4 }) {
        RouteListRecord& list = p.tables.Routes[size_t(r)].Equipment;
        list.Count = 2;
        list.Items[0] = qint16(1024 * r + Begin);
        list.Items[1] = qint16(1024 * r + Other);
    }
    EquipStateRecord& st = p.State(Item);
    st.RouteMarks[1] = 1;
    st.RouteMarks[4] = 1;
    p.Sensor(0, 1, SensorAction::CloseBeginGate);
    p.Input(InputA, 0);
    ASSERT_EQ(CheckRunSensors(p.ctx, Item), 1);
    SensorTripAction(p.ctx, Item);
    EXPECT_EQ(p.State(Begin).CmdFlag, 1);
    EXPECT_EQ(p.State(Other).CmdFlag, 0);
}

}  // namespace
}  // namespace granary::test
