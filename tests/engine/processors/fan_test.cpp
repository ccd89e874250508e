// Fans over scans: the reduced machine evaluation with its immediate failure.
#include "engine/processors/fan.h"
#include "engine/processors/motor.h"
#include "interlocks/sensor_reactions.h"
#include "plant/machine_view.h"
#include "support/machine_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Fan = 4;

struct FanPlant : MachinePlant
{
    FanPlant() { AddMachine(Fan, QStringLiteral("Вентилятор 1"), 20, 5).BellNum = 1; }
    void Scan() { ProcessFan(ctx, Fan); }
    EquipStateRecord& st = State(Fan);
    const QString padded = PaddedName(QStringLiteral("Вентилятор 1"));
};

TEST(ProcessFan, StatesOverScans)
{
    FanPlant plant;
    EquipStateRecord& st = plant.st;
    st.ShownState = 1;
    const struct
    {
        quint8 control;
        quint8 feedback;
        qint16 routeState;
        qint16 shown;
        const char* text;  // the log line added, "" for none
        int event;
    } steps[] = {
        { 0, 1, 0, 2, "включено(ВРУЧНУЮ)", MachineEvent::OnByHand },
        { 0, 1, 0, 2, "", 0 },
        { 0, 0, 0, 1, "выключено", MachineEvent::Off },
        { 1, 1, 0, 8, "включено(ДИСТАНЦИОННО)", MachineEvent::OnRemotely },
        { 1, 1, 0, 8, "", 0 },
        { 0, 0, 4, 1, "выключено(ОСТАНОВКА МАРШРУТА)", MachineEvent::Off },
        { 1, 1, 4, 7, "включено(МАРШРУТНЫЙ ПУСК)", MachineEvent::OnByRoute },
        // An unconfigured row is not evaluated at all.
        { 255, 1, 0, 7, "", 0 },
    };
    int step = 0;
    QStringList lines;
    std::vector<int> events;
    for (const auto& s : steps) {
        plant.SetInputs(Fan, s.control, s.feedback);
        st.RouteState = s.routeState;
        plant.Scan();
        if (*s.text) {
            lines << plant.padded + QString::fromUtf8(s.text);
            events.push_back(s.event);
        }
        EXPECT_EQ(st.ShownState, s.shown) << "step " << step;
        EXPECT_EQ(plant.records.LogLines(), lines) << "step " << step;
        EXPECT_EQ(plant.records.EventCodes(Fan), events) << "step " << step;
        ++step;
    }
}

// A route drawing has shown the running fan stopped (1) before its off
// command took effect. The stop of a fan whose start was logged is logged and
// archived all the same, once, as the route's when its route marked it; a fan
// that never ran is not recorded stopped, marked or not.
TEST(ProcessFan, AStopIsRecordedWhateverTheFanWasShownOnlyWhenItRan)
{
    for (const bool ran : { true, false }) {
        for (const double mark : { 1.0, 0.0 }) {
            FanPlant plant;
            EquipStateRecord& st = plant.st;
            st.ShownState = 1;
            st.RunState = ran ? 3 : 0;
            st.PrevRunState = ran ? 3 : 0;
            st.DValue = mark;
            plant.SetInputs(Fan, 0, 0);
            plant.Scans(3, [&] { plant.Scan(); });

            const bool marked = mark == 1.0;
            const QString text = marked ? QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)") : QStringLiteral("выключено");
            EXPECT_EQ(plant.records.LogLines(), ran ? QStringList { plant.padded + text } : QStringList {})
                << ran << " " << mark;
            EXPECT_EQ(plant.records.EventCodes(Fan), ran ? std::vector<int> { MachineEvent::Off } : std::vector<int> {})
                << ran << " " << mark;
            EXPECT_EQ(st.ShownState, 1) << ran << " " << mark;
            EXPECT_EQ(st.DValue, 0.0) << ran << " " << mark;
        }
    }
}

