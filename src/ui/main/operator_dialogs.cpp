/*
 * Opens the operator dialogs on request and keeps at most one of each, apart from the humidity and
 * repair windows, which are made anew. Attach has to run before menus and mimic presses can reach
 * them: it registers Show with the window registry and fills the hooks that call the other
 * openers. The windows are held in QPointers, which turn null when a window is destroyed, so a
 * test for null decides between reuse and creation. The hooks keep references to the objects given
 * to Attach, so those must live as long as the hooks can be called.
 */
#include "ui/main/operator_dialogs.h"

#include "controls/window_helpers.h"
#include "devices/device_collection.h"
#include "devices/device_menu_services.h"
#include "mimic/mimic_selection.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "silos/silo_selections.h"
#include "ui/main/device_menus.h"
#include "ui/main/element_menus.h"
#include "ui/main/humidifier_tool_window.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/repair_window.h"
#include "ui/operator/button_list_ui.h"
#include "ui/operator/equip_search_ui.h"
#include "ui/operator/flap_switch_ui.h"
#include "ui/operator/in_hum_change_ui.h"
#include "ui/operator/scale_set_ui.h"
#include "ui/operator/silo_panel_ui.h"
#include "ui/operator/viewer_windows_ui.h"
#include "ui/operator/window_registry.h"

#include <QWidget>

