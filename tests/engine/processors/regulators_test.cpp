// Frequency regulators: the "*" setpoint corrector with its frames and
// deviation alarm, the "+" inverter step regulator, the spinner's first
// value and the inverter list.
#include "engine/processors/regulators.h"

#include "engine/processors/value_plant.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

constexpr int Reg = 4;

using Frame = std::vector<int>;

struct RegulatorPlant : test::ValuePlant
{
    explicit RegulatorPlant(quint8 kind)
    {
        settings.BellPresent = true;
        EquipRecord& eq = AddItem(Reg, ElementMode::Pulse, kind);
        eq.Name = QStringLiteral("Дозатор 1").leftJustified(32);
        eq.Chan[0] = { 0, 2, 3, 4 };  // output: controller 2, card (module) 3, channel 4
        eq.Chan[1] = { 0, 1, 1, 1 };  // measured input
        St().ManualSet = -1;
    }
    EquipRecord& Eq() { return tables.Equip[Reg]; }
    EquipStateRecord& St() { return tables.EquipState[Reg]; }
    void Scan(int times = 1)
    {
        for (int k = 0; k < times; ++k)
            ProcessRegulator(ctx, Reg);
    }
};

TEST(SetpointCorrector, OutputWordAndFrames)
{
    struct Case
    {
        int measured;
        int output;
    } cases[] = {
        { 102, 108 },  // a / s = 1.02: pushed three times the error further
        { 101, 101 },  // exactly 1.01: left alone
        { 97, 97 },  // exactly 0.97: left alone
        { 96, 84 }, { 0, 10 },  // never below 10
    };
    for (const Case& c : cases) {
        RegulatorPlant p(PictureKind::StandaloneRegulator);
        p.St().DValue = 10;  // s = 100 tenths
        p.images.AnalogInputs.Set(qint16(c.measured), 0, 0, 0);
        p.Scan();
        const std::vector<Frame> expected { { 2, 2, 0, 12, 0, 3, 4 }, { 2, 6, 0, 12, 16, 3, 4, 100, 0, c.output, 0 },
            { 2, 6, 0, 12, 16, 3, 4, 100, 0, c.output, 0 } };
        EXPECT_EQ(p.frames, expected) << c.measured;
    }
}

TEST(SetpointCorrector, ActsEvery4000MsAndNeverWithoutSetpoint)
{
    RegulatorPlant p(PictureKind::StandaloneRegulator);
    p.St().DValue = 12.37;  // setpoint word 123, rounded down
    p.images.AnalogInputs.Set(qint16(123), 0, 0, 0);
    p.Scan(40);
    ASSERT_EQ(p.frames.size(), 3u);
    EXPECT_EQ(p.frames[1][7], 123);
    p.Scan();
    EXPECT_EQ(p.frames.size(), 6u);

    // A setpoint of 0 gives no ratio: nothing is sent, nothing fails.
    RegulatorPlant z(PictureKind::StandaloneRegulator);
    z.images.AnalogInputs.Set(qint16(50), 0, 0, 0);
    z.Scan(100);
    EXPECT_TRUE(z.frames.empty());
    EXPECT_TRUE(z.journal.RecentAlarms.isEmpty());

    // Switched off: nothing at all.
    RegulatorPlant off(PictureKind::StandaloneRegulator);
    off.St().ManualSet = 0;
    off.St().DValue = 10;
    off.Scan(100);
    EXPECT_TRUE(off.frames.empty());
}

TEST(SetpointCorrector, DeviationAlarmOncePerExcursion)
{
    RegulatorPlant p(PictureKind::StandaloneRegulator);
    p.St().DValue = 10;  // band 10 +- 10.1 on a / 10
    const auto period = [&](int measured) {
        p.images.AnalogInputs.Set(qint16(measured), 0, 0, 0);
        p.St().Countdown = 0;
        p.Scan();
    };
    period(201);  // 20.1: on the bound, inside
    EXPECT_EQ(p.St().Flag2, 0);
    EXPECT_TRUE(p.journal.RecentAlarms.isEmpty());

    period(202);
    EXPECT_NE(p.St().Flag2, 0);
    EXPECT_NE(p.St().BellArmed, 0);
    EXPECT_EQ(p.bellSignals.Bell1Ms, 15000);
    EXPECT_EQ(p.bellSignals.AlarmEquip, Reg);
    EXPECT_TRUE(p.mainWindow.FailureMsg.startsWith(QStringLiteral("АВАРИЙНОЕ ПРЕВЫШЕНИЕ ЗНАЧЕНИЯ! (Дозатор 1)[")));
    ASSERT_EQ(p.journal.RecentAlarms.size(), 1);

    period(250);  // still outside: not repeated
    EXPECT_EQ(p.journal.RecentAlarms.size(), 1);
    period(100);  // back inside re-arms
    EXPECT_EQ(p.St().Flag2, 0);
    period(-20);  // -2 < 10 - 10.1
    ASSERT_EQ(p.journal.RecentAlarms.size(), 2);
    EXPECT_TRUE(
        p.journal.RecentAlarms.front().endsWith(QStringLiteral("АВАРИЙНО НИЗКОЕ ЗНАЧЕНИЕ! (Дозатор 1)")));
}

