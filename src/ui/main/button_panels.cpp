/*
 * Builds the two button panels and looks after their lifetime. A click goes to
 * ElementMenus::Choose with a menu name and an item index, so the panels hold no command logic of
 * their own. ButtonPanels makes a panel when it is first asked for and passes it to PlacePanel,
 * which moves, captions and raises it. Closing a panel deletes it through WA_DeleteOnClose, the
 * QPointer then reads null, and the next Show call builds a fresh one.
 */
#include "ui/main/button_panels.h"

#include "controls/lv_buttons.h"
#include "ui/main/element_menus.h"
#include "util/twips.h"

namespace granary {

namespace {

// Both panels: small fixed tool windows, no minimize or maximize box, not in
// the task bar.
constexpr Qt::WindowFlags PanelFlags
    = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The panel becomes the button's parent and deletes it. Callers pass tops 720 twips apart, for
// example 120 and 840, which with a height of 495 leaves a gap of 225.
lvButtons_H* PanelButton(QWidget* panel, const QString& caption, int topTwips)
{
    auto* b = new lvButtons_H(panel);
    b->SetCaption(caption);
    b->setGeometry(TwipsToPixels(360), TwipsToPixels(topTwips), TwipsToPixels(1815), TwipsToPixels(495));
    return b;
}

void PlacePanel(QWidget* panel, int posLeft, int posTop, const QString& name)
{
    panel->move(TwipsToPixels(posLeft), TwipsToPixels(posTop));
    panel->setWindowTitle(name);
    // show() does not bring an already visible panel forward, so raise() follows for the case
    // where the panel is reused.
    panel->show();
    panel->raise();
}

}  // namespace

frmEquipForm::frmEquipForm(ElementMenus& menus, QWidget* owner)
    : QWidget(owner, PanelFlags)
{
    setFixedSize(TwipsToPixels(2550), TwipsToPixels(4365));
    lvButtonEquipOff = PanelButton(this, QStringLiteral("Выключить"), 120);
    lvButtonEquipOn = PanelButton(this, QStringLiteral("Включить"), 840);
    lvButtonEquipRepeir = PanelButton(this, QStringLiteral("Ремонт"), 1560);
    lvButtonRepNo = PanelButton(this, QStringLiteral("Снять с ремонта"), 2280);
    lvButtonEquipHistory = PanelButton(this, QStringLiteral("История"), 3000);
    lvButtonEquipProperty = PanelButton(this, QStringLiteral("Свойства"), 3720);
    // The Tab key does not follow the order on screen: lvButtonRepNo stands fourth from the top
    // but is reached last.
    setTabOrder(lvButtonEquipOff, lvButtonEquipOn);
    setTabOrder(lvButtonEquipOn, lvButtonEquipRepeir);
    setTabOrder(lvButtonEquipRepeir, lvButtonEquipHistory);
    setTabOrder(lvButtonEquipHistory, lvButtonEquipProperty);
    setTabOrder(lvButtonEquipProperty, lvButtonRepNo);
    // Each button runs an item of the machine menu, as the bunker panel's
    // buttons run the bunker menu's.
    ElementMenus* m = &menus;
    // The numbers below are item indexes within this menu, not button positions; 0 and 2 are the
    // ones the device menus also send to switch off and on.
    const QString menu = QStringLiteral("mnuEquip1");
    connect(lvButtonEquipOff, &lvButtons_H::Click, this, [m, menu] { m->Choose(menu, 0); });
    connect(lvButtonEquipOn, &lvButtons_H::Click, this, [m, menu] { m->Choose(menu, 2); });
    connect(lvButtonEquipRepeir, &lvButtons_H::Click, this, [m, menu] { m->Choose(menu, 5); });
    connect(lvButtonRepNo, &lvButtons_H::Click, this, [m, menu] { m->Choose(menu, 6); });
    connect(lvButtonEquipHistory, &lvButtons_H::Click, this, [this, m, menu] {
        // hide() does not trigger WA_DeleteOnClose, so the panel survives this handler and the
        // next ShowEquipPanel reuses it.
        hide();
        m->Choose(menu, 12);
    });
    connect(lvButtonEquipProperty, &lvButtons_H::Click, this, [this, m, menu] {
        hide();
        m->Choose(menu, 10);
    });
}

frmFormBunker::frmFormBunker(ElementMenus& menus, QWidget* owner)
    : QWidget(owner, PanelFlags)
{
    setFixedSize(TwipsToPixels(2550), TwipsToPixels(2355));
    lvButtonProp = PanelButton(this, QStringLiteral("Свойства"), 240);
    lvButtonHistory = PanelButton(this, QStringLiteral("История"), 960);
    lvButtonsEnterCultur = PanelButton(this, QStringLiteral("Ввод Культур"), 1680);
    ElementMenus* m = &menus;
    connect(lvButtonProp, &lvButtons_H::Click, this, [this, m] {
        hide();
        m->Choose(QStringLiteral("mnuBunk1"), 0);
    });
    connect(lvButtonHistory, &lvButtons_H::Click, this, [this, m] {
        hide();
        m->Choose(QStringLiteral("mnuBunk1"), 1);
    });
    connect(lvButtonsEnterCultur, &lvButtons_H::Click, this, [this, m] {
        hide();
        m->Choose(QStringLiteral("mnuBunk1"), 4);
    });
}

ButtonPanels::ButtonPanels(ElementMenus& menus, QWidget* owner)
    : menus_(menus)
    , owner_(owner)
{
}

ButtonPanels::~ButtonPanels()
{
    // A panel that was closed, or deleted earlier by its owner, reads as null here, and deleting
    // null does nothing.
    delete equip_.data();
    delete bunker_.data();
}

frmEquipForm* ButtonPanels::ShowEquipPanel(int posLeft, int posTop, const QString& name)
{
    if (!equip_) {
        equip_ = new frmEquipForm(menus_, owner_);
        equip_->setAttribute(Qt::WA_DeleteOnClose);
    }
    PlacePanel(equip_, posLeft, posTop, name);
    return equip_;
}

frmFormBunker* ButtonPanels::ShowBunkerPanel(int posLeft, int posTop, const QString& name)
{
    // Null before the first use and again after a close; a panel that is merely hidden is still
    // set and is shown again.
    if (!bunker_) {
        bunker_ = new frmFormBunker(menus_, owner_);
        bunker_->setAttribute(Qt::WA_DeleteOnClose);
    }
    PlacePanel(bunker_, posLeft, posTop, name);
    return bunker_;
}

}  // namespace granary
