// The pop-up menus of the process devices and silo selections (frmForMenu)
// and how a right press on such an element or on a control button reaches them.
#include "ui/main/device_menus.h"

#include "mimic/mimic_selection.h"
#include "silos/silo_selections.h"
#include "support/plant_fixture.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "support/test_app.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// Indices of the four test elements in the equipment table. They have to differ from 0, because
// the menu handlers take 0 in the place of the picked element as "nothing picked".
constexpr int Regulator = 3;
constexpr int Selection = 5;
constexpr int Button = 7;
constexpr int Humidifier = 9;

// A plant with one element of each kind under test and a frmForMenu whose outward hooks only
// record. The hooks capture this, so an object must stay where it was built: a moved one would
// still record into the old place.
struct DeviceMenuPlant
{
    DeviceMenuPlant()
    {
        // Qt needs its application object before a QMenu can be made, so this comes ahead of the
        // menus.
        test::TestApp();
        // The second argument is the element's mode, which decides its menu: 130 gets the
        // regulator's, 131 the humidifier's, 71 the silo selection's, and 15, a control button,
        // gets none from frmForMenu.
        plant.AddItem(Regulator, 130, 0);
        // Blanks pad the name to 32 characters as in the plan. The message titles expected further
        // down show 'Низ СБ' without them, so the trimming is covered too.
        plant.AddItem(Selection, 71, 0).Name = QStringLiteral("Низ СБ").leftJustified(32);
        plant.AddItem(Button, 15, 0);
        plant.AddItem(Humidifier, 131, 0);
        ctx = std::make_unique<PlantContext>(plant.Context());
        menus = std::make_unique<frmForMenu>(*ctx);
        // Stands in for the popping up, so a test can go on without a menu open on the screen and
        // compare the object names instead.
        menus->popup = [this](QMenu* menu, QPoint) { shown.push_back(menu->objectName()); };
        menus->runMainItem = [this](const QString& name, int index) { mainItems.push_back({ name, index }); };
        menus->showWindow = [this](const MenuRequest& r) { windows.push_back(r); };
    }
    // True when the operator could choose the item now. A null item also counts as not offered, so
    // a check with EXPECT_FALSE depends on the name being spelled exactly.
    bool Offered(const QString& name) const
    {
        const QAction* a = menus->Item(name);
        return a && a->isVisible() && a->isEnabled();
    }

    // Members are destroyed in reverse order, so the menus go before the context and the context
    // before the plant it was made from. Keep this order.
    test::PlantFixture plant;
    std::unique_ptr<PlantContext> ctx;
    std::unique_ptr<frmForMenu> menus;
    std::vector<QString> shown;
    // The number beside the name tells apart the entries of one main menu item, as 2 for on and 0
    // for off under mnuEquip1; the tripper items hand over -1.
    std::vector<std::pair<QString, int>> mainItems;
    std::vector<MenuRequest> windows;
};

// The second argument is the element picked by an earlier left press. With 0 there nothing opens;
// with the same index the regulator and the selection open their menus, while the button opens
// none even then.
TEST(frmForMenu, OpensOnlyOnTheElementPickedBefore)
{
    DeviceMenuPlant p;
    p.menus->ElementMouseDown(Regulator, 0, {});
    EXPECT_TRUE(p.shown.empty());
    p.menus->ElementMouseDown(Regulator, Regulator, {});
    p.menus->ElementMouseDown(Selection, Selection, {});
    p.menus->ElementMouseDown(Button, Button, {});
    EXPECT_EQ(p.shown, (std::vector<QString> { "mnuURZ", "mnuSilSel" }));
    EXPECT_FALSE(p.Offered(QStringLiteral("mnuURZTool")));
}

