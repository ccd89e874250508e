#pragma once
// What a mouse press, click, double click or key release on a mimic element
// does: it picks the element (CurEquipIndex), feeds route composition while
// the route toolbar's select button is down, pops up the element family's
// menu on a right press on the current element, and opens the button panels.
// Also the clicks on the main window's status labels and the cancelling of a
// route selection. The handlers work on tables and display state; windows
// and the services of other subsystems are reached through PickingHooks, so a
// test drives all of it without a widget.
#include <QObject>
#include <Qt>
#include <QPoint>
#include <QString>
#include <array>
#include <functional>

class QMenu;

namespace granary {

class ElementMenus;
struct EquipRecord;
struct MimicElements;
struct MimicSelection;
struct PlantContext;

// Mouse buttons and key states as the element events carry them.
namespace MouseButton {
inline constexpr int Left = 1;
inline constexpr int Right = 2;
inline constexpr int Middle = 4;
}  // namespace MouseButton
namespace ShiftState {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
}  // namespace ShiftState

// Qt's button and modifiers of a mouse event in those numbers (0: another button).
inline int ButtonOf(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? MouseButton::Left
        : b == Qt::RightButton ? MouseButton::Right
        : b == Qt::MiddleButton ? MouseButton::Middle
                                : 0;
}
inline int ShiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? ShiftState::Shift : 0) | (m & Qt::ControlModifier ? ShiftState::Ctrl : 0)
        | (m & Qt::AltModifier ? ShiftState::Alt : 0);
}

// The route toolbar's buttons and the route under composition, as picks read
// and change them.
struct RouteComposition
{
    // Toolbar1 buttons held down.
    bool tbr1Select = false;
    bool tbr1Prepare = false;
    bool tbr1AddBranch = false;
    qint16 RouteSelectOn = 0;  // 1 while add-branch is down with select
    qint16 CurRouteNum = 0;  // route the toolbars act on, 1-based; 0 none
    qint16 SelRouteNum = 0;  // route under composition, 1-based
    qint16 SelRouteFlag = 0;
    qint16 RouteStartPoint = 0;
    qint16 RouteEndPoint = 0;
    qint16 RouteViaMark1 = 0;
    qint16 RouteViaMark2 = 0;
    qint16 RouteViaMark3 = 0;
    // The "++" button and the point marks shpSquare1..shpSquare4 (element 0 unused).
    bool cmdPlusVisible = false;
    std::array<bool, 5> shpSquareVisible {};
};

// The click state of the element families and the status labels.
struct PickState
{
    qint16 GrainTankButton = 0;  // Picture1 and picGrainTank
    double MouseDownY = 0;  // the press's Y in the element, the level mark's fill height
    qint16 RouteClickMode = 0;  // 0 plain, 1 Ctrl, 2 Shift on a start point or branch, 3 Shift on an end point
    qint16 FlapButton = 0;  // frmFlap, fraFlap3, fraPutValue, fraPulse
    qint16 Flap1Button = 0;
    qint16 GateButton = 0;
    qint16 VentButton = 0;
    qint16 TubeButton = 0;  // frmTube, fraTubeG
    qint16 SiloButton = 0;
    qint16 GrainTankButton2 = 0;  // silo selections, process devices
    qint16 LabelButton = 0;  // labAnalog, labScale, labText
    qint16 CurDeviceEquip = 0;  // every pick sets it with CurEquipIndex
    QString OpcTagSuffix;  // the OPC value entry window's tag, from a decorative "ЧП" element

    // Route status labels.
    qint16 MenuRoute = 0;  // route index (n - 1) mnuRoute acts on
    bool ResetMenuArmed = false;
    qint16 ResetRouteNum = 0;  // route number mnuResRoute cancels
    qint16 DebugRouteNum = 0;  // route index frmDebugRoute shows

    // Sensor switch label: colour (VB) and tool tip that tell whether the
    // sensor checks run; -1 until first shown.
    qint32 labSensBackColor = -1;
    QString labSensToolTip;
};