// The last scan saw the fan's feedback, its start unwritten (found running
// by hand as it was drawn, or drawn by another station's route): its stop
// is written once; a fan whose feedback never came gets no stop line.
TEST(ProcessFan, AStopTheScanSawIsWrittenOnceWhateverItsStart)
{
    const struct
    {
        qint16 lastInputs;
        qint16 shown;
        qint16 routeState;
        const char* text;  // "" for none
    } cases[] = {
        { 1, 2, 0, "выключено" },
        { 3, 8, 0, "выключено" },
        { 3, 7, 4, "выключено(ОСТАНОВКА МАРШРУТА)" },
        { 3, 1, 0, "выключено" },
        { 2, 7, 4, "" },
        { 0, 7, 4, "" },
    };
    for (const auto& c : cases) {
        FanPlant plant;
        EquipStateRecord& st = plant.st;
        st.RunState = c.lastInputs;
        st.ShownState = c.shown;
        st.RouteState = c.routeState;
        plant.SetInputs(Fan, 0, 0);
        plant.Scans(3, [&] { plant.Scan(); });

        const bool written = *c.text != 0;
        EXPECT_EQ(plant.records.LogLines(),
            written ? QStringList { plant.padded + QString::fromUtf8(c.text) } : QStringList {})
            << c.lastInputs << " " << c.shown;
        EXPECT_EQ(plant.records.EventCodes(Fan), written ? std::vector<int> { MachineEvent::Off } : std::vector<int> {})
            << c.lastInputs << " " << c.shown;
        EXPECT_EQ(st.ShownState, 1) << c.lastInputs << " " << c.shown;
    }
}

// The operator's own start (his mark) is written as his under a route too,
// once: the route's next start of the fan, after a stop or after his start
// failed, is the route's.
TEST(ProcessFan, TheOperatorsStartUnderARouteIsHisOnce)
{
    for (const bool failed : { false, true }) {
        FanPlant plant;
        EquipStateRecord& st = plant.st;
        st.ShownState = 1;
        st.RouteState = 4;
        MachineRunState(st).CommandOrigin() = OperatorStartOrigin;
        QStringList lines;
        if (failed) {
            // Its running input never came: the failure is not its stop.
            plant.SetInputs(Fan, 1, 0);
            plant.Scan();
        } else {
            plant.SetInputs(Fan, 1, 1);
            plant.Scans(2, [&] { plant.Scan(); });
            lines << plant.padded + QStringLiteral("включено(ДИСТАНЦИОННО)");
            plant.SetInputs(Fan, 0, 0);
            plant.Scan();
            lines << plant.padded + QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)");
        }
        plant.SetInputs(Fan, 1, 1);
        plant.Scans(2, [&] { plant.Scan(); });
        lines << plant.padded + QStringLiteral("включено(МАРШРУТНЫЙ ПУСК)");
        EXPECT_EQ(plant.records.LogLines(), lines) << failed;
        EXPECT_EQ(st.ShownState, 7) << failed;
    }
}

