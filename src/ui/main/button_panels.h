#pragma once
// The button panels a double click on a machine or bunker picture opens next
// to the element: each button does what one item of the element's pop-up
// menu does, by running that item (ElementMenus::Choose) on the current
// element, whatever marks the menu last showed. The buttons that open
// another window hide their panel first so the new window is not covered;
// the switching buttons leave it open for the next command.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace granary {

class ElementMenus;
class lvButtons_H;

class frmEquipForm : public QWidget
{
    Q_OBJECT
public:
    explicit frmEquipForm(ElementMenus& menus, QWidget* owner = nullptr);

    lvButtons_H* lvButtonEquipOff;
    lvButtons_H* lvButtonEquipOn;
    lvButtons_H* lvButtonEquipRepeir;
    lvButtons_H* lvButtonRepNo;
    lvButtons_H* lvButtonEquipHistory;
    lvButtons_H* lvButtonEquipProperty;
};

class frmFormBunker : public QWidget
{
    Q_OBJECT
public:
    explicit frmFormBunker(ElementMenus& menus, QWidget* owner = nullptr);

    lvButtons_H* lvButtonProp;
    lvButtons_H* lvButtonHistory;
    lvButtons_H* lvButtonsEnterCultur;
};

// One instance of each panel, loaded on first use; closing a panel unloads
// it and the next double click loads it again.
class ButtonPanels
{
public:
    ButtonPanels(ElementMenus& menus, QWidget* owner);
    ~ButtonPanels();

    // Moves the panel to the element's mimic position (twips), captions it
    // with the element's name and shows it.
    frmEquipForm* ShowEquipPanel(int posLeft, int posTop, const QString& name);
    frmFormBunker* ShowBunkerPanel(int posLeft, int posTop, const QString& name);

    frmEquipForm* EquipPanel() const { return equip_; }
    frmFormBunker* BunkerPanel() const { return bunker_; }

private:
    ElementMenus& menus_;
    QWidget* owner_;
    QPointer<frmEquipForm> equip_;
    QPointer<frmFormBunker> bunker_;
};

}  // namespace granary
