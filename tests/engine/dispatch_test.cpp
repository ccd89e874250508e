// Dispatch of every slot to its processor, and the bell-before-start countdown.
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "support/plant_fixture.h"
#include "support/test_app.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace granary {
namespace {

// Records which processors a slot reached, in order.
class RecordingProcessors : public ElementProcessors
{
public:
    // QStringList equality respects order, so an expected list fixes the sequence of processors as
    // well as their set.
    QStringList calls;

// The # operator records the method's own name, so the expected strings must match the interface
// spelling exactly. A method renamed in ElementProcessors stops this class from compiling, because
// of the override.
#define RECORD(name)                                                                                                   \
    void name(PlantContext&, int) override                                                                             \
    {                                                                                                                  \
        calls << QStringLiteral(#name);                                                                                \
    }
    RECORD(ShowLinkStateIndicator)
    RECORD(ProcessBellCheck)
    RECORD(ShowValveState)
    RECORD(ProcessSensorPanel)
    RECORD(ShowSensorElementState)
    RECORD(ShowScaleGatePicture)
    RECORD(ProcessFlapPicture)
    RECORD(ProcessMotor)
    RECORD(ProcessPlatform)
    RECORD(ShowPlatformTip)
    RECORD(SuperviseCounterFlow)
    RECORD(ProcessFlap)
    RECORD(ProcessGate)
    RECORD(ProcessFan)
    RECORD(ProcessTubePosition)
    RECORD(ProcessFlap3)
    RECORD(ProcessAnalogChannel)
    RECORD(ProcessGateTubePosition)
    RECORD(ProcessTextField)
    RECORD(ProcessPulseButton)
    RECORD(ProcessRegulator)
    RECORD(ShowScaleTotal)
    RECORD(ProcessGroupSwitch)
    RECORD(ShowDosingSum)
    RECORD(UpdateDeviceEquipState)
#undef RECORD
    void RegisterInverter(PlantContext&, int, int number) override
    {
        // The extra argument keeps this method out of RECORD. Writing the number into the entry
        // lets a row check the value parsed from the item name.
        calls << QStringLiteral("RegisterInverter %1").arg(number);
    }
};

// Each row gets a new plant and recorder, so flags, names and site settings cannot leak into the
// next. An empty expected list means that no processor may be called.
TEST(Dispatch, EachRowReachesItsProcessor)
{
    struct Row
    {
        qint16 mode;
        quint8 pictureType;
        qint16 flags;
        const char* project;
        const char* name;
        QStringList expected;
    };
    // With mode 1 the project and flags count as well as the picture: 17 gives ProcessSensorPanel,
    // but ShowValveState under Dulrek2; 15 gives ProcessMotor without flags, ShowScaleGatePicture
    // with 0x200, and ShowValveState with 0x100 under Dulrek2. Pictures 37, 38 and 8 need
    // ProcessMotor first, then a second processor. In the picture 41 rows leading blanks are
    // accepted, but two blanks before the number, a letter or no number register nothing.
    const Row rows[] = {
        { 1, 12, 0, "", "", { "ShowLinkStateIndicator" } },
        { 1, 68, 0, "", "", { "ProcessBellCheck" } },
        { 1, 12, 0, "Dulrek2", "", { "ShowLinkStateIndicator" } },
        { 1, 68, 0, "Dulrek2", "", { "ProcessBellCheck" } },
        { 1, 17, 0, "Dulrek2", "", { "ShowValveState" } },
        { 1, 15, 0x100, "Dulrek2", "", { "ShowValveState" } },
        { 1, 17, 0, "", "", { "ProcessSensorPanel" } },
        { 1, 29, 0, "", "", { "ShowSensorElementState" } },
        { 1, 48, 0x100, "", "", {} },
        { 1, 1, 0x100, "", "", { "ShowScaleGatePicture" } },
        { 1, 15, 0x200, "", "", { "ShowScaleGatePicture" } },
        { 1, 1, 0, "", "", { "ProcessFlapPicture" } },
        { 1, 15, 0, "", "", { "ProcessMotor" } },
        { 1, 16, 0, "", "", { "ProcessMotor" } },
        { 1, 37, 0, "", "", { "ProcessMotor", "ProcessPlatform" } },
        { 1, 38, 0, "", "", { "ProcessMotor", "ShowPlatformTip" } },
        { 1, 8, 0, "", "", { "ProcessMotor", "SuperviseCounterFlow" } },
        { 2, 21, 0, "", "", { "ProcessFlap" } },
        { 3, 21, 0, "", "", { "ProcessFlap" } },
        { 4, 22, 0, "", "", { "ProcessGate" } },
        { 5, 20, 0, "", "", { "ProcessFan" } },
        { 6, 10, 0, "", "", { "ProcessTubePosition" } },
        { 7, 23, 0, "", "", {} },
        { 8, 31, 0, "", "", { "ProcessFlap3" } },
        { 9, 32, 0, "", "", { "ProcessAnalogChannel" } },
        { 10, 10, 0, "", "", { "ProcessGateTubePosition" } },
        { 11, 35, 0, "", "", { "ProcessTextField" } },
        { 12, 36, 0, "", "", { "ProcessPulseButton" } },
        { 12, 43, 0, "", "", { "ProcessRegulator" } },
        { 12, 42, 0, "", "", { "ProcessRegulator" } },
        { 12, 41, 0, "", "  Частотник 3", { "RegisterInverter 3" } },
        { 12, 41, 0, "", "Частотник", {} },
        { 12, 41, 0, "", "Частотник x", {} },
        { 12, 41, 0, "", "Частотник  3", {} },
        { 12, 36, 0, "", "Частотник 3", { "ProcessPulseButton" } },
        { 13, 0, 0, "", "", { "ShowScaleTotal" } },
        { 14, 0, 0, "", "", {} },
        { 15, 0, 0, "", "", { "ProcessGroupSwitch" } },
        { 16, 0, 0, "", "", { "ShowDosingSum" } },
        { 17, 0, 0, "", "", {} },
        { 18, 0, 0, "", "", {} },
        { 71, 71, 0, "", "", {} },
        { 130, 130, 0, "", "", { "UpdateDeviceEquipState" } },
        { 131, 131, 0, "", "", { "UpdateDeviceEquipState" } },
        { 0, 15, 0, "", "", {} },
    };
    for (const Row& row : rows) {
        test::PlantFixture plant;
        plant.settings.ProjectName = QString::fromUtf8(row.project);
        // Site is worked out from the project name, so it has to be set after the name.
        plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
        EquipRecord& eq = plant.AddItem(4, row.mode, row.pictureType);
        eq.Flags = row.flags;
        eq.Name = QString::fromUtf8(row.name).leftJustified(32);
        RecordingProcessors processors;
        PlantContext ctx = plant.Context();
        DispatchEquip(ctx, processors, 4);
        // A stream would print the quint8 picture type as a character, hence the int conversion.
        EXPECT_EQ(processors.calls, row.expected)
            << "mode " << row.mode << " kind " << int(row.pictureType) << " flags " << row.flags << " project "
            << row.project << " name '" << row.name << "'";
    }
}

// Dispatch also rewrites the record: 13 characters with two leading blanks become 11, padded with
// 21 blanks to 32 again.
TEST(Dispatch, InverterNameIsStoredLeftJustified)
{
    test::PlantFixture plant;
    EquipRecord& eq = plant.AddItem(4, 12, 41);
    eq.Name = QStringLiteral("  Частотник 3").leftJustified(32);
    RecordingProcessors processors;
    PlantContext ctx = plant.Context();
    DispatchEquip(ctx, processors, 4);
    EXPECT_EQ(eq.Name, QStringLiteral("Частотник 3").leftJustified(32));
    EXPECT_EQ(eq.Name.size(), 32);
}

// The item has the mode and picture that dispatch sends to ProcessMotor, and its bell countdown is
// already running. The tests let the same countdown run out in demonstration and in work mode and
// compare how the start is carried out.
class BellBeforeStartTest : public ::testing::Test
{
protected:
    BellBeforeStartTest()
    {
        test::TestApp();
        EquipRecord& eq = plant.AddItem(5, 1, 15);
        // Counted in seconds: 3 gives 3000 ms, and the starting scan takes off its 100 ms, hence
        // the Countdown of 2900 in both tests.
        eq.StartDelay = 3;
        eq.ChanMask = 3;  // two channels configured
        // Controller, card and channel count from 1, so these two rows are bits 0 and 1 of
        // InputWords(0, 0).
        eq.Chan[0] = { 0, 1, 1, 1 };
        eq.Chan[1] = { 0, 1, 1, 2 };
        EquipStateRecord& st = plant.tables.EquipState[5];
        // Nonzero while the bell countdown runs, and 0 from the scan that uses up BellTimer. At
        // 100 ms a scan, 5000 ms last 50 scans.
        st.BellTimerOn = -1;
        st.BellTimer = 5000;
        st.CmdState = 4;
        plant.startPhases.Created = true;
        CStartPhase& phase = *plant.startPhases.ForController(1);
        phase.SetExist(true);
        phase.SetContr(1);
        phase.SetCard(2);
        phase.SetChann(3);
    }