TEST(InverterStepRegulator, NewWordFromReadBack)
{
    struct Case
    {
        const char* name;
        float readBack;
        double measured;
        qint16 min, max;
        int word;
    } cases[] = {
        { "read-back 1.1 sends the start value", 1.1f, 150, 20, 80, 50 },
        { "below the setpoint: one up", 30, 50, 20, 80, 30 },
        { "above the setpoint: one down", 30, 150, 20, 80, 28 },
        { "held at the maximum", 90, 50, 20, 80, 80 },
        { "a minimum above the maximum wins", 30, 50, 85, 80, 85 },
    };
    for (const Case& c : cases) {
        RegulatorPlant p(PictureKind::NetworkRegulator);
        p.settings.WorkMode = true;
        EquipRecord& eq = p.Eq();
        eq.PrevLinks[0] = 50;  // start value
        eq.PrevLinks[1] = c.min;
        eq.PrevLinks[2] = c.max;
        eq.PrevLinks[3] = 5;  // s
        eq.PrevLinks[4] = 2;  // dead zone, % of the setpoint
        p.St().DValue = 100;
        p.images.AnalogValues.Set(c.measured, 0, 0, 0);
        p.images.InverterValues.Set(c.readBack, 0, 1, 3);
        p.Scan();
        const Frame frame { 2, 3, 0, 11, 3, 3, c.word & 0xFF, c.word >> 8 };
        EXPECT_EQ(p.frames, (std::vector<Frame> { frame, frame })) << c.name;
    }
}

TEST(InverterStepRegulator, DeadZonePeriodAndDemonstration)
{
    RegulatorPlant p(PictureKind::NetworkRegulator);
    EquipRecord& eq = p.Eq();
    eq.PrevLinks[0] = 50;
    eq.PrevLinks[1] = 0;
    eq.PrevLinks[2] = 1000;
    eq.PrevLinks[3] = 60;  // 60 s: beyond a 16-bit millisecond count
    eq.PrevLinks[4] = 2;
    p.St().DValue = 100;
    p.images.AnalogValues.Set(99.0, 0, 0, 0);  // 1 %: inside the dead zone
    p.Scan();
    EXPECT_TRUE(p.frames.empty());

    p.images.AnalogValues.Set(50.0, 0, 0, 0);
    p.images.InverterValues.Set(41.1f, 0, 1, 3);
    p.St().Countdown = 0;
    p.Scan();
    ASSERT_EQ(p.frames.size(), 2u);
    EXPECT_EQ(p.frames[0][6], 41);
    EXPECT_FLOAT_EQ(p.images.InverterValues.At(0, 1, 3), 41);  // demonstration: taken at once
    p.Scan(599);
    EXPECT_EQ(p.frames.size(), 2u);
    p.Scan();
    ASSERT_EQ(p.frames.size(), 4u);
    EXPECT_EQ(p.frames[2][6], 41);  // goes on from the word it gave: 41 - 1.1 rounds to 40, plus one

    RegulatorPlant z(PictureKind::NetworkRegulator);
    z.Eq().PrevLinks[3] = 1;
    z.Scan(50);
    EXPECT_TRUE(z.frames.empty());  // setpoint 0: no deviation to act on
}

TEST(Regulator, FirstScanSpinnerTakesTheElementsOwnSetting)
{
    RegulatorPlant p(PictureKind::NetworkRegulator);
    p.tables.Equip[0].CropIdx = 99;  // the never-loaded slot 0
    p.Eq().CropIdx = 42;
    p.cycle.FirstCycle = true;
    p.Scan();
    EXPECT_EQ(p.mimic.Element(Reg)->SpinnerValue, 42);
}

TEST(Regulator, InverterListHoldsEachNumberOnceUpToTheCount)
{
    test::ValuePlant p;
    p.valueLinks.FrequencyCount = 2;
    RegisterInverter(p.ctx, 3, 7);
    RegisterInverter(p.ctx, 4, 7);
    RegisterInverter(p.ctx, 5, 8);
    RegisterInverter(p.ctx, 6, 9);
    EXPECT_EQ(p.valueLinks.FrequencyValues, (std::map<int, int> { { 7, 3 }, { 8, 5 } }));

    test::ValuePlant opc;
    opc.controllers.OPC_Enable = true;
    opc.valueLinks.FrequencyCount = 2;
    RegisterInverter(opc.ctx, 3, 7);
    EXPECT_TRUE(opc.valueLinks.FrequencyValues.empty());
}

}  // namespace
}  // namespace granary
