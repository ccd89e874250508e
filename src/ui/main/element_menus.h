#pragma once
// The pop-up menus of the main window's mimic elements: one pop-up parent per
// element family with its items, captions and starting marks (hidden,
// disabled, checked), the rules that prepare a menu for the element it opens
// on, and one slot per item that carries the item's command. A menu opens
// only on the current element (MimicPicking); the commands act on
// CurEquipIndex, read when the item is chosen.
#include <QMenu>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace granary {

struct EquipRecord;
struct MimicSelection;
struct PlantContext;

// Windows the menu commands open; the main window installs them. An empty
// function opens nothing.
struct ElementMenuWindows
{
    // The gate operation window of ProtocolGate for a gate.
    std::function<void(int protocolGate, int index)> gateOperation;
};

class ElementMenus : public QObject
{
    Q_OBJECT
public:
    // Starting marks of an item.
    enum Mark { Hidden = 1, Disabled = 2, Separator = 4 };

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

    // Runs item `name` (`index` in an item array) as if it were chosen from
    // its menu: the button panels' buttons run the menu's items.
    void Choose(const QString& name, int index = -1);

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

    ElementMenuWindows windows;
    // Runs an item's command (`name` without its array index, `index` -1 for
    // a single item); true when it had one. Items it leaves run this class's
    // own slot.
    std::function<bool(QAction* item, const QString& name, int index)> command;
    // controllers.ini [COMMON] ProtocolGate: which gate operation window opens.
    qint16 protocolGate = 0;

public Q_SLOTS:
    void mnuEquip1_Click(int index);
    void mnuFlap3Stop_Click();
    void mnuGateStop_Click();
    void mnuStartFailure_Click();
    void mnuGateOp_Click();

private:
    int Current() const;
    const EquipRecord* CurrentRecord() const;

    PlantContext& plant_;
    MimicSelection& selection_;
    std::vector<QMenu*> menus_;
    std::map<QString, QMenu*> byName_;
    std::map<QString, QString> captions_;
    std::map<std::pair<QString, int>, QAction*> items_;
};

}  // namespace granary