// The tripper items depend on the selection's PointRole: 1 takes them away and 2 brings them back.
TEST(frmForMenu, AStartPointSelectionShowsNoTripperItems)
{
    DeviceMenuPlant p;
    const char* tripper[] = { "mnuSilSelTrollStop", "mnuSilSelTrollPos", "mnuSilSelTrollLft", "mnuSilSelTrollRgt" };
    // The role is written straight into the table, and Prepare has to run again after each change
    // for the items to follow it.
    p.plant.tables.Equip[Selection].PointRole = 1;
    p.menus->Prepare(Selection);
    for (const char* name : tripper)
        EXPECT_FALSE(p.Offered(QString::fromLatin1(name))) << name;
    // Only visibility matters for a separator, as it cannot be chosen.
    EXPECT_FALSE(p.menus->Item(QStringLiteral("mnuSilSelTrollSeparator"))->isVisible());
    p.plant.tables.Equip[Selection].PointRole = 2;
    p.menus->Prepare(Selection);
    for (const char* name : tripper)
        EXPECT_TRUE(p.Offered(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(p.menus->Item(QStringLiteral("mnuSilSelTrollSeparator"))->isVisible());
    // This item stays hidden with role 2 as well, so it must not be handled together with the four
    // above.
    EXPECT_FALSE(p.menus->Item(QStringLiteral("mnuSilSelTrollDetPos"))->isVisible());
}

// Prepare sets the element that later triggers act on, without a mouse press or a popup.
TEST(frmForMenu, ItemsHandOverToTheMainMenusOrOpenWindows)
{
    DeviceMenuPlant p;
    int histories = 0;
    p.menus->showHistory = [&histories] { ++histories; };
    p.menus->Prepare(Regulator);
    p.menus->Item(QStringLiteral("mnuURZOn"))->trigger();
    p.menus->Item(QStringLiteral("mnuURZOff"))->trigger();
    p.menus->Item(QStringLiteral("mnuURZStateHistory"))->trigger();
    p.menus->Item(QStringLiteral("mnuURZProp"))->trigger();
    p.menus->Prepare(Selection);
    p.menus->Item(QStringLiteral("mnuSilSelTrollStop"))->trigger();
    // The calls are compared in order and in full, so this also shows that the history and
    // property items added no main menu call between them.
    EXPECT_EQ(p.mainItems, (std::vector<std::pair<QString, int>> { { "mnuEquip1", 2 }, { "mnuEquip1", 0 }, { "mnuTrollStop", -1 } }));
    EXPECT_EQ(histories, 1);
    ASSERT_EQ(p.windows.size(), 1u);
    EXPECT_EQ(p.windows[0].Window, MenuWindow::frmURZ);
    EXPECT_EQ(p.windows[0].Element, Regulator);
}

// Each menu's items reach what their row names: the main menus' items, the
// element's history or its windows, for the element the menu opened on.
TEST(frmForMenu, EveryMenuHandsItsItemsOverToWhatTheirRowsName)
{
    // A row names one destination, and the loop checks that the other two stayed untouched.
    struct Case
    {
        int element;
        const char* item;
        const char* mainItem;  // nullptr: no main menu item
        // Compared only when mainItem is set; the 0 in the other rows is a filler.
        int mainIndex;
        MenuWindow window;
        bool history;
    };
    // Items are looked up by these exact names, including the double l of mnuSilSellHistory.
    const Case cases[] = {
        { Humidifier, "mnuHumidifierOn", "mnuEquip1", 2, MenuWindow::None, false },
        { Humidifier, "mnuHumidifierOff", "mnuEquip1", 0, MenuWindow::None, false },
        { Humidifier, "mnuHumStateHistory", nullptr, 0, MenuWindow::None, true },
        { Humidifier, "mnuHumidifierProp", nullptr, 0, MenuWindow::prop_Humidifier, false },
        { Humidifier, "mnuHumidifierTool", nullptr, 0, MenuWindow::frmHumidifierTool, false },
        { Selection, "mnuSilSelTrollPos", "mnuTrollPos", -1, MenuWindow::None, false },
        { Selection, "mnuSilSelTrollLft", "mnuTrollLft", -1, MenuWindow::None, false },
        { Selection, "mnuSilSelTrollRgt", "mnuTrollRgt", -1, MenuWindow::None, false },
        { Selection, "mnuSilSelProp", nullptr, 0, MenuWindow::frmSilagesSelProp, false },
        { Selection, "mnuSilSellHistory", nullptr, 0, MenuWindow::None, true },
    };
    for (const Case& c : cases) {
        // A new plant for each row keeps the calls recorded for one row out of the next.
        DeviceMenuPlant p;
        int histories = 0;
        p.menus->showHistory = [&histories] { ++histories; };
        p.menus->Prepare(c.element);
        p.menus->Item(QString::fromLatin1(c.item))->trigger();
        // The whole list is compared, so an item that called its main menu entry twice would fail
        // here.
        if (c.mainItem)
            EXPECT_EQ(p.mainItems, (std::vector<std::pair<QString, int>> { { c.mainItem, c.mainIndex } })) << c.item;
        else
            EXPECT_TRUE(p.mainItems.empty()) << c.item;
        if (c.window != MenuWindow::None) {
            // Stops the test before windows[0] is read from an empty list.
            ASSERT_EQ(p.windows.size(), 1u) << c.item;
            EXPECT_EQ(p.windows[0].Window, c.window) << c.item;
            EXPECT_EQ(p.windows[0].Element, c.element) << c.item;
        } else {
            EXPECT_TRUE(p.windows.empty()) << c.item;
        }
        EXPECT_EQ(histories, c.history ? 1 : 0) << c.item;
    }
}

// The control item asks for the number of bin blocks first: without blocks the operator gets a
// message in place of a window.
TEST(frmForMenu, SiloControlNeedsBinBlocks)
{
    DeviceMenuPlant p;
    p.menus->Prepare(Selection);
    p.menus->Item(QStringLiteral("mnuSilSelControl"))->trigger();
    EXPECT_TRUE(p.windows.empty());
    ASSERT_EQ(p.plant.dialogs.Count(), 1);
    EXPECT_EQ(p.plant.dialogs.Messages()[0].text, QStringLiteral("Силосов для управления нет!"));
    EXPECT_EQ(p.plant.dialogs.Messages()[0].title, QStringLiteral("Выбор силосов 'Низ СБ' - Управление"));
    // With blocks each choice opens one more operator window.
    p.menus->binBlockCount = [](int) { return 3; };
    p.menus->Item(QStringLiteral("mnuSilSelControl"))->trigger();
    p.menus->Item(QStringLiteral("mnuSilSelControl"))->trigger();
    ASSERT_EQ(p.windows.size(), 2u);
    EXPECT_EQ(p.windows[1].Window, MenuWindow::frmSilagesSelProp);
    // The second request carries 1 while the block count is 3, so Value does not come from the
    // count.
    EXPECT_EQ(p.windows[1].Value, 1);
}

// MimicPicking only reports the pressed and the picked element; whether a menu opens is left to
// the receiver of the hook.
TEST(MimicPicking, DevicesPickOnTheLeftPressAndControlButtonsOpenTheirList)
{
    test::PlantFixture plant;
    test::TestApp();
    plant.AddItem(Regulator, 130, 0);
    plant.AddItem(Button, 15, 0);
    PlantContext ctx = plant.Context();
    MimicSelection selection;
    bool suppressed = false;
    ElementMenus menus(ctx, selection);
    MimicPicking picking(ctx, selection, menus, suppressed);
    std::vector<std::pair<int, int>> deviceMenus;
    std::vector<int> lists;
    picking.hooks.showDeviceMenu = [&](int index, int cur, QPoint) { deviceMenus.push_back({ index, cur }); };
    picking.hooks.showButtonList = [&](int index) { lists.push_back(index); };

    picking.ElementMouseDown(Regulator, MouseButton::Right, 0, 0);
    picking.ElementMouseDown(Regulator, MouseButton::Left, 0, 0);
    EXPECT_EQ(selection.CurEquipIndex, Regulator);
    EXPECT_EQ(picking.state.CurDeviceEquip, Regulator);
    picking.ElementMouseDown(Regulator, MouseButton::Right, 0, 0);
    // The right press before the pick reports 0 as the picked element, the one after it the
    // regulator. Given to frmForMenu::ElementMouseDown, the first pair opens nothing and the
    // second opens the menu.
    EXPECT_EQ(deviceMenus, (std::vector<std::pair<int, int>> { { Regulator, 0 }, { Regulator, Regulator } }));

    picking.ElementMouseDown(Button, MouseButton::Left, 0, 0);
    EXPECT_TRUE(lists.empty());
    picking.ElementMouseDown(Button, MouseButton::Right, 0, 0);
    EXPECT_EQ(lists, std::vector<int> { Button });
}

TEST(MimicPicking, ADoubleClickOnASelectionWithoutBlocksShowsTheMessage)
{
    DeviceMenuPlant p;
    MimicSelection selection;
    bool suppressed = false;
    ElementMenus menus(*p.ctx, selection);
    MimicPicking picking(*p.ctx, selection, menus, suppressed);
    std::vector<int> panels;
    p.plant.siloSelections.showPanel = [&panels](int index, bool) { panels.push_back(index); };
    // Makes the selection's own object for mode 71. It is given no blocks, which is the case under
    // test.
    CreateEquipObject(p.plant.siloSelections, p.plant.tables, p.plant.settings, 71, Selection);

    // A double click after a right press does nothing.
    picking.ElementMouseDown(Selection, MouseButton::Right, 0, 0);
    picking.ElementDblClick(Selection);
    EXPECT_EQ(p.plant.dialogs.Count(), 0);
    // Press, click and double click come in the order the mouse delivers them; the left press also
    // ends the effect of the right press before it.
    picking.ElementMouseDown(Selection, MouseButton::Left, 0, 0);
    picking.ElementClick(Selection);
    picking.ElementDblClick(Selection);
    EXPECT_EQ(selection.CurEquipIndex, Selection);
    // The message replaces the panel, with the same text and title as the menu's control item
    // gives.
    EXPECT_TRUE(panels.empty());
    ASSERT_EQ(p.plant.dialogs.Count(), 1);
    EXPECT_EQ(p.plant.dialogs.Messages()[0].text, QStringLiteral("Силосов для управления нет!"));
    EXPECT_EQ(p.plant.dialogs.Messages()[0].title, QStringLiteral("Выбор силосов 'Низ СБ' - Управление"));
}

}  // namespace
}  // namespace granary
