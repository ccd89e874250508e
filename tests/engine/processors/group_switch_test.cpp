// The group switch: the pre-start bell, then its machines one after the other.
#include "engine/processors/group_switch.h"
#include "support/machine_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Group = 20;

struct GroupPlant : MachinePlant
{
    explicit GroupPlant(int members)
    {
        EquipRecord& group = AddItem(Group, 15, 0);
        for (int k = 0; k < members; ++k) {
            AddMachine(k + 1, QStringLiteral("Машина %1").arg(k + 1));
            group.GroupLinks[static_cast<size_t>(k)] = static_cast<qint16>(k + 1);
        }
    }
    // The operator's buttons.
    void PressOn()
    {
        st.ManualSet = -1;
        st.PreBell2 = 0;
        st.PreBell = -1;
        st.Position = -2;
    }
    void PressOff()
    {
        st.ManualSet = -1;
        st.PreBell = 0;
        st.PreBell2 = -1;
        st.Position = 0;
    }
    // Runs `scans` scans; returns the scan (1-based) at which each member got
    // its command, 0 for none. A demonstration start leaves the member's
    // command time-out armed; a stop is logged as the operator's command.
    std::vector<int> Run(int scans, int members, bool on)
    {
        std::vector<int> at(static_cast<size_t>(members), 0);
        for (int s = 1; s <= scans; ++s) {
            ProcessGroupSwitch(ctx, Group);
            const QStringList lines = on ? QStringList() : records.LogLines();
            for (int k = 0; k < members; ++k) {
                const bool commanded = on ? State(k + 1).Countdown != 0
                                          : lines.contains(PaddedName(QStringLiteral("Машина %1").arg(k + 1))
                                              + QStringLiteral("КОМАНДА: ВЫКЛЮЧИТЬ"));
                if (at[static_cast<size_t>(k)] == 0 && commanded)
                    at[static_cast<size_t>(k)] = s;
            }
        }
        return at;
    }

    EquipStateRecord& st = State(Group);
};

TEST(ProcessGroupSwitch, StartRingsThenStepsThroughTheGroup)
{
    GroupPlant plant(3);
    plant.tables.Equip[Group].Param326 = 3;
    for (int k = 1; k <= 3; ++k)
        plant.tables.Equip[static_cast<size_t>(k)].StartDelay = 10;
    plant.PressOn();
    const std::vector<int> at = plant.Run(150, 3, true);
    EXPECT_TRUE(plant.bellSignals.Bell1Warning);
    EXPECT_EQ(plant.bellSignals.Bell1Ms, GroupStartBellMs);
    // Bell at scan 1, 5000 ms of 100 ms scans, then one scan; 3000 ms apart.
    EXPECT_EQ(at, (std::vector<int> { 52, 82, 112 }));
    EXPECT_EQ(plant.st.ManualSet, 0);
    EXPECT_EQ(plant.st.PreBell, 0);
    EXPECT_EQ(plant.st.Position, 0);
}

TEST(ProcessGroupSwitch, WithoutStepDelayAllStartInOneScan)
{
    GroupPlant plant(14);
    for (int k = 1; k <= 14; ++k)
        plant.tables.Equip[static_cast<size_t>(k)].StartDelay = 10;
    plant.PressOn();
    const std::vector<int> at = plant.Run(60, 14, true);
    // Only the first 12 links belong to the sequence.
    std::vector<int> expected(12, 52);
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(at, expected);
    EXPECT_EQ(plant.st.ManualSet, 0);
}

TEST(ProcessGroupSwitch, StopStepsWithItsOwnDelayAndTakesPrecedence)
{
    GroupPlant plant(2);
    plant.tables.Equip[Group].Param328 = 1;
    plant.PressOn();
    plant.PressOff();
    plant.st.PreBell = -1;  // a start request left over does not matter
    const std::vector<int> at = plant.Run(30, 2, false);
    EXPECT_EQ(at, (std::vector<int> { 1, 11 }));
    EXPECT_EQ(plant.st.ManualSet, 0);
    EXPECT_EQ(plant.st.PreBell2, 0);
    EXPECT_EQ(plant.records.EventCodes(1), std::vector<int> { 0 });
    EXPECT_EQ(plant.records.Events().at(0).Value1, 1);
}

TEST(ProcessGroupSwitch, AnEmptyGroupEndsAtOnce)
{
    GroupPlant plant(0);
    plant.tables.Equip[Group].Param328 = 2;
    plant.PressOff();
    ProcessGroupSwitch(plant.ctx, Group);
    EXPECT_EQ(plant.st.ManualSet, 0);
    EXPECT_EQ(plant.st.PreBell2, 0);
    EXPECT_TRUE(plant.records.LogLines().isEmpty());
}

}  // namespace
}  // namespace granary::test
