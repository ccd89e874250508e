/*
 * Builds the device pop-up menus from one static table and runs the command of the chosen row. The
 * constructor turns rows into actions and keeps each named action beside its row. Prepare notes
 * the element and picks and adjusts its menu, ElementMouseDown shows it, and a triggered action
 * reaches Run, which calls the row's command with the noted element. Commands act on the plant
 * directly or go out through the callbacks the owner installs, and a callback that is not
 * installed makes its command do nothing.
 */
#include "ui/main/device_menus.h"

#include "commands/device_menus.h"
#include "plant/plant_context.h"
#include "util/form_helpers.h"

#include <QAction>
#include <QMenu>
#include <vector>

namespace granary {

// An item being chosen: what its command works on.
struct DeviceMenuChoice
{
    frmForMenu& menus;
    PlantContext& plant;
    int element;  // the element the menu opened for

    // The receiver gets just the name and the index, not the element. An arrayIndex of -1 stands
    // for an item that is not part of an indexed menu.
    void RunMain(const char* item, int arrayIndex = -1) const
    {
        if (menus.runMainItem)
            menus.runMainItem(QString::fromLatin1(item), arrayIndex);
    }
    // A request for MenuWindow::None is dropped, so a command may return one to open nothing, and
    // its caller need not test for it.
    void Show(const MenuRequest& request) const
    {
        if (menus.showWindow && request.Window != MenuWindow::None)
            menus.showWindow(request);
    }
    void ShowHistory() const
    {
        if (menus.showHistory)
            menus.showHistory();
    }
};

// One item of a device menu. A row without a name is an unnamed separator.
struct DeviceMenuRow
{
    const char* name;
    const char* caption;  // empty for a separator
    // Bit mask of Hidden and Disabled; 0 gives a visible, enabled item.
    int marks;
    // What the item does; nullptr for an item that carries no command.
    void (*command)(const DeviceMenuChoice& choice);
};

namespace {

// Marks are single bits so that they combine: Hidden | Disabled is 3, and the constructor tests
// each bit separately.
constexpr int Hidden = 1;
constexpr int Disabled = 2;
constexpr void (*NoCommand)(const DeviceMenuChoice&) = nullptr;

struct DeviceMenuDef
{
    const char* name;
    const char* caption;
    std::vector<DeviceMenuRow> items;
};

// As a template, each window gets its own plain function, which fits the table's function pointer;
// a lambda capturing the window would not.
template <MenuWindow W> void Opens(const DeviceMenuChoice& c)
{
    c.Show(MenuRequest { W, c.element });
}

void SwitchOn(const DeviceMenuChoice& c)
{
    c.RunMain("mnuEquip1", 2);
}

void SwitchOff(const DeviceMenuChoice& c)
{
    c.RunMain("mnuEquip1", 0);
}

void History(const DeviceMenuChoice& c)
{
    c.ShowHistory();
}

void TaskWindow(const DeviceMenuChoice& c)
{
    DeviceSetTaskShow(c.plant, c.element);
}

template <bool On> void Repair(const DeviceMenuChoice& c)
{
    DeviceSetRepair(c.plant, c.element, On);
}

void InputHumidity(const DeviceMenuChoice& c)
{
    // The command itself builds the request, and Show drops it if it names no window.
    c.Show(mnuInHumChange_Click(c.plant, c.element));
}

// Value 1: the selection window opens in its operator mode; each choice opens
// one more.
void SiloControl(const DeviceMenuChoice& c)
{
    // The command decides from the number of attached bin blocks, taken as 0 when no counter is
    // installed. The message belongs to the refusal alone: if the window may open but showWindow
    // is not installed, nothing is shown.
    frmForMenu& m = c.menus;
    const SiloControlChoice choice
        = mnuSilSelControl_Click(c.plant, c.element, m.binBlockCount ? m.binBlockCount(c.element) : 0);
    if (choice.OpenWindow && m.showWindow)
        m.showWindow(MenuRequest { MenuWindow::frmSilagesSelProp, c.element, 1 });
    else if (!choice.OpenWindow)
        ShowMessageWhileActive(c.plant.dialogs, choice.Text, choice.Caption, true);
}

// The three device menus, their items in order, each with its command.
const std::vector<DeviceMenuDef>& DeviceMenuTable()
{
    // Built once on the first call and never changed afterwards. The constructor keeps pointers to
    // these rows in items_, so the vectors must not be rebuilt or resized.
    static const std::vector<DeviceMenuDef> menus = {
    { "mnuURZ", "УРЗ", {
        { "mnuURZOn", "Включить", 0, SwitchOn },
        { "mnuURZOff", "Выключить", 0, SwitchOff },
        { "", "", 0, NoCommand },
        { "mnuURZControl", "УПРАВЛЕНИЕ", 0, TaskWindow },
        { "", "", 0, NoCommand },
        { "mnuURZProp", "Свойства", 0, Opens<MenuWindow::frmURZ> },
        { "mnuURZStateHistory", "История состояний", 0, History },
        { "mnuURZTool", "Дополнительные свойства", Disabled, NoCommand },
        { "", "", 0, NoCommand },
        { "mnuURZRepair", "Ремонт", 0, Repair<true> },
        { "mnuURZUnrepair", "Снять с ремонта", 0, Repair<false> },
    } },
    { "mnuHumidifier", "Увлажнение", {
        { "mnuHumidifierOn", "Включить", 0, SwitchOn },
        { "mnuHumidifierOff", "Выключить", 0, SwitchOff },
        { "", "", 0, NoCommand },
        { "mnuHumidifierControl", "УПРАВЛЕНИЕ", 0, TaskWindow },
        { "mnuInHumChange", "Изменение входной влажности", 0, InputHumidity },
        { "", "", 0, NoCommand },
        { "mnuHumidifierProp", "Свойства", 0, Opens<MenuWindow::prop_Humidifier> },
        { "mnuHumStateHistory", "История состояний", 0, History },
        { "mnuHumidifierTool", "Дополнительные свойства", 0, Opens<MenuWindow::frmHumidifierTool> },
        { "", "", 0, NoCommand },
        { "mnuHumidifierRepair", "Ремонт", 0, Repair<true> },
        { "mnuHumidifierUnrepair", "Снять с ремонта", 0, Repair<false> },
    } },
    { "mnuSilSel", "Выбор силосов", {
        { "mnuSilSelControl", "Выбор силосов", 0, SiloControl },
        { "", "", 0, NoCommand },
        { "mnuSilSelTrollStop", "СТОП ТЕЛЕЖКИ", 0,
            [](const DeviceMenuChoice& c) { c.RunMain("mnuTrollStop"); } },
        { "mnuSilSelTrollPos", "УСТАНОВИТЬ ПОЗИЦИЮ ТЕЛЕЖКИ", 0,
            [](const DeviceMenuChoice& c) { c.RunMain("mnuTrollPos"); } },
        { "mnuSilSelTrollLft", "КОРРЕКЦИЯ ПОЗИЦИИ <<--", 0,
            [](const DeviceMenuChoice& c) { c.RunMain("mnuTrollLft"); } },
        { "mnuSilSelTrollRgt", "КОРРЕКЦИЯ ПОЗИЦИИ -->>", 0,
            [](const DeviceMenuChoice& c) { c.RunMain("mnuTrollRgt"); } },
        { "mnuSilSelTrollDetPos", "СОСТОЯНИЕ ТЕЛЕЖКИ", Hidden | Disabled, NoCommand },
        { "mnuSilSelTrollSeparator", "", Hidden, NoCommand },
        { "mnuSilSelProp", "Свойства", 0, Opens<MenuWindow::frmSilagesSelProp> },
        { "mnuSilSellHistory", "История состояний", 0, History },
    } },
    };
    return menus;
}

}  // namespace

frmForMenu::frmForMenu(PlantContext& plant, QObject* parent)
    : QObject(parent)
    , plant_(plant)
{
    for (const DeviceMenuDef& m : DeviceMenuTable()) {
        // The menu is created without a parent, so the destructor has to delete it.
        auto* menu = new QMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        menus_[menu->objectName()] = menu;
        for (const DeviceMenuRow& row : m.items) {
            const QString name = QString::fromLatin1(row.name);
            // An empty caption makes the separator, not an empty name. That lets
            // mnuSilSelTrollSeparator be a separator and still have a name by which Prepare can
            // hide it.
            QAction* item
                = row.caption[0] == 0 ? menu->addSeparator() : menu->addAction(QString::fromUtf8(row.caption));
            item->setVisible(!(row.marks & Hidden));
            item->setEnabled(!(row.marks & Disabled));
            // Unnamed separators stay out of items_, where they would all share the empty key.
            if (name.isEmpty())
                continue;
            item->setObjectName(name);
            items_[name] = { item, &row };
            // The connection carries the name and not the element, because one menu serves many
            // elements; Run reads the element at the moment of the choice.
            if (row.command)
                connect(item, &QAction::triggered, this, [this, name] { Run(name); });
        }
    }
}

frmForMenu::~frmForMenu()
{
    // Deleting a menu also deletes the actions it created, so items_ needs no clean-up of its own.
    for (auto& [name, menu] : menus_)
        delete menu;
}

QMenu* frmForMenu::Menu(const QString& name) const
{
    const auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

QAction* frmForMenu::Item(const QString& name) const
{
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.action;
}

QMenu* frmForMenu::Prepare(int index)
{
    // Stored before the menu is chosen, so it changes even when the element turns out to have no
    // menu.
    element_ = index;
    switch (DeviceMenuFor(plant_, index)) {
    case DeviceMenuKind::URZ:
        return Menu(QStringLiteral("mnuURZ"));
    case DeviceMenuKind::Humidifier:
        return Menu(QStringLiteral("mnuHumidifier"));
    case DeviceMenuKind::SilSel: {
        // The same menu object serves every silo selection, so the marks are set both ways on each
        // call; otherwise the previous element's state would remain. mnuSilSelTrollDetPos is not
        // in the list and keeps the marks from its row.
        const bool shown = SilSelTripperItemsShown(plant_, index);
        for (const char* name : { "mnuSilSelTrollStop", "mnuSilSelTrollPos", "mnuSilSelTrollLft", "mnuSilSelTrollRgt" }) {
            QAction* item = Item(QString::fromLatin1(name));
            // Item answers nullptr for an unknown name and the result is used directly, so these
            // names must stay the same as in the table.
            item->setEnabled(shown);
            item->setVisible(shown);
        }
        Item(QStringLiteral("mnuSilSelTrollSeparator"))->setVisible(shown);
        return Menu(QStringLiteral("mnuSilSel"));
    }
    case DeviceMenuKind::None:
        break;
    }
    return nullptr;
}

void frmForMenu::ElementMouseDown(int index, int curDeviceEquip, QPoint globalPos)
{
    // A right press on an element other than the picked one is ignored and leaves element_ as it
    // was.
    if (index != curDeviceEquip)
        return;
    QMenu* menu = Prepare(index);
    if (!menu)
        return;
    if (popup)
        popup(menu, globalPos);
    else
        menu->popup(globalPos);
}

void frmForMenu::Run(const QString& name)
{
    // Unknown names and rows without a command are ignored. The item's visible and enabled state
    // is not consulted, so a direct call runs a hidden item too.
    const auto it = items_.find(name);
    if (it != items_.end() && it->second.row->command)
        it->second.row->command({ *this, plant_, element_ });
}

}  // namespace granary
