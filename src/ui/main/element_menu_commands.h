#pragma once
// The commands behind the items of the element pop-up menus of the main
// window (machines, gates, three-position flaps, taps, reversible conveyors,
// rotating pipes, pipes of gates, the silo system and its tripper). A menu
// item is known by its object name ("mnuGateOn"; the machine menu's item array
// "mnuEquip1" carries its index as the action's data); every command works on
// the operator's current element at the moment the item is chosen.
//
// The windows an item opens are asked of the main window through ShowWindow;
// the gate operation windows are opened here when the station hands them over.
#include "commands/menu_windows.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QAction;
class QMenu;

namespace granary {

class GateOpWindows;
struct MimicSelection;
struct PlantContext;

class ElementMenuCommands : public QObject
{
    Q_OBJECT
public:
    // `protocolGate` is the controllers.ini setting that picks the gate operation windows.
    ElementMenuCommands(PlantContext& plant, const MimicSelection& selection, int protocolGate,
        GateOpWindows* gateWindows = nullptr, QObject* parent = nullptr);

    // Runs item `name` on the current element; `arrayIndex` is the item's
    // index in an item array (mnuEquip1). False for a name without a command.
    bool Run(const QString& name, int arrayIndex = -1);
    // Connects every action of `menu` and its sub-menus whose object name has
    // a command; returns how many were connected.
    int Bind(QMenu* menu);
    // Runs the command of menu item `item` known as `name` (`arrayIndex` in an
    // item array) and updates the item's check marks; false when `name` has no
    // command. For menus whose items are named apart from their array index.
    bool Choose(QAction* item, const QString& name, int arrayIndex);
    // Every item name that has a command.
    QStringList ItemNames() const;

    // Shows `request.Window` for `request.Element` (the main window's window
    // registry, which logs a window it cannot show). Without it, each window
    // asked for is logged once per name.
    std::function<bool(const MenuRequest& request)> ShowWindow;

private:
    using Command = std::function<MenuRequest(int element, int arrayIndex)>;
    void Register();
    void Open(const MenuRequest& request);
    void Triggered(QAction* action);

    PlantContext& plant_;
    const MimicSelection& selection_;
    int protocolGate_;
    GateOpWindows* gateWindows_;
    std::map<QString, Command> commands_;
    QStringList unshown_;
    std::map<QString, QAction*> speedItems_;
};

}  // namespace granary
