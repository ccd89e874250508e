// The control-button element's device list: editing it, storing it, and the
// run the scan makes of it after the on button.
#include "commands/button_list.h"
#include "commands/command_buttons.h"
#include "engine/processors/group_switch.h"
#include "support/machine_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Index of the button element, kept above the machines, which take the indices from 1 up.
constexpr int Button = 20;

// A plant with one control-button element and the given number of machines. Machine k sits at
// index k, so the tests pass the same number to the editor and find it again in GroupLinks.
struct ListPlant : MachinePlant
{
    explicit ListPlant(int devices)
    {
        EquipRecord& button = AddItem(Button, 15, 0);
        button.Name = PaddedName(QStringLiteral("Кнопки управления"));
        for (int k = 1; k <= devices; ++k)
            AddMachine(k, QStringLiteral("Машина %1").arg(k));
    }
    EquipRecord& ButtonRecord() { return tables.Equip[Button]; }
};

TEST(ButtonListEditor, AddsTheCurrentElementOnceAndAtMostTwelve)
{
    ListPlant plant(14);
    ButtonListEditor editor(plant.ctx, Button);
    EXPECT_TRUE(editor.Entries().empty());
    // The element itself, nothing picked, and a repeat leave the list alone.
    EXPECT_EQ(editor.comAdd_Click(Button), ButtonListEditor::AddResult::Unchanged);
    EXPECT_EQ(editor.comAdd_Click(0), ButtonListEditor::AddResult::Unchanged);
    EXPECT_EQ(editor.comAdd_Click(3), ButtonListEditor::AddResult::Added);
    EXPECT_EQ(editor.comAdd_Click(3), ButtonListEditor::AddResult::Unchanged);
    // An element code above the code base names the same slot.
    EXPECT_EQ(editor.comAdd_Click(1024 + 3), ButtonListEditor::AddResult::Unchanged);
    // 3 is already listed, so 1, 2 and 4 to 12 bring the list to twelve. The repeated 3 changes
    // nothing and 13 no longer fits.
    for (int k = 1; k <= 13; ++k)
        editor.comAdd_Click(k);
    EXPECT_EQ(editor.Entries().size(), 12u);
    EXPECT_EQ(editor.comAdd_Click(14), ButtonListEditor::AddResult::TooMany);
    EXPECT_EQ(editor.Entries().size(), 12u);
    // Entries keep the order in which they were picked, not the order of their indices; the run
    // later starts the devices in this order.
    EXPECT_EQ(editor.Lines().first(), PaddedName(QStringLiteral("Машина 3")));
}

TEST(ButtonListEditor, RemovesOnlyASelectedLine)
{
    ListPlant plant(3);
    for (int k = 1; k <= 3; ++k)
        plant.ButtonRecord().GroupLinks[static_cast<size_t>(k - 1)] = static_cast<qint16>(k);
    // The editor takes its list from the record when it is built, so the links must be filled
    // first.
    ButtonListEditor editor(plant.ctx, Button);
    editor.comDel_Click();
    EXPECT_EQ(editor.Entries().size(), 3u);
    // Lines count from 0, so this selects the second entry, device 2.
    editor.lstOfEquip_Click(1);
    editor.comDel_Click();
    EXPECT_EQ(editor.Entries(), (std::vector<qint16> { 1, 3 }));
    // Deleting clears the selection, and 0 stands for none. A second click on delete therefore
    // removes nothing until a line is chosen again.
    EXPECT_EQ(editor.SelectedPos(), 0);
    editor.comDel_Click();
    EXPECT_EQ(editor.Entries().size(), 2u);
}

