/*
 * Opens, reuses and closes the operator's viewer windows. Requests arrive through the Show methods
 * or as a MenuRequest that Register has routed to ShowMenuWindow, which picks the window by kind
 * and hands kinds it has no case for to PipeFlapDialogs. Most windows have a slot that remembers
 * the open one, and the closing methods and the destructor work from these slots. The rule viewer
 * is kept in no slot, so they do not reach it.
 */
#include "ui/operator/viewer_windows_ui.h"

#include "controls/window_helpers.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "ui/operator/arch_status_ui.h"
#include "ui/operator/archive_view_ui.h"
#include "ui/operator/calibration_dialogs_ui.h"
#include "ui/operator/input_password_ui.h"
#include "ui/operator/list_windows_ui.h"
#include "ui/operator/lot_meter_ui.h"
#include "ui/operator/modbus_status_ui.h"
#include "ui/operator/pipe_flap_dialogs_ui.h"
#include "ui/operator/rule_viewers_ui.h"
#include "ui/operator/sensor_dialog_ui.h"
#include "ui/operator/service_dialogs_ui.h"
#include "ui/operator/status_window_ui.h"
#include "ui/operator/trolley_window_ui.h"
#include "ui/operator/window_registry.h"
#include "util/twips.h"

namespace granary {

namespace {

// The repair lists open this far below the repair shape.
constexpr int RepairListsOffsetTwips = 500;

// A window of one item: the open one when it shows that item, else a new
// one in its place.
template <typename Window> Window* ShowForItem(QPointer<Window>& slot, PlantContext& plant, int element)
{
    // Deleting the window empties the QPointer, so ShowSingle then builds a new one: with item 12
    // open, a request for 15 replaces the window and a request for 12 keeps it.
    if (slot && slot->Element() != element)
        delete slot.data();
    return ShowSingle(slot, [&] { return new Window(plant, element); });
}

}  // namespace

// Without a prompt from the caller the object makes and owns one. prompt_ is taken from
// ownPrompt_, so the class must declare ownPrompt_ first: members are initialised in declaration
// order.
ViewerWindows::ViewerWindows(PlantContext& plant, const qint16& curEquipIndex, PasswordPrompt* prompt, QWidget* owner)
    : plant_(plant)
    , curEquipIndex_(curEquipIndex)
    , ownPrompt_(prompt ? nullptr : std::make_unique<frmInputPassword>(plant.dialogs))
    , prompt_(prompt ? *prompt : *ownPrompt_)
    , owner_(owner)
    , pipeFlapDialogs_(std::make_unique<PipeFlapDialogs>(plant))
{
}

ViewerWindows::~ViewerWindows()
{
    // Slots without a window give nullptr, and deleting that does nothing. A new slot has to be
    // added to one of these lists.
    for (QWidget* window : std::initializer_list<QWidget*> { arch_, archSensor_, archStatus_, alarms_, repairs_, debugRoute_, counter_, debugCan_ })
        delete window;
    for (QWidget* window : std::initializer_list<QWidget*> { calibWizard_, calibView_, calibActual_, analogImit_, status_, trolley_ })
        delete window;
    for (QWidget* window : std::initializer_list<QWidget*> { lot_, distributor_, beltSensor_, sensor_ })
        delete window;
}

// Shift is tested first, so Shift and Ctrl together open the route archive; with neither key
// nothing opens.
void ViewerWindows::cmdArch_MouseDown(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ShiftModifier)
        ShowRouteArchive();
    else if (modifiers & Qt::ControlModifier)
        ShowSensorArchive();
}

frmArch* ViewerWindows::ShowRouteArchive()
{
    return ShowSingle(arch_, [&] { return new frmArch(plant_); });
}

frmArchSensor* ViewerWindows::ShowSensorArchive()
{
    return ShowSingle(archSensor_, [&] { return new frmArchSensor(plant_); });
}

frmArchStatus* ViewerWindows::ShowStatusHistory(bool fromMenu)
{
    if (!archStatus_)
        archStatus_ = new frmArchStatus(plant_, curEquipIndex_, prompt_);
    archStatus_->Open(fromMenu);
    return archStatus_;
}

frmAlarmArch* ViewerWindows::ShowAlarmList()
{
    // A window kept from an earlier call has its list filled again before it is shown.
    if (!alarms_)
        alarms_ = new frmAlarmArch(plant_);
    else
        alarms_->FillAlarmList();
    return ShowWindow(alarms_.data());
}

frmListOfRepairs* ViewerWindows::ShowRepairLists(QPoint below)
{
    if (!plant_.settings.ListOfRepairs)
        return nullptr;
    if (!repairs_) {
        repairs_ = new frmListOfRepairs(plant_);
        // The outer SelectEquipment is looked up when an item is picked, so it may be set or
        // changed after this window exists.
        repairs_->SelectEquipment = [this](int index) {
            if (SelectEquipment)
                SelectEquipment(index);
        };
    }
    repairs_->move(below + QPoint(0, RepairListsOffsetTwips / TwipsPerPixel));
    return ShowWindow(repairs_.data());
}

frmDebugRoute* ViewerWindows::ShowDebugRoute(int routeNumber, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    if ((modifiers & both) != both)
        return nullptr;
    // Route numbers count from 1 and the table from 0: route 3 is entry 2, while route 0 becomes
    // -1 and is refused. The range is tested before Status is read, so the table is not indexed
    // outside its bounds.
    const int r = routeNumber - 1;
    if (r < 0 || size_t(r) >= plant_.tables.Routes.size() || plant_.tables.Routes[size_t(r)].Status < 1)
        return nullptr;
    // The window shows the route as it was when it loaded.
    return ReloadWindow(debugRoute_, [&] { return new frmDebugRoute(plant_, r, owner_); });
}