    test::PlantFixture plant;
};

// In demonstration the cycle time is the timer interval times SpeedFactor, so the count of fifty
// also rests on a factor of 1.
TEST_F(BellBeforeStartTest, DemonstrationStartsThroughTheItemsInputsOnTheFiftiethScan)
{
    Engine engine(plant.Context());
    engine.SetTimer1Interval(100);
    const EquipStateRecord& st = plant.tables.EquipState[5];
    // After 49 scans 100 ms of the bell remain, so a start one scan early fails here.
    for (int scan = 1; scan <= 49; ++scan) {
        engine.Timer1_Timer();
        ASSERT_NE(st.BellTimerOn, 0) << scan;
        ASSERT_EQ(st.PreBell, -1) << scan;
    }
    EXPECT_EQ(plant.images.InputWords(0, 0), 0);
    EXPECT_TRUE(plant.frames.empty());

    engine.Timer1_Timer();
    EXPECT_EQ(st.BellTimerOn, 0);
    EXPECT_EQ(st.PreBell, -1);
    EXPECT_EQ(st.CmdState, 0);
    EXPECT_EQ(st.Countdown, 2900) << "run-up time, less the scan the machine processor already counted";
    EXPECT_EQ(plant.mimic.Element(5)->PictureState, 1);
    // The demonstration start sets the item's two configured inputs itself, which is how the
    // machine comes to be seen as running.
    EXPECT_EQ(plant.images.InputWords(0, 0), 0b11);
    const std::vector<int> phaseOn { 1, 3, 0, 4, 13, 2, 3, 255 };
    // The whole list is compared, so a third frame would fail too.
    EXPECT_EQ(plant.frames, (std::vector<std::vector<int>> { phaseOn, phaseOn }));

    // InBits are filled from the images during a scan, so the bits set in scan 50 are checked
    // after one more.
    engine.Timer1_Timer();
    EXPECT_EQ(st.InBits[0], 1) << "the next scan sees the machine running";
    EXPECT_EQ(st.InBits[1], 1);
}

TEST_F(BellBeforeStartTest, WorkModeStartsThroughTheSwitchCommand)
{
    plant.settings.WorkMode = true;
    plant.settings.ControllerCount = 0;  // no poll frames
    plant.modbus.NetLabels = true;  // and no status broadcast
    plant.bells.StartSignalSerial = true;  // the start signal replaces the start phase
    Engine engine(plant.Context());
    engine.SetTimer1Interval(100);
    for (int scan = 1; scan <= 50; ++scan)
        engine.Timer1_Timer();
    const EquipStateRecord& st = plant.tables.EquipState[5];
    EXPECT_EQ(st.BellTimerOn, 0);
    EXPECT_EQ(st.StartCommanded, 1);
    EXPECT_EQ(st.Countdown, 2900) << "the machine processor counts the starting scan";
    // The demonstration start clears CmdState to 0, while this one keeps the 4 and leaves the
    // input word alone.
    EXPECT_EQ(st.CmdState, 4);
    EXPECT_EQ(plant.images.InputWords(0, 0), 0);
    const std::vector<int> phaseOn { 1, 3, 0, 4, 13, 2, 3, 255 };
    // Counting this one frame lets the test pass whatever other frames the start sends.
    EXPECT_EQ(std::count(plant.frames.begin(), plant.frames.end(), phaseOn), 0);
}

}  // namespace
}  // namespace granary
