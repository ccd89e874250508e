#pragma once
// The pop-up menus of the main window's mimic elements. One table holds every
// pop-up parent with its items: caption, starting marks (hidden, disabled,
// checkable), the key shown beside it and the command the item runs; the
// preparation rules set the marks for the element a menu opens on. A menu
// opens only on the current element (MimicPicking); an item's command works on
// CurEquipIndex, read when the item is chosen, and names the window it wants
// (MenuRequest), which the main window's window registry shows.
#include "commands/menu_windows.h"

#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace granary {

struct ElementMenuRow;
struct MimicSelection;
struct PlantContext;

// What the items need from above the menus; the main window and the route
// toolbar install them. An empty function does nothing.
struct ElementMenuHooks
{
    // Shows `request.Window` for `request.Element` (the window registry,
    // which logs a window it cannot show). Without it, each window asked for
    // is logged once per name.
    std::function<bool(const MenuRequest& request)> showWindow;
    // The route index (n - 1) the route menu's items act on.
    std::function<int()> menuRoute;
    // Cancels the not yet started route the route reset menu opened on.
    std::function<void()> cancelUnstartedRoute;
};

class ElementMenus : public QObject
{
    Q_OBJECT
public:
    // Starting marks of an item.
    enum Mark { Hidden = 1, Disabled = 2, Separator = 4, Checkable = 8 };

    ElementMenus(PlantContext& plant, MimicSelection& selection, QObject* parent = nullptr);
    ~ElementMenus() override;

    // A pop-up parent by name ("mnuGate"); nullptr for an unknown name.
    QMenu* Menu(const QString& name) const;
    // An item by name; `index` picks an element of a control array
    // ("mnuEquip1", 5). nullptr for an unknown item.
    QAction* Item(const QString& name, int index = -1) const;
    // The pop-up parents in the order of the window, and each one's caption.
    QStringList MenuNames() const;
    QString MenuCaption(const QString& name) const;
    // Whether item `name` (`index` in an item array) runs a command.
    bool HasCommand(const QString& name, int index = -1) const;

    // Runs the command of item `name` (`index` in an item array) on the
    // current element, updates the check marks and shows the window it asks
    // for. The one way an item runs: chosen from its menu, from a button
    // panel or from a device menu. The item's own marks do not stop it, as a
    // panel button runs its item whatever the menu last showed. False when
    // the item has no command.
    bool Choose(const QString& name, int index = -1);

    // Shown and enabled together, as the preparation rules set items.
    void Offer(const QString& name, bool on, int index = -1);
    void Offer(QAction* item, bool on);

    // Preparation rules, run just before a menu pops up.
    // mnuEquip1 for a machine: switching items, the barcode and regulator
    // items by kind, and "СНЯТЬ С РЕМОНТА И СРАЗУ ЖЕ ВКЛЮЧИТЬ" when
    // control.ini offers it.
    void PrepareEquipMenu(quint8 pictureType, bool repairAndStartMenuOn);
    // mnuBunk1: the crop entry and the mass reset by the bunker's flags.
    void PrepareBunkMenu(qint16 flags);
    // mnuGate: the five switching items (hidden on a plant whose gates are
    // worked from the flap switch window), the start exemption's check mark in
    // demonstration, the automatic mode by the gate's flags.
    void PrepareGateMenu(bool hideSwitchingItems, bool workMode, double startExemption, qint16 flags);
    // mnuTube: "СНЯТЬ ПОЗИЦИЮ" in demonstration only.
    void PrepareTubeMenu(bool workMode);
    // mnuAnalog: the debugging item once demonstration asked for it.
    void PrepareAnalogMenu(bool workMode);
    // mnuInvert: operations only for an inverter with a linked element.
    void PrepareInvertMenu(qint16 linkedEquip);
    // mnuRoute: the check marks of the route's block and failure options.
    void PrepareRouteMenu(qint16 blocked, qint16 noStopOnFailure);
    // A pick hides "ПОДТВЕРДИТЬ ЗАВЕРШЕНИЕ ПЕРЕМЕЩЕНИЯ В СИЛОС" and offers it
    // again on a barcode-reader picture.
    void PrepareMoveConfirmItem(qint16 mode, quint8 pictureType);

    // The filter menus' marks and last-stage captions as the filtration site
    // holds them.
    void ShowFilterMenus();

    // The check mark goes to `on` and leaves `off` (a pair of option items).
    void MarkOption(const QString& on, const QString& off);
    // The demonstration speed items: the one of the station's factor is checked.
    void MarkSpeed();

    ElementMenuHooks hooks;
    // controllers.ini [COMMON] ProtocolGate: which gate operation window opens.
    qint16 protocolGate = 0;

private:
    void Open(const MenuRequest& request);

    PlantContext& plant_;
    MimicSelection& selection_;
    std::vector<QMenu*> menus_;
    std::map<QString, QMenu*> byName_;
    std::map<QString, QString> captions_;
    struct Entry
    {
        QAction* action = nullptr;
        const ElementMenuRow* row = nullptr;
    };
    std::map<std::pair<QString, int>, Entry> items_;
    QStringList unshown_;
};

}  // namespace granary