RuleViewerBase* ViewerWindows::ShowRuleViewer(bool shiftHeld)
{
    RuleViewerBase* viewer = nullptr;
    // Shift reverses the setting: with the flag off it opens the rich viewer, with the flag on the
    // plain one.
    if (shiftHeld != plant_.settings.devicesCommon.ShowRichExpressionsFlag)
        viewer = new frmShowRichExpression(plant_);
    else
        viewer = new frmShowExpression(plant_);
    viewer->bShowIndex = true;
    viewer->SwOnFile = plant_.settings.ProjectBase + QStringLiteral("_SwitchOn.lgc");
    viewer->SwOfFile = plant_.settings.ProjectBase + QStringLiteral("_SwitchOff.lgc");
    viewer->iDependEquip = curEquipIndex_;
    viewer->Form_Load();
    return ShowWindow(viewer);
}

frmTextCorr* ViewerWindows::ShowCounterCorrection()
{
    ShowSingle(counter_, [&] { return new frmTextCorr(plant_, curEquipIndex_); });
    counter_->Form_Activate();
    return counter_;
}

frmDebugCan* ViewerWindows::ShowDebugChannel()
{
    if (plant_.settings.WorkMode)
        return nullptr;
    return ShowSingle(debugCan_, [&] { return new frmDebugCan(plant_, debugChannel_); });
}

// Closes only part of the windows; the calibration, trolley and lot windows are not touched here.
void ViewerWindows::UnloadDialogs()
{
    if (arch_)
        arch_->close();
    if (archStatus_)
        archStatus_->close();
    if (status_)
        status_->close();
    pipeFlapDialogs_->CloseOnResize();
    if (sensor_)
        sensor_->close();
}

// Returns true for the kinds handled here even when no window opens, for instance when the index
// fails its check. For other kinds PipeFlapDialogs gives the answer.
bool ViewerWindows::ShowMenuWindow(const MenuRequest& request)
{
    const int e = request.Element;
    switch (request.Window) {
    case MenuWindow::frmAnalCalibr:
        // A wizard already open keeps its channel and its step.
        if (!calibWizard_) {
            auto* wizard = new frmAnalCalibr(plant_, e);
            if (!wizard->Form_Load())
                return true;
            calibWizard_ = wizard;
        }
        ShowWindow(calibWizard_.data());
        return true;
    case MenuWindow::frmAnalogCalibView:
        ShowSingle(calibView_, [&] { return new frmAnalogCalibView(plant_, e); });
        return true;
    case MenuWindow::frmAnalogActual:
        ShowSingle(calibActual_, [&] { return new frmAnalogActual(plant_, e); });
        return true;
    case MenuWindow::frmAnalogImit:
        ShowSingle(analogImit_, [&] { return new frmAnalogImit(plant_, e); });
        return true;
    case MenuWindow::frmStatusShow:
        // Built from the current selection, not from the element in the request.
        ShowSingle(status_, [&] { return new frmStatusShow(plant_, curEquipIndex_, owner_); });
        return true;
    case MenuWindow::frmTrolMov:
        ShowSingle(trolley_, [&] { return new frmTrolMov(plant_, e); });
        return true;
    case MenuWindow::frmLotRT:
        if (IsEquipIndex(plant_.tables, e))
            ShowForItem(lot_, plant_, e);
        return true;
    case MenuWindow::prop_TubeStrongco:
        if (IsEquipIndex(plant_.tables, e))
            ShowForItem(distributor_, plant_, e);
        return true;
    case MenuWindow::prop_Sensor_Modb:
        if (IsEquipIndex(plant_.tables, e))
            ShowForItem(beltSensor_, plant_, e);
        return true;
    // A valid index is not enough: 0 is refused, and the item's entry 0 in the Sensors table must
    // be nonzero.
    case MenuWindow::prop_Sensor:
        // Loaded once per opening: an open dialog only comes to the front.
        if (e != 0 && IsEquipIndex(plant_.tables, e) && plant_.tables.Sensors.At(e, 0))
            ShowForItem(sensor_, plant_, e);
        return true;
    default:
        // prop_Flap3, prop_TubeGate, prop_TubeModb and prop_GrainTrier end up here: Register
        // routes them to this method, but they have no case above.
        return pipeFlapDialogs_->Show(request);
    }
}

void ViewerWindows::Register(WindowRegistry& windows)
{
    const auto show = [this](const MenuRequest& request) { return ShowMenuWindow(request); };
    for (MenuWindow w : { MenuWindow::frmAnalCalibr, MenuWindow::frmAnalogCalibView, MenuWindow::frmAnalogActual,
             MenuWindow::frmAnalogImit, MenuWindow::frmStatusShow, MenuWindow::frmTrolMov, MenuWindow::frmLotRT,
             MenuWindow::prop_TubeStrongco, MenuWindow::prop_Sensor_Modb, MenuWindow::prop_Flap3,
             MenuWindow::prop_TubeGate, MenuWindow::prop_TubeModb, MenuWindow::prop_GrainTrier, MenuWindow::prop_Sensor })
        windows.Register(w, show);
    // Registered apart from the others because it passes fromMenu as true and does nothing while
    // no item is selected, that is, at index 0.
    windows.Register(MenuWindow::frmArchStatus, [this](const MenuRequest&) {
        if (curEquipIndex_ != 0)
            ShowStatusHistory(true);
        return true;
    });
}

void ViewerWindows::CloseDialogs()
{
    if (calibWizard_)
        calibWizard_->close();
}

// Closes the two windows instead of reloading them, so neither stays open from the earlier
// selection.
void ViewerWindows::EquipmentSelected()
{
    if (status_)
        status_->close();
    if (sensor_)
        sensor_->close();
}

}  // namespace granary
