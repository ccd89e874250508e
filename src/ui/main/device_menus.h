#pragma once
// frmForMenu: the three pop-up menus of the process devices and silo
// selections (mnuURZ, mnuHumidifier, mnuSilSel), one table of their items
// with each item's caption, starting marks and command. The window carrying
// them is never shown; the menus pop up on a right press on an element that
// was picked before. Items that the main window's menus also have run those
// menus' items; the others go to commands/device_menus.h or open a window.
#include "commands/menu_windows.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMenu;

namespace granary {

struct DeviceMenuRow;
struct PlantContext;

class frmForMenu : public QObject
{
    Q_OBJECT
public:
    frmForMenu(PlantContext& plant, QObject* parent = nullptr);
    ~frmForMenu() override;

    // "mnuURZ", "mnuHumidifier", "mnuSilSel"; nullptr for another name.
    QMenu* Menu(const QString& name) const;
    QAction* Item(const QString& name) const;

    // The menu of element `index` prepared for it; nullptr when the element
    // has none. `curDeviceEquip` is read when an item is chosen.
    QMenu* Prepare(int index);
    // Right press on a device or silo-selection element: its menu pops up
    // when the element is the one picked last.
    void ElementMouseDown(int index, int curDeviceEquip, QPoint globalPos);
    // Runs item `name` on the element the menu opened for.
    void Run(const QString& name);

    // Items of the main window's menus: mnuEquip1 with its index, the
    // tripper items by name.
    std::function<void(const QString& name, int arrayIndex)> runMainItem;
    // The state history of the element.
    std::function<void()> showHistory;
    // Windows: property dialogs, the humidity watch, the silo control.
    std::function<void(const MenuRequest& request)> showWindow;
    // Bin blocks attached to a silo selection (silos subsystem); none when empty.
    std::function<int(int index)> binBlockCount;
    // Where a pop-up menu is shown; default QMenu::popup.
    std::function<void(QMenu* menu, QPoint globalPos)> popup;

private:
    PlantContext& plant_;
    int element_ = 0;
    std::map<QString, QMenu*> menus_;
    struct Entry
    {
        QAction* action = nullptr;
        const DeviceMenuRow* row = nullptr;
    };
    std::map<QString, Entry> items_;
};

}  // namespace granary
