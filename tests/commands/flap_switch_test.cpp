// The timed flap window and the gate's automatic-opening settings.
#include "commands/command_plant.h"
#include "commands/flap_switch.h"
#include "plant/gate_view.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks the window that opens or closes a gate for a chosen time, and the window with its
// automatic-opening settings. The spinner counts steps of GateStep100ms times 100 ms, and the
// chosen steps are kept in the gate's state. Load comes first: it derives the limits from the
// gate's travel time and corrects stored values out of range. A command then turns the steps into
// time units for the controller frame and locks the controls until enough timer ticks have passed.
constexpr int Gate = 5;

struct FlapPlant : CommandPlant
{
    FlapPlant()
    {
        settings.GateStep100ms = 5;
        settings.WorkMode = true;
        // Close drive, open drive, closed and open end switch on controller 5.
        EquipRecord& gate = AddItem(Gate, 4, 22);
        gate.Name = QStringLiteral("Задвижка 5").leftJustified(32);
        // The travel time in seconds: 30 s at 5 * 100 ms per step gives the spinner maximum of 60.
        gate.TimeParam = 30;
        gate.ChanMask = 15;
        gate.PosCode = 2;
        gate.Chan[0] = { 0, 5, 1, 1 };
        gate.Chan[1] = { 0, 5, 1, 2 };
        gate.Chan[2] = { 16384, 5, 2, 1 };
        gate.Chan[3] = { 0, 5, 2, 2 };
    }
};

TEST(FlapSwitch, SpinnerSpansTheTravelAndNeverRestsOnItsMaximum)
{
    FlapPlant plant;
    FlapSwitchLogic window(plant.ctx, Gate);
    window.Load();
    const FlapSwitchView& v = window.View();
    EXPECT_EQ(v.SpinnerMax, 60);
    EXPECT_EQ(v.SpinnerValue, 1);  // a first opening starts at one step
    EXPECT_EQ(v.OpenCaption, QStringLiteral("ОТКРЫВАТЬ Задвижка 5"));
    EXPECT_EQ(v.CloseCaption, QStringLiteral("ЗАКРЫВАТЬ Задвижка 5"));
    EXPECT_TRUE(window.TimerEnabled());
    // The maximum itself is turned into 59, one step below it, and the corrected value is also
    // what gets stored.
    window.UpDnGate_Change(60);
    EXPECT_EQ(v.SpinnerValue, 59);
    // One time scale with the gate operation windows: 59 steps of 500 ms.
    EXPECT_EQ(v.TimeOpen, QStringLiteral("29,5 c"));
    EXPECT_EQ(GateState(plant.State(Gate)).ChosenTravelSteps(), 59);
}

TEST(FlapSwitch, AStoredTravelAboveTheMaximumIsLowered)
{
    FlapPlant plant;
    // More than the 60 steps of the whole travel; Load has to correct the stored value as well as
    // the shown one.
    GateState(plant.State(Gate)).ChosenTravelSteps() = 200;
    FlapSwitchLogic window(plant.ctx, Gate);
    window.Load();
    EXPECT_EQ(GateState(plant.State(Gate)).ChosenTravelSteps(), 59);
    EXPECT_EQ(window.View().SpinnerValue, 59);
}

TEST(FlapSwitch, OpeningSendsTheStepsAndWaitsTheirTime)
{
    FlapPlant plant;
    FlapSwitchLogic window(plant.ctx, Gate);
    window.Load();
    window.UpDnGate_Change(4);
    plant.ClearSent();
    window.cmdOpenT_Click();
    // 4 steps of 5 units each; a unit is 100 ms, so the wait below is 2000 ms.
    EXPECT_EQ(window.CommandUnits(), 20);
    // The controllers' gate frame with command 25 and the 20 units, three times.
    const QByteArray frame = Wire({ 5, 16, 0, 4, 25, 2, 5, 1, 2, 5, 1, 1, 5, 2, 2, 5, 2, 1, 20, 0, 2 });
    // For an opening the open drive's row comes before the close drive's, and the open end switch
    // before the closed one. The time is sent low byte first as 20, 0.
    EXPECT_EQ(plant.Sent(), QList<QByteArray>(3, frame));
    const FlapSwitchView& v = window.View();
    EXPECT_EQ(v.OpenColor, FlapSwitchColors::Running);
    EXPECT_FALSE(v.OpenEnabled || v.CloseEnabled || v.SpinnerEnabled);
    EXPECT_DOUBLE_EQ(window.OpenRemainingMs(), 2000);
    // Each tick takes off 500 ms, so after three of them 500 ms remain and the controls are still
    // locked; the fourth releases them.
    for (int tick = 1; tick <= 3; ++tick) {
        window.TimerGate_Timer();
        EXPECT_FALSE(v.OpenEnabled) << tick;
    }
    window.TimerGate_Timer();
    EXPECT_TRUE(v.OpenEnabled && v.CloseEnabled && v.SpinnerEnabled);
    EXPECT_EQ(v.OpenColor, FlapSwitchColors::Idle);
    // Nothing is sent for a spinner at 0.
    plant.ClearSent();
    window.UpDnGate_Change(0);
    window.cmdCloseT_Click();
    EXPECT_TRUE(plant.Sent().isEmpty());
    EXPECT_TRUE(v.CloseEnabled);
}

TEST(FlapSwitch, AStepSettingOfZeroCountsInSingleUnits)
{
    FlapPlant plant;
    plant.settings.GateStep100ms = 0;
    FlapSwitchLogic window(plant.ctx, Gate);
    window.Load();
    // With no step size a step is a single 100 ms unit, so 30 s make 300 steps and there is no
    // division by zero.
    EXPECT_EQ(window.View().SpinnerMax, 300);
}

TEST(GateAuto, LoadsTwoStepsForZeroAndReArmsWithTheCheckBox)
{
    FlapPlant plant;
    EquipRecord& gate = plant.tables.Equip[Gate];
    // Set to a non-zero count so that clearing it through the check box can be seen.
    GateState(plant.State(Gate)).AutoOpened() = 4;
    GateAutoLogic window(plant.ctx, Gate);
    window.Load();
    // Load writes the default of 2 steps back into the gate record, not just into the view; at 500
    // ms a step this is shown as 1 second, and 3 steps as 1,5.
    EXPECT_EQ(GateView(gate).AutoOpenSteps(), 2);
    EXPECT_EQ(window.View().UpDown1, 2);
    EXPECT_EQ(window.View().txtTon, QStringLiteral("1"));
    EXPECT_FALSE(window.View().chkLogicOn);
    EXPECT_TRUE(window.View().chkFact);
    window.UpDown1_Change(3);
    EXPECT_EQ(GateView(gate).AutoOpenSteps(), 3);
    EXPECT_EQ(window.View().txtTon, QStringLiteral("1,5"));
    // Ticking the box stores 1 in AutoOff and clears the opened count, which allows the automatic
    // opening again; unticking it stores 0.
    window.chkLogicOn_Click(true);
    EXPECT_EQ(GateView(gate).AutoOff(), 1);
    EXPECT_EQ(GateState(plant.State(Gate)).AutoOpened(), 0);
    EXPECT_TRUE(window.View().chkFact);  // refreshed only at the next opening
    window.chkLogicOn_Click(false);
    EXPECT_EQ(GateView(gate).AutoOff(), 0);
}

}  // namespace
}  // namespace granary::test
