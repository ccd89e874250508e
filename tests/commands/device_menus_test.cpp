// The menus of the process devices and silo selections, and the humidity
// watch window's logic, on a test humidifier.
#include "commands/device_menus.h"
#include "devices/device_collection.h"
#include "devices/device_menu_services.h"
#include "devices/in_hum_change.h"
#include "support/plant_fixture.h"
#include "util/form_helpers.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Checks which menu a process device gets and what its menu commands do, with a small humidifier
// standing in for a real device. DevicePlant creates three items and registers a device object for
// the humidifier only, so the regulator covers the case of an item without one. The commands take
// ctx and an item index, and find the device under that same index. Results are read from the
// plant tables and from the counters that TestHumidifier keeps. The last test skips the menus and
// drives the window logic on the device directly.
constexpr int Regulator = 3;
constexpr int Humid = 4;
constexpr int Selection = 5;

class TestHumidifier : public ProcessDevice, public HumidityWatch, public DeviceRepairState
{
public:
    bool IsActiveMode() const override { return false; }
    bool InformAboutHumidityInstabilityFlag() const override { return flag; }
    void SetInformAboutHumidityInstabilityFlag(bool on) override { flag = on; }
    float InformAboutHumidityInstabilityChangeLimit() const override { return limit; }
    void SetInformAboutHumidityInstabilityChangeLimit(float l) override { limit = l; }
    void ClearAvrgInHumidity() override { ++clears; }
    void Write2INI() override { ++writes; }
    void ClearWorkingValues() override { ++workingCleared; }
    // Returns true only when the state really changes, and clears the working values on entering
    // repair but not on leaving it. The tests below count on this to tell a repeated command from
    // a new one.
    bool SetRepair(bool state) override
    {
        if (state == inRepair)
            return false;
        inRepair = state;
        if (state)
            ClearWorkingValues();
        return true;
    }

    bool flag = false;
    float limit = 1.5f;
    int clears = 0;
    int writes = 0;
    int workingCleared = 0;
    bool inRepair = false;
};

// Does nothing when raised or activated; it is needed for the isNotAllowUnload flag that it
// inherits.
class TestWindow : public GuardedWindow
{
public:
    void SetTopmost(bool) override { }
    void PostActivate() override { }
};

struct DevicePlant : PlantFixture
{
    DevicePlant()
    {
        AddItem(Regulator, 130, 0);
        AddItem(Humid, 131, 0);
        AddItem(Selection, 71, 0).Name = QStringLiteral("Верх СБ").leftJustified(32);
        auto device = std::make_unique<TestHumidifier>();
        // The plain pointer is taken before the move, because the device list owns the object
        // afterwards. It stays valid as long as the plant keeps the device.
        humidifier = device.get();
        devices.Items[Humid] = std::move(device);
    }
    TestHumidifier* humidifier = nullptr;
    // Built before the constructor body runs, so the items and the device added there must be
    // visible through it afterwards.
    PlantContext ctx = Context();
};

TEST(DeviceMenus, EachFamilyHasItsMenuAndAStartPointHidesTheTripper)
{
    DevicePlant plant;
    EXPECT_EQ(DeviceMenuFor(plant.ctx, Regulator), DeviceMenuKind::URZ);
    EXPECT_EQ(DeviceMenuFor(plant.ctx, Humid), DeviceMenuKind::Humidifier);
    EXPECT_EQ(DeviceMenuFor(plant.ctx, Selection), DeviceMenuKind::SilSel);
    // No item was added at index 9, and an empty place has no menu.
    EXPECT_EQ(DeviceMenuFor(plant.ctx, 9), DeviceMenuKind::None);
    EXPECT_TRUE(SilSelTripperItemsShown(plant.ctx, Selection));
    // Role 1, the start point, hides the tripper entries; the default role and role 2 show them.
    plant.tables.Equip[Selection].PointRole = 1;
    EXPECT_FALSE(SilSelTripperItemsShown(plant.ctx, Selection));
    plant.tables.Equip[Selection].PointRole = 2;
    EXPECT_TRUE(SilSelTripperItemsShown(plant.ctx, Selection));
}

TEST(DeviceMenus, RepairChangesTheElementOnlyWhenItIsNotThereYet)
{
    DevicePlant plant;
    DeviceSetRepair(plant.ctx, Humid, true);
    EXPECT_EQ(plant.tables.EquipState[Humid].InRepair, 1);
    // Repair is kept in two places, the state record and the sign of the mark in the equipment
    // record, and both have to follow the command.
    EXPECT_LT(plant.tables.Equip[Humid].RepairMark, 0);
    EXPECT_EQ(plant.humidifier->workingCleared, 1);
    // The count stays at 1, because repeating the command for a device already in repair must not
    // clear its values again.
    DeviceSetRepair(plant.ctx, Humid, true);
    EXPECT_EQ(plant.humidifier->workingCleared, 1);
    DeviceSetRepair(plant.ctx, Humid, false);
    EXPECT_EQ(plant.tables.EquipState[Humid].InRepair, 0);
    EXPECT_EQ(plant.tables.Equip[Humid].RepairMark, 0);
    // A regulator without a device object still goes into repair.
    DeviceSetRepair(plant.ctx, Regulator, true);
    EXPECT_EQ(plant.tables.EquipState[Regulator].InRepair, 1);
}

