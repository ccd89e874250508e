// Process-device items over scans: how their two inputs turn into shown
// states, log lines, equipment events, the failure report and the bells.
#include "devices/device_collection.h"
#include "devices/device_commands.h"
#include "engine/processors/device_state.h"
#include "support/machine_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Item = 6;

// The device object of the item: counts the stream closings it is asked for.
struct ClosingRegulator : ProcessDevice, StreamRegulatorControl
{
    bool IsActiveMode() const override { return false; }
    void OpenStream() override { }
    void CloseStream() override { ++closes; }
    int closes = 0;
};

// The item as the plan holds it: a regulator, its name padded to 32 characters.
struct DevicePlant : MachinePlant
{
    DevicePlant()
    {
        cycle.TimerInterval = 100;
        AddMachine(Item, QStringLiteral("УРЗ 1"), 130, 130);
        auto device = std::make_unique<ClosingRegulator>();
        regulator = device.get();
        devices.Items[Item] = std::move(device);
    }
    ClosingRegulator* regulator = nullptr;
    EquipRecord& Eq() { return tables.Equip[Item]; }
    EquipStateRecord& St() { return State(Item); }
    void Scan(quint8 control, quint8 running, int scans = 1)
    {
        SetInputs(Item, control, running);
        Scans(scans, [&] { UpdateDeviceEquipState(ctx, Item); });
    }
    QString Line(const char* text) const { return PaddedName(QStringLiteral("УРЗ 1")) + QString::fromUtf8(text); }
};

int Code(int event)
{
    return static_cast<qint16>(event);
}

// The failure is told once (event, failure line, bell), and written in the
// daily log as the item's stop only where the item ran since its last stop
// line: one found off at the first scan, commanded and never running, is
// not written stopped again.
TEST(DeviceEquipState, AStarterFailureIsReportedOnceAndOutlivesTheReturnToRest)
{
    for (const bool offOnAlarm : { false, true }) {
        for (const bool ran : { false, true }) {
            DevicePlant plant;
            plant.Eq().BellNum = 1;
            if (offOnAlarm)
                plant.Eq().Chan[0].Flags = 0x2000;
            plant.St().ShownState = 1;
            plant.cycle.FirstCycle = true;
            plant.Scan(0, 0);
            plant.cycle.FirstCycle = false;
            QStringList lines = plant.records.LogLines();
            std::vector<int> events;
            if (ran) {
                plant.Scan(1, 1);
                lines << plant.Line("включено(ДИСТАНЦИОННО)");
                events.push_back(Code(DeviceEvent::OnRemotely));
                lines << plant.Line("выключено(АВАРИЯ:пускатель)");
            }
            events.push_back(Code(DeviceEvent::StarterFailure));
            plant.Scan(1, 0, 3);
            plant.Scan(0, 0, 2);

            EXPECT_EQ(plant.St().ShownState, 3) << offOnAlarm;
            EXPECT_EQ(plant.records.LogLines(), lines) << offOnAlarm << ran;
            EXPECT_EQ(plant.records.EventCodes(Item), events) << ran;
            EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(QStringLiteral("Авария АС! ") + PaddedName("УРЗ 1")));
            EXPECT_TRUE(plant.bellSignals.Bell1Alarm);
            EXPECT_EQ(plant.bellSignals.Bell1Ms, 15000);
            EXPECT_FALSE(plant.bellSignals.Bell2Alarm);
            // In demonstration the switch-off closes the regulator's stream, once.
            EXPECT_EQ(plant.St().OffOnAlarm != 0, offOnAlarm);
            EXPECT_EQ(plant.regulator->closes, offOnAlarm ? 1 : 0);
        }
    }
}

TEST(DeviceEquipState, StartsAndStopsSayTheirOrigin)
{
    const struct
    {
        const char* name;
        quint8 control;
        quint8 running;
        qint16 routeState;
        qint16 shown;
        const char* text;
        int event;
    } cases[] = {
        { "by hand", 0, 1, 0, 2, "включено(ВРУЧНУЮ)", DeviceEvent::OnByHand },
        { "remotely", 1, 1, 0, 8, "включено(ДИСТАНЦИОННО)", DeviceEvent::OnRemotely },
        { "in a route", 1, 1, 4, 7, "включено(МАРШРУТНЫЙ ПУСК)", DeviceEvent::OnByRoute },
    };
    for (const auto& c : cases) {
        DevicePlant plant;
        plant.Eq().Deblock = 1;
        plant.St().ShownState = 1;
        plant.St().RouteState = c.routeState;
        plant.Scan(c.control, c.running, 3);
        EXPECT_EQ(plant.St().ShownState, c.shown) << c.name;
        EXPECT_EQ(plant.St().RunState, 2 * c.control + c.running) << c.name;
        EXPECT_EQ(plant.records.LogLines(), QStringList { plant.Line(c.text) }) << c.name;
        EXPECT_EQ(plant.records.EventCodes(Item), std::vector<int> { Code(c.event) }) << c.name;
        if (c.control) {
            EXPECT_EQ(plant.St().Blocked, 1) << c.name;
        }
    }
}

TEST(DeviceEquipState, ARouteStartEndsWithTheRouteStop)
{
    DevicePlant plant;
    plant.St().ShownState = 1;
    plant.St().RouteState = 6;
    plant.Scan(1, 1);
    plant.Scan(0, 0, 2);
    EXPECT_EQ(plant.records.LogLines(),
        (QStringList { plant.Line("включено(МАРШРУТНЫЙ ПУСК)"), plant.Line("выключено(ОСТАНОВКА МАРШРУТА)") }));
    EXPECT_EQ(
        plant.records.EventCodes(Item), (std::vector<int> { Code(DeviceEvent::OnByRoute), Code(DeviceEvent::Off) }));
    EXPECT_EQ(plant.St().ShownState, 1);
}

TEST(DeviceEquipState, RepairAndTheHoldOffStopTheEvaluation)
{
    DevicePlant plant;
    plant.Eq().RepairMark = -1;
    plant.cycle.FirstCycle = true;
    plant.Scan(0, 0);
    plant.cycle.FirstCycle = false;
    EXPECT_EQ(plant.St().InRepair, 1);
    plant.Scan(1, 1);
    EXPECT_TRUE(plant.records.LogLines().isEmpty());

    DevicePlant held;
    held.St().ShownState = 1;
    held.St().Countdown = 250;
    held.Scan(0, 1, 2);  // 250 → 150 → 50: held
    EXPECT_EQ(held.St().ShownState, 1);
    EXPECT_EQ(held.St().RunState, 0);
    held.Scan(0, 1);  // the hold-off runs out and this scan evaluates
    EXPECT_EQ(held.St().Countdown, 0);
    EXPECT_EQ(held.St().ShownState, 2);
}

}  // namespace
}  // namespace granary::test