TEST(ButtonListEditor, SavesTheListPausesAndNameUntilATextIsNoNumber)
{
    // The save works in order: list, start pause, stop pause, name. The first text that is no
    // number, or does not fit, ends it. With abc as the start both pauses end at 0; with 40000 as
    // the stop the 7 is already stored. An empty list is stored too, but pauses and name are left
    // alone.
    struct Case
    {
        const char* name;
        int devices;  // entries in the list
        const char* pauseOn;
        const char* pauseOff;
        qint16 start, stop;
        bool renamed;
    };
    const Case cases[] = {
        { "all taken", 2, "10", "2,5", 10, 2, true },
        { "start not a number", 2, "abc", "4", 0, 0, false },
        { "stop out of range", 2, "7", "40000", 7, 0, false },
        { "empty list keeps all", 0, "10", "10", 3, 4, false },
    };
    for (const Case& c : cases) {
        ListPlant plant(3);
        EquipRecord& button = plant.ButtonRecord();
        // Old pauses that are not 0 make it visible whether the save kept a value or reset it to
        // 0.
        GroupSwitchView(button).StartPauseSeconds() = 3;
        GroupSwitchView(button).StopPauseSeconds() = 4;
        button.GroupLinks[0] = 3;
        // Slots 12 and 23 lie behind the twelve entries of the list. The save must leave them as
        // they are.
        button.GroupLinks[12] = 5;
        button.GroupLinks[23] = 6;
        ButtonListEditor editor(plant.ctx, Button);
        // Removes the entry the editor loaded from slot 0, so each case starts from an empty list.
        editor.lstOfEquip_Click(0);
        editor.comDel_Click();
        for (int k = 1; k <= c.devices; ++k)
            editor.comAdd_Click(k);
        editor.comSave_Click(QString::fromLatin1(c.pauseOn), QString::fromLatin1(c.pauseOff), QStringLiteral("Нории"));
        EXPECT_EQ(button.GroupLinks[0], c.devices > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(button.GroupLinks[1], c.devices > 1 ? 2 : 0) << c.name;
        EXPECT_EQ(button.GroupLinks[12], 5) << c.name;
        EXPECT_EQ(button.GroupLinks[23], 6) << c.name;
        EXPECT_EQ(GroupSwitchView(button).StartPauseSeconds(), c.start) << c.name;
        EXPECT_EQ(GroupSwitchView(button).StopPauseSeconds(), c.stop) << c.name;
        // The name changes only after both pauses were taken, and it is padded to the record's
        // width again.
        EXPECT_EQ(button.Name,
            c.renamed ? PaddedName(QStringLiteral("Нории")) : PaddedName(QStringLiteral("Кнопки управления")))
            << c.name;
    }
}

// The list saved in the editor, the on button, then the scan: the bell for
// 5 s, then one device every start pause.
TEST(ButtonListRun, ThreeDevicesTenSecondsApartAfterTheBell)
{
    ListPlant plant(3);
    for (int k = 1; k <= 3; ++k)
        plant.tables.Equip[static_cast<size_t>(k)].StartDelay = 10;
    ButtonListEditor editor(plant.ctx, Button);
    // Picked out of index order, so the test can tell list order from index order.
    for (int k : { 2, 1, 3 })
        editor.comAdd_Click(k);
    editor.comSave_Click(QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("Кнопки"));
    ASSERT_TRUE(comOn_Click(plant.ctx, Button));

    std::map<int, qint64> startedAt;
    const qint64 t0 = plant.clock.TickMs();
    for (int scan = 0; scan < 400; ++scan) {
        ProcessGroupSwitch(plant.ctx, Button);
        // The clock moves on after the scan but before the check below, so a start is noted one
        // cycle late. The upper bound of two cycles allows for that.
        plant.clock.Advance(plant.cycle.CycleTimeMs);
        for (int k = 1; k <= 3; ++k) {
            // The countdown becomes non-zero when a device is started. Only the first sighting is
            // kept, as later scans would overwrite the start time.
            if (plant.State(k).Countdown != 0 && startedAt.count(k) == 0)
                startedAt[k] = plant.clock.TickMs() - t0;
        }
    }
    EXPECT_TRUE(plant.bellSignals.Bell1Warning);
    // Has to stop the test on failure: operator[] below would add a missing device with a time of
    // 0.
    ASSERT_EQ(startedAt.size(), 3u);
    // List order 2, 1, 3; within one scan of 5, 15 and 25 s.
    const std::pair<int, qint64> expected[] = { { 2, 5000 }, { 1, 15000 }, { 3, 25000 } };
    for (const auto& [device, ms] : expected) {
        EXPECT_GE(startedAt[device], ms) << device;
        EXPECT_LE(startedAt[device], ms + 2 * plant.cycle.CycleTimeMs) << device;
    }
}

}  // namespace
}  // namespace granary::test
