#include "interlocks/sensor_input.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/start_permission.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace granary {
namespace {

constexpr int Item = 3;

// A machine with one binary sensor in slot 0 on `source` at `addr`.
struct SensorPlant : test::PlantFixture
{
    SensorPlant(quint8 source, ChanRecord addr, qint16 flags, qint16 subnet = 0)
    {
        tables.Sensors.Resize(tables.EquipCount);
        AddItem(Item, 1, 15).Subnet = subnet;
        SensorRecord& s = *tables.Sensors.At(Item, 0);
        s.Kind = 1;
        s.Source = source;
        s.Addr[0] = addr;
        s.Flags[0] = flags;
        modbus.InpRegShift = 5;
    }

    std::optional<int> Read() { return ReadSensorInput(ctx, tables.Equip[Item], *tables.Sensors.At(Item, 0), tables.Sensors.At(Item, 0)->Addr[0]); }
    bool TripsRunning() { return CheckRunSensors(ctx, Item) == 1; }
    bool BlocksStart() { return HasTrippedSensor(ctx, Item) > 0; }

    PlantContext ctx = Context();
};

// Every source the sensors use, read by the running-trip check and by the
// start permission: a sensor whose trip level is 1 trips both exactly when
// the word or bit it addresses is set, and neither when only the other bits are.
TEST(SensorInput, RunningTripAndStartPermissionReadEverySourceAlike)
{
    struct Case
    {
        const char* name;
        quint8 source;
        ChanRecord addr;
        qint16 subnet;
        // Writes the input: `on` sets the addressed bit, off sets every other bit.
        std::function<void(Images&, bool on)> write;
    };
    const Case cases[] = {
        { "own inputs", 0, { 0, 2, 3, 4 }, 0, [](Images& i, bool on) { i.InputBits.Set(quint8(on ? 1 : 0), 1, 2, 3); } },
        { "second branch", 0, { 0, 2, 3, 4 }, 1,
            [](Images& i, bool on) { i.InputBits2.Set(quint8(on ? 1 : 0), 1, 2, 3); } },
        // 2: holding register `card`, mask = channel.
        { "holding register", 2, { 0, 2, 10, 4 }, 0,
            [](Images& i, bool on) { i.ModbusRegB.Set(qint16(on ? 4 : ~4), 1, 10); } },
        // 3: coil register `card` + InpRegShift (5), mask = channel.
        { "coil register", 3, { 0, 2, 10, 4 }, 0, [](Images& i, bool on) { i.ModbusRegA.Set(qint16(on ? 4 : ~4), 1, 15); } },
        // 4, 6, 7: register `card - 1`, mask = channel - 1.
        { "holding register, zero-based", 4, { 0, 2, 10, 5 }, 0,
            [](Images& i, bool on) { i.ModbusRegB.Set(qint16(on ? 4 : ~4), 1, 9); } },
        { "register image D, zero-based", 5, { 0, 2, 10, 5 }, 0,
            [](Images&, bool) {} },
        { "discrete input, zero-based", 6, { 0, 2, 10, 5 }, 0,
            [](Images& i, bool on) { i.ModbusRegC.Set(qint16(on ? 4 : ~4), 1, 9); } },
        { "coil, zero-based", 7, { 0, 2, 10, 5 }, 0,
            [](Images& i, bool on) { i.ModbusRegA.Set(qint16(on ? 4 : ~4), 1, 9); } },
    };
    for (const Case& c : cases) {
        for (const bool on : { true, false }) {
            SCOPED_TRACE(testing::Message() << c.name << (on ? ", set" : ", clear"));
            SensorPlant plant(c.source, c.addr, SensorFlag::NormLow, c.subnet);
            c.write(plant.images, on);
            if (c.source == 5)  // image D belongs to the field buses
                plant.busImages.ModbusRegD.Set(qint16(on ? 4 : ~4), 1, 9);
            EXPECT_EQ(plant.Read(), std::optional<int>(on ? 1 : 0));
            EXPECT_EQ(plant.TripsRunning(), on);
            EXPECT_EQ(plant.BlocksStart(), on);
        }
    }
}

// An address outside its image, or one that fails the address check, has no
// value: with trip level 0, a read of 0 would trip the sensor and block the start.
TEST(SensorInput, AnAddressOutsideItsImageHasNoValue)
{
    struct Case
    {
        const char* name;
        quint8 source;
        ChanRecord addr;
        qint16 subnet;
    };
    const Case cases[] = {
        { "own input, channel above the card's", 0, { 0, 2, 3, 9 }, 0 },
        { "holding register past the image", 2, { 0, 2, 769, 1 }, 0 },
        { "coil register shifted past the image", 3, { 0, 2, 765, 1 }, 0 },
        { "register 0 read zero-based", 4, { 0, 2, 0, 1 }, 0 },
        { "device past the discrete inputs", 6, { 0, 26, 1, 1 }, 0 },
        { "device 0", 7, { 0, 0, 1, 1 }, 0 },
        { "second branch, controller 0", 4, { 0, 0, 1, 1 }, 1 },
        { "source 1 has no image", 1, { 0, 2, 3, 4 }, 0 },
        { "source no reader knows", 9, { 0, 2, 3, 4 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensorPlant plant(c.source, c.addr, 0, c.subnet);
        EXPECT_EQ(plant.Read(), std::nullopt);
        EXPECT_FALSE(plant.TripsRunning());
        EXPECT_FALSE(plant.BlocksStart());
    }
}

}  // namespace
}  // namespace granary