namespace granary {

OperatorDialogs::OperatorDialogs(PlantContext& plant, MimicSelection& selection, QWidget* owner)
    : plant_(plant)
    , selection_(selection)
    , owner_(owner)
    , deviceMenus_(std::make_unique<frmForMenu>(plant))
{
}

OperatorDialogs::~OperatorDialogs()
{
    // The station outlives the main window and its window registry.
    plant_.siloSelections.showPanel = nullptr;
    // A window destroyed earlier has already nulled its QPointer, and deleting null does nothing.
    // So the order in which the owner and this object go does not matter for these windows.
    for (QWidget* w : std::initializer_list<QWidget*> { flapSwitch_, gateAuto_, scaleSet_, blast_, buttonList_, search_, siloPanel_ })
        delete w;
    delete humidifierTool_.data();
}

void OperatorDialogs::Attach(WindowRegistry& windows, ElementMenus& menus, MimicPicking& picking, ViewerWindows& viewers)
{
    picking_ = &picking;
    // This list has to match the cases in Show: an id missing here is not routed to this object,
    // and one without a case there gets false. The purge window, button list and search are absent
    // because they are opened by their own methods.
    windows.Register({ MenuWindow::frmFlapSwitch, MenuWindow::frmGateAuto, MenuWindow::frmScaleSet,
                         MenuWindow::frmInHumChange, MenuWindow::frmSilagesSelProp, MenuWindow::frmRepair,
                         MenuWindow::frmHumidifierTool },
        [this](const MenuRequest& request) { return Show(request); });
    PickingHooks& h = picking.hooks;
    h.showBlastWindow = [this] { ShowBlast(); };
    h.showButtonList = [this](int index) { ShowButtonList(index); };
    h.showDeviceMenu = [this](int index, int curDeviceEquip, QPoint globalPos) {
        deviceMenus_->ElementMouseDown(index, curDeviceEquip, globalPos);
    };
    frmForMenu& m = *deviceMenus_;
    m.runMainItem = [&menus](const QString& name, int arrayIndex) { menus.Choose(name, arrayIndex); };
    m.showHistory = [&viewers] { viewers.ShowStatusHistory(true); };
    // Requests from the device menus go through the registry rather than straight to Show, so a
    // menu can also open windows that are registered by others.
    m.showWindow = [&windows](const MenuRequest& request) { windows.Show(request); };
    m.binBlockCount = [this](int index) { return plant_.siloSelections.BinBlockCount(index); };
    // Value 1: the selection panel opens as the operator's control panel.
    plant_.siloSelections.showPanel = [&windows](int index, bool control) {
        windows.Show(MenuRequest { MenuWindow::frmSilagesSelProp, index, control ? 1 : 0 });
    };
}

// The result tells the registry whether the request was handled. A flap, gate or scale request
// counts as handled even if the index is no valid item and nothing opens; the humidity, humidifier
// and silo windows answer false in that case.
bool OperatorDialogs::Show(const MenuRequest& request)
{
    const int index = request.Element;
    const bool item = IsEquipIndex(plant_.tables, index);
    // One window of each: opened for another element it starts over for this one.
    const auto showsIndex = [index](auto& window) { return window.Logic().Index() == index; };
    switch (request.Window) {
    case MenuWindow::frmFlapSwitch:
        if (item)
            ShowServing(flapSwitch_, showsIndex, [&] { return new frmFlapSwitch(plant_, index, owner_); });
        return true;
    case MenuWindow::frmGateAuto:
        if (item)
            ShowServing(gateAuto_, showsIndex, [&] { return new frmGateAuto(plant_, index, owner_); });
        return true;
    case MenuWindow::frmScaleSet:
        if (item)
            ShowServing(scaleSet_, showsIndex, [&] { return new frmScaleSet(plant_, index, owner_); });
        return true;
    case MenuWindow::frmInHumChange: {
        // find() is used because operator[] would insert an empty device for an unknown index. The
        // cast then accepts only devices that implement HumidityWatch. The item test has to pass
        // too before the index is used on the equipment table below.
        const auto it = plant_.devices.Items.find(index);
        auto* watch = it == plant_.devices.Items.end() ? nullptr : dynamic_cast<HumidityWatch*>(it->second.get());
        if (!watch || !item)
            return false;
        auto* window = new frmInHumChange(*watch, plant_.dialogs, plant_.tables.Equip[static_cast<size_t>(index)].Name, owner_);
        ShowWindow(window);
        return true;
    }
    case MenuWindow::frmRepair:
        // No item is needed, and no pointer is kept because this window deletes itself when
        // closed.
        ShowWindow(new frmRepair(owner_));
        return true;
    case MenuWindow::frmHumidifierTool:
        if (!item)
            return false;
        // The window is created on first use and kept; Load then points it at the requested item
        // before it is shown, so it does not appear with the previous item's data.
        if (!humidifierTool_)
            humidifierTool_ = new frmHumidifierTool(plant_, owner_);
        humidifierTool_->Load(index);
        ShowWindow(humidifierTool_.data());
        return true;
    case MenuWindow::frmSilagesSelProp:
        if (!item)
            return false;
        // Value 1: the operator's control panel; 0: the selection's properties.
        ReplaceWindow(siloPanel_, [&] { return new frmSilagesSelProp(plant_, index, request.Value == 1, owner_); });
        return true;
    default:
        return false;
    }
}

frmBlast* OperatorDialogs::ShowBlast()
{
    return ShowSingle(blast_, [this] { return new frmBlast(plant_, owner_); });
}

frmButt_OnOff* OperatorDialogs::ShowButtonList(int buttonIndex)
{
    // The list gets a function instead of an index, so it reads the current selection whenever it
    // asks, even if the selection moved after the list was opened.
    if (!buttonList_)
        buttonList_ = new frmButt_OnOff(plant_, [this] { return int(selection_.CurEquipIndex); }, owner_);
    buttonList_->ShowFor(buttonIndex);
    return buttonList_;
}

SearchEquipNew* OperatorDialogs::ShowSearch()
{
    if (!search_) {
        search_ = new SearchEquipNew(plant_, owner_);
        // Set once, when the window is created. picking_ is tested at the time of the call, so a
        // search opened before Attach simply finds no picture to move to.
        search_->PictureFine = [this](int index) {
            if (picking_)
                picking_->PictureFine(index);
        };
    }
    return ShowWindow(search_.data());
}

void OperatorDialogs::CloseAll()
{
    // The silo panel and the humidifier window are left out and stay as they are. Closing may
    // destroy a window; its QPointer then turns null and the next request creates a new one.
    for (QWidget* w : std::initializer_list<QWidget*> { flapSwitch_, gateAuto_, scaleSet_, blast_, buttonList_, search_ }) {
        if (w)
            w->close();
    }
}

}  // namespace granary