TEST(DeviceMenus, RepairRunsTheMainRepairCommandOnTheDevicesOwnItemOncePerChange)
{
    DevicePlant plant;
    // A bystander: were the command to act on some item other than the device's own, this one
    // would show it.
    plant.AddItem(12, 1, 1);
    DeviceSetRepair(plant.ctx, Humid, true);
    EXPECT_TRUE(plant.humidifier->inRepair);
    EXPECT_EQ(plant.tables.EquipState[Humid].Blocked, 1);  // the main command's own step
    EXPECT_EQ(plant.tables.EquipState[12].InRepair, 0);
    EXPECT_EQ(plant.tables.EquipState[12].Blocked, 0);
    // Cleared by hand so that a second run of the main command would be visible as a 1. The device
    // reports no change, so the 0 remains.
    plant.tables.EquipState[Humid].Blocked = 0;
    DeviceSetRepair(plant.ctx, Humid, true);
    EXPECT_EQ(plant.tables.EquipState[Humid].Blocked, 0);
    DeviceSetRepair(plant.ctx, Humid, false);
    EXPECT_FALSE(plant.humidifier->inRepair);
    EXPECT_EQ(plant.tables.EquipState[Humid].InRepair, 0);
}

TEST(DeviceMenus, TheHumidityWatchOpensForAHumidifierNotInRepair)
{
    DevicePlant plant;
    EXPECT_EQ(mnuInHumChange_Click(plant.ctx, Humid).Window, MenuWindow::frmInHumChange);
    // The repair state is written straight into the table, so the menu must look there: the device
    // object still has inRepair false. The click then leads to the repair window instead.
    plant.tables.EquipState[Humid].InRepair = 1;
    EXPECT_EQ(mnuInHumChange_Click(plant.ctx, Humid).Window, MenuWindow::frmRepair);
    EXPECT_EQ(mnuInHumChange_Click(plant.ctx, Regulator).Window, MenuWindow::None);
    EXPECT_FALSE(DeviceSetTaskShow(plant.ctx, Regulator));
}

TEST(DeviceMenus, ASelectionWithoutBlocksHasNoSilosToControl)
{
    DevicePlant plant;
    // The last argument is the number of blocks. With none the window stays closed and a message
    // is returned; with 2 it opens. The caption shows the name without the blanks that pad it to
    // 32 characters.
    const SiloControlChoice none = mnuSilSelControl_Click(plant.ctx, Selection, 0);
    EXPECT_FALSE(none.OpenWindow);
    EXPECT_EQ(none.Text, QStringLiteral("Силосов для управления нет!"));
    EXPECT_EQ(none.Caption, QStringLiteral("Выбор силосов 'Верх СБ' - Управление"));
    EXPECT_TRUE(mnuSilSelControl_Click(plant.ctx, Selection, 2).OpenWindow);
}

TEST(InHumChange, AcceptingSwitchesTheWatchAndWritingStoresIt)
{
    DevicePlant plant;
    TestHumidifier& h = *plant.humidifier;
    TestWindow window;
    InHumChangeLogic logic(h);
    // The limit is shown with a decimal comma, while the text accepted below has a point.
    EXPECT_EQ(logic.Load().txtChangeLimit, QStringLiteral("1,5"));
    EXPECT_FALSE(logic.Load().optOn);

    QString text = QStringLiteral("2.5");
    // The last argument asks for writing to the settings. Without it the new limit and switch take
    // effect in the device, but writes stays at 0.
    ASSERT_TRUE(logic.Apply(plant.dialogs, window, true, text, false));
    EXPECT_TRUE(h.flag);
    EXPECT_FLOAT_EQ(h.limit, 2.5f);
    EXPECT_EQ(h.writes, 0);
    EXPECT_EQ(h.clears, 0);

    // Off: the averages are cleared, the limit stays; "Записать" writes.
    text = QStringLiteral("7");
    // With the watch off the text is not taken over: 7 would be valid, yet the limit remains 2.5.
    ASSERT_TRUE(logic.Apply(plant.dialogs, window, false, text, true));
    EXPECT_FALSE(h.flag);
    EXPECT_FLOAT_EQ(h.limit, 2.5f);
    EXPECT_EQ(h.clears, 1);
    EXPECT_EQ(h.writes, 1);

    // A refused limit changes nothing and says why.
    text = QStringLiteral("-1");
    // Writing and switching on are both requested, but the check of the limit comes first, so
    // neither happens and the counter stays at 1.
    EXPECT_FALSE(logic.Apply(plant.dialogs, window, true, text, true));
    EXPECT_FALSE(h.flag);
    EXPECT_EQ(h.writes, 1);
    EXPECT_TRUE(plant.dialogs.Contains(QStringLiteral("Допускается ввод значений только больше нуля!")));
    // After the message the window can be closed again; a flag left set would keep it open.
    EXPECT_FALSE(window.isNotAllowUnload);
}

}  // namespace
}  // namespace granary::test
