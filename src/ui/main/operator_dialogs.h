#pragma once
// The small operator dialogs of single elements that the element menus, the
// status labels and the mimic's right presses open: the timed flap and gate
// windows, the bunker scale settings, the purge time, the humidity watch,
// the control-button device list, the equipment search, and the pop-up menus
// of the process devices and silo selections. One instance each (the
// humidity watch is new each time); the main window attaches them once.
#include "commands/menu_windows.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QWidget;

namespace granary {

class ElementMenus;
class MimicPicking;
class SearchEquipNew;
class ViewerWindows;
class WindowRegistry;
class frmBlast;
class frmButt_OnOff;
class frmFlapSwitch;
class frmForMenu;
class frmGateAuto;
class frmHumidifierTool;
class frmScaleSet;
class frmSilagesSelProp;
struct MimicSelection;
struct PlantContext;

class OperatorDialogs
{
public:
    OperatorDialogs(PlantContext& plant, MimicSelection& selection, QWidget* owner);
    ~OperatorDialogs();

    // Registers the dialogs in the main window's window registry and wires
    // the picks' hooks, the device menus and the viewers.
    void Attach(WindowRegistry& windows, ElementMenus& menus, MimicPicking& picking, ViewerWindows& viewers);

    // A window a menu asks for; false for one this set does not hold.
    bool Show(const MenuRequest& request);
    frmBlast* ShowBlast();
    frmButt_OnOff* ShowButtonList(int buttonIndex);
    // The equipment search; the route variant editor's "ПОИСК МЕХАНИЗМА".
    SearchEquipNew* ShowSearch();
    frmForMenu& DeviceMenus() { return *deviceMenus_; }
    // The main window's resize and unload close these.
    void CloseAll();

private:
    PlantContext& plant_;
    MimicSelection& selection_;
    QWidget* owner_;
    MimicPicking* picking_ = nullptr;
    std::unique_ptr<frmForMenu> deviceMenus_;
    QPointer<frmFlapSwitch> flapSwitch_;
    QPointer<frmGateAuto> gateAuto_;
    QPointer<frmScaleSet> scaleSet_;
    QPointer<frmBlast> blast_;
    QPointer<frmButt_OnOff> buttonList_;
    QPointer<SearchEquipNew> search_;
    QPointer<frmSilagesSelProp> siloPanel_;  // a new one for every opening
    QPointer<frmHumidifierTool> humidifierTool_;
};

}  // namespace granary