// The failure is told at once. Written in the daily log it is the fan's
// stop: only a fan that ran (its start written, or its running input seen
// by the last scan) since its last stop line gets that line.
TEST(ProcessFan, ControlWithoutFeedbackFailsAtOnce)
{
    const struct
    {
        const char* name;
        qint16 lastInputs;  // the input state the last scan saw
        qint16 logged;  // how the daily log last reported the fan
        bool written;
    } cases[] = {
        { "running, its start written", 3, Logged::Commanded, true },
        { "its start not yet written", 3, Logged::Off, true },
        { "its running input never came", 0, Logged::Off, false },
    };
    for (const auto& c : cases) {
        for (const bool offOnAlarm : { false, true }) {
            FanPlant plant;
            EquipStateRecord& st = plant.st;
            st.ShownState = 8;
            st.RunState = c.lastInputs;
            MachineRunState(st).LoggedRun() = c.logged;
            st.BellArmed = -1;
            st.OffOnAlarm = offOnAlarm ? -1 : 0;
            plant.SetInputs(Fan, 1, 0);
            plant.Scans(3, [&] { plant.Scan(); });

            EXPECT_EQ(st.ShownState, 3) << c.name;
            EXPECT_EQ(plant.records.LogLines(),
                c.written ? QStringList { plant.padded + QStringLiteral("выключено(АВАРИЯ:пускатель)") }
                          : QStringList {})
                << c.name;
            EXPECT_EQ(plant.records.EventCodes(Fan), std::vector<int> { MachineEvent::StarterFailure }) << c.name;
            EXPECT_TRUE(
                plant.mainWindow.FailureMsg.startsWith(QStringLiteral("Авария АС! ") + plant.padded + QLatin1Char('[')))
                << c.name;
            EXPECT_EQ(plant.journal.RecentAlarms.size(), 1) << c.name;
            EXPECT_EQ(plant.bellSignals.Bell1Ms, FailureBellMs) << c.name;
            // Switched off with a 2000 ms time-out when the fan is set to;
            // that scan's cycle was taken off the next two scans.
            EXPECT_EQ(st.Countdown, offOnAlarm ? 1800 : 0) << c.name;
        }
    }
}

TEST(ProcessFan, ALastingTripIsReactedToOnce)
{
    FanPlant plant;
    EquipStateRecord& st = plant.st;
    SensorRecord& sensor = *plant.tables.Sensors.At(Fan, 1);
    sensor.Kind = 1;
    sensor.Addr[0] = { 0, 3, 1, 1 };
    sensor.Flags[0] = SensorAction::Message;
    sensor.Texts[0] = QStringLiteral("ТОК     ");
    st.ShownState = 8;
    plant.SetInputs(Fan, 1, 1);
    plant.images.InputBits.Set(0, 2, 0, 0);
    plant.Scans(5, [&] { plant.Scan(); });
    const QString alarm = QStringLiteral("Вентилятор 1  (АВАРИЯ:ТОК)");
    // The branch still shows the fan running after the reaction.
    EXPECT_EQ(
        plant.records.LogLines(), (QStringList { alarm, plant.padded + QStringLiteral("включено(ДИСТАНЦИОННО)") }));
    EXPECT_EQ(plant.journal.RecentAlarms.size(), 1);
    EXPECT_EQ(st.ShownState, 8);

    // Cleared, then tripped again: a new trip, a new reaction.
    plant.images.InputBits.Set(1, 2, 0, 0);
    plant.Scan();
    plant.images.InputBits.Set(0, 2, 0, 0);
    plant.Scans(3, [&] { plant.Scan(); });
    EXPECT_EQ(plant.records.LogLines().count(alarm), 2);
}

TEST(ProcessFan, RepairComesAfterTheTimeOutAndOnlyWhenOff)
{
    const struct
    {
        quint8 feedback;
        quint8 inRepair;
    } cases[] = { { 0, 1 }, { 1, 0 } };
    for (const auto& c : cases) {
        FanPlant plant;
        plant.tables.Equip[Fan].RepairMark = -1;
        plant.cycle.FirstCycle = true;
        plant.SetInputs(Fan, 0, c.feedback);
        plant.Scan();
        EXPECT_EQ(plant.st.InRepair, c.inRepair) << int(c.feedback);
        EXPECT_EQ(plant.st.ShownState, c.inRepair ? 4 : 2) << int(c.feedback);
    }

    // A fan in repair still counts its command time-out down.
    FanPlant plant;
    plant.st.InRepair = 1;
    plant.st.Countdown = 150;
    plant.SetInputs(Fan, 1, 1);
    plant.Scans(2, [&] { plant.Scan(); });
    EXPECT_EQ(plant.st.Countdown, 0);
    EXPECT_TRUE(plant.records.LogLines().isEmpty());
}

}  // namespace
}  // namespace granary::test