// Services of other subsystems and windows the picks call; the main window
// installs them. An empty function does nothing (a test's plant without the
// window).
struct PickingHooks
{
    // Makes an element current with its highlight and marks (mimic rendering);
    // without it (a picking with no mimic) only the current element, the move
    // confirmation item and route building follow the pick.
    std::function<void(int index)> selectEquipment;
    // Route building.
    std::function<void(int index)> createRoute;
    std::function<void(int routeIndex)> clearRouteSelection;
    std::function<void(int count)> updateVariantSelector;
    // Mimic marks.
    std::function<void()> clearRouteMarks;
    std::function<void()> hideSearchMarker;
    std::function<void(int index)> showFoundEquipment;
    std::function<void(int index)> drawEquipCaptionFont;
    std::function<void(int index)> drawLevelMark;
    std::function<void(int index)> emptySiloNumber;  // txtSyl of a silo element
    // Windows.
    std::function<void(int index)> showEquipPanel;  // frmEquipForm
    std::function<void(int index)> showBunkerPanel;  // frmFormBunker
    std::function<void(int index)> showGatePanel;  // frmGateForm
    std::function<void()> showOpcValueWindow;  // Form1
    std::function<void()> showBlastWindow;
    std::function<void()> showListOfRepairs;
    std::function<void()> unloadRouteEmergency;
    std::function<void()> unloadPulseDialogs;  // prop_Regul, prop_RegulCurrent, frmInvertorOper
    std::function<void()> showDebugRoute;
    std::function<void()> showDebugCan;
    std::function<void()> showAlarmArch;
    std::function<void()> focusMainWindow;
    // Links and shared files.
    std::function<void(int routeIndex)> saveCommutRecord;
    std::function<void()> reconnectIntakeServer;
    std::function<void(int kind, const QString& text)> sendDisplayMessage;
    std::function<void(const QString& text)> sendBoardStationText;
    // Route lines.
    std::function<void(int routeIndex, qint32 rgb)> colorRouteLines;
    std::function<void(int routeIndex)> colorRouteLinesByState;
    // Starts the dryer's remote viewer with its address; the viewer's end is
    // reported through `finished`. False when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments, std::function<void(qint16)> finished)>
        runProgram;
    // A right press on a process device or silo selection: its menu, when
    // the element is `curDeviceEquip` (picked before).
    std::function<void(int index, int curDeviceEquip, QPoint globalPos)> showDeviceMenu;
    // A right press on a control-button element: its device list window.
    std::function<void(int index)> showButtonList;
    // Shows a prepared pop-up menu at the mouse position (never waits).
    std::function<void(QMenu* menu, QPoint globalPos)> popup;
};

class MimicPicking : public QObject
{
    Q_OBJECT
public:
    MimicPicking(PlantContext& plant, MimicSelection& selection, ElementMenus& menus, bool& sensorsSuppressed,
        QObject* parent = nullptr);

    RouteComposition route;
    PickState state;
    PickingHooks hooks;

    // The menu the last right press popped up, nullptr when it showed none.
    QMenu* LastPopup() const { return lastPopup_; }

    // Any element: the family's handler by the element's widget mode.
    void ElementMouseDown(int index, int button, int shift, double y, QPoint globalPos = {});
    void ElementClick(int index);
    void ElementDblClick(int index);
    void ElementKeyUp(int index, int keyCode, int shift);

    // Picture elements (Picture1) and bunker pictures (picGrainTank).
    void Picture1_MouseDown(int index, int button, int shift, double y, QPoint globalPos = {});
    void Picture1_Click(int index);
    void Picture1_DblClick(int index);
    void Picture1_KeyUp(int index, int keyCode, int shift);
    void picGrainTank_MouseDown(int index, int button, int shift, double y);
    void picGrainTank_Click(int index);

    // The other families: MouseDown records the button and, for the right one
    // on the current element, prepares and pops up the family's menu.
    void FamilyMouseDown(qint16 mode, int index, int button, int shift, QPoint globalPos = {});
    void FamilyClick(qint16 mode, int index);

    void SelectEquipment(int index);
    void PictureFine(int index);
    void UnselectRoute(int n);
    void ResetSelectRoute(int i);
    void shaReg_Click();
    void txtVent_Click(int index);
    // Starts the remote viewer of each dryer panel whose element is the
    // current one, one after the other. Nothing without DATA/Dryers.ini.
    void OpenDryerViewer();
    // Viewer program of the dryer panels: [DRYERS] viewer of Dryers.ini,
    // relative to the program folder, else the viewer in DATA.
    QString DryerViewerProgram() const;

    // Status labels of the main window.
    // The sensor switch: a left click turns the sensor checks off or on, a
    // right press pops up the debugging menu (the speed of starts and stops).
    void labSens_Click();
    void labSens_MouseDown(int button, QPoint globalPos = {});
    // Its colour and tool tip for the present state of the sensor checks,
    // into `state`: red "ДАТЧИКИ ОТКЛЮЧЕНЫ" while they are off.
    void ShowSensorSwitch();
    void labFailureMsg_Click();
    void labScal_Click(bool intakeLinkConnected);
    void lblNet_Click();
    void lblTime_DblClick();
    void lblRouteStat_MouseDown(int n, int button, int shift, QPoint globalPos = {});
    void lblRouteStat_MouseUp(int n, int button, int shift);
    void lblRouteStat_Click(int n);

private:
    bool IsElement(int index) const;
    EquipRecord& Equip(int index);
    bool Popup(const QString& menuName, QPoint globalPos);
    void PictureMenu(int index, QPoint globalPos);
    void DeviceMouseDown(int index, int button, QPoint globalPos);
    void StartNextDryerViewer();

    PlantContext& plant_;
    MimicSelection& selection_;
    ElementMenus& menus_;
    bool& sensorsSuppressed_;
    QMenu* lastPopup_ = nullptr;
    QStringList pendingDryers_;
    bool dryerViewerRunning_ = false;
};

}  // namespace granary
