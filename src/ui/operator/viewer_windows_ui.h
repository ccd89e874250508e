#pragma once
// Opens the archive, history, list and rule viewer windows the way the main
// window's controls do, one window of a kind at a time. The main window owns
// one and calls it from its archive button, clock label, repair shape, route
// status labels, the history items of the element menus and the F1 and F4
// keys.
#include "commands/counter_correction.h"
#include "commands/menu_windows.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

#include <Qt>

class QWidget;

namespace granary {

struct PlantContext;
class PasswordPrompt;
class RuleViewerBase;
class frmAlarmArch;
class frmArch;
class frmArchSensor;
class frmArchStatus;
class frmDebugCan;
class frmDebugRoute;
class frmTextCorr;
class frmListOfRepairs;
class frmAnalCalibr;
class frmAnalogActual;
class frmAnalogCalibView;
class frmAnalogImit;
class frmStatusShow;
class frmTrolMov;
class WindowRegistry;
class frmLotRT;
class prop_TubeStrongco;
class prop_Sensor_Modb;
class PipeFlapDialogs;
class prop_Sensor;

class ViewerWindows
{
public:
    // `curEquipIndex` is the element picked last on the mimic. `prompt` asks
    // for the chief password; none gives the station's own prompt window.
    // The status and route debug windows stand above `owner` (the main
    // window), as it would hide them at the next click on the mimic.
    ViewerWindows(
        PlantContext& plant, const qint16& curEquipIndex, PasswordPrompt* prompt = nullptr, QWidget* owner = nullptr);
    ~ViewerWindows();

    // Selects an item on the mimic (the repair lists' clicks); the main
    // window installs it.
    std::function<void(int index)> SelectEquipment;

    // Left press on the archive button: with Shift the route archive, with
    // Ctrl alone the sensor-repair archive; the button's click itself opens
    // the history of all equipment (ShowStatusHistory(false)).
    void cmdArch_MouseDown(Qt::KeyboardModifiers modifiers);
    frmArch* ShowRouteArchive();
    frmArchSensor* ShowSensorArchive();
    // The history of all equipment, or (fromMenu) of the picked item only:
    // the history items of the element menus and F4 with an element picked.
    frmArchStatus* ShowStatusHistory(bool fromMenu);
    // Double click on the clock label.
    frmAlarmArch* ShowAlarmList();
    // Click on the repair shape whose bottom-left corner is `below` (screen
    // pixels); nothing unless the station offers the repair lists.
    frmListOfRepairs* ShowRepairLists(QPoint below);
    // Left press on route status label n (from 1) with Shift and Ctrl: the
    // route's equipment, for a route that is at least selected.
    frmDebugRoute* ShowDebugRoute(int routeNumber, Qt::KeyboardModifiers modifiers);
    // F1: the rule viewer of the picked item; the rendering one when exactly
    // one of Shift and the ShowRichExpressionsFlag setting holds.
    RuleViewerBase* ShowRuleViewer(bool shiftHeld);
    // "Настройки" of a text field's menu: the counter correction of the
    // picked element.
    frmTextCorr* ShowCounterCorrection();
    // Click on the network label in demonstration mode: the input debug
    // window; nothing while the controller network runs.
    frmDebugCan* ShowDebugChannel();
    // The main window is resized or closed: the route archive, the history
    // and the status window close with its other dialogs.
    void UnloadDialogs();

    // The windows of the element menus and keys shown here: the analog
    // calibration windows, the status window, the trolley state window, the
    // level meter's control window, the Modbus device status windows and the
    // flap, pipe and sampler property dialogs, for `request.Element`. False
    // for any other window.
    bool ShowMenuWindow(const MenuRequest& request);
    // Registers the windows ShowMenuWindow shows and the picked element's
    // history (frmArchStatus; nothing while no element is picked).
    void Register(WindowRegistry& windows);
    // Esc in the main window: the calibration wizard closes unfinished.
    void CloseDialogs();
    // Another element was picked: the status window belonged to the last one.
    void EquipmentSelected();

private:
    PlantContext& plant_;
    const qint16& curEquipIndex_;
    std::unique_ptr<PasswordPrompt> ownPrompt_;
    PasswordPrompt& prompt_;
    QWidget* owner_;
    QPointer<frmArch> arch_;
    QPointer<frmArchSensor> archSensor_;
    QPointer<frmArchStatus> archStatus_;
    QPointer<frmAlarmArch> alarms_;
    QPointer<frmListOfRepairs> repairs_;
    QPointer<frmDebugRoute> debugRoute_;
    QPointer<frmTextCorr> counter_;
    QPointer<frmDebugCan> debugCan_;
    QPointer<frmAnalCalibr> calibWizard_;
    QPointer<frmAnalogCalibView> calibView_;
    QPointer<frmAnalogActual> calibActual_;
    QPointer<frmAnalogImit> analogImit_;
    QPointer<frmStatusShow> status_;
    QPointer<frmTrolMov> trolley_;
    QPointer<frmLotRT> lot_;
    QPointer<prop_TubeStrongco> distributor_;
    QPointer<prop_Sensor_Modb> beltSensor_;
    QPointer<prop_Sensor> sensor_;  // closes on a resize and another pick
    DebugChannelAddress debugChannel_;
    std::unique_ptr<PipeFlapDialogs> pipeFlapDialogs_;
};

}  // namespace granary
