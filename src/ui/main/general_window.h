#pragma once
// The main window: the caption of the project file and the mimic host in a
// client area with the window's own scroll bars.
#include "controls/reg_hot_key.h"
#include "controls/scroll_bars.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_scroll.h"
#include "startup/input_password.h"
#include "ui/main/status_area.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace granary {

class ErrorPLCConnect;
class Form1;

struct MimicElements;
class ButtonPanels;
class DevicePanels;
class ElementMenus;
class GateOpWindows;
class KeyboardCommands;
class MainCommands;
class MimicPicking;
class RouteToolbarUi;
class OperatorDialogs;
class ProgramEnd;
struct PlantContext;
class IntakeWindows;
class RegulatorWindows;
class ChannelDialogWindows;
class frmInvertorDebug;
class ViewerWindows;
class WindowRegistry;
class Station;
class Toolbar2;
class RouteSpinners;

class frmGeneral1 : public QMainWindow
{
    Q_OBJECT
public:
    frmGeneral1(const MimicElements& elements, ProgramEnd& programEnd, QWidget* parent = nullptr);
    ~frmGeneral1() override;

    // Caption and mimic size, once the start-up has read the project.
    void ShowStation(const QString& caption);
    // The load: what controllers.ini, frequency.ini and the XML tables give
    // the window, then picks, pop-up menus, button panels, scrolling and the
    // window's timers on the station's plant. Runs before the project is read.
    void AttachStation(Station& station);
    // The status area, laid out for the window as it is shown and kept at the
    // bottom and right edges of the visible mimic.
    StatusArea* AddStatusArea(StatusAreaConfig config);
    StatusArea* Status() const { return statusArea_; }
    // Windows that every resize closes register here.
    void AddResizeCloser(std::function<void()> closer) { resizeClosers_.push_back(std::move(closer)); }
    qint16 SavedEquipIndex() const { return savedEquipIndex_; }
    const QSize& MimicSize() const { return mimicSize_; }

    MimicCanvas* Canvas() const { return canvas_; }
    // The mimic host the scroll bars move.
    QWidget* picClient() const { return canvas_; }
    QWidget* ClientArea() const { return clientArea_; }
    cScrollBars& Scroll() { return m_cScroll; }
    // The hot key that brings the window forward with the equipment search.
    // The load sets EngineDebugFlag before it reaches the registration, so the
    // load registers nothing.
    cRegHotKey& HotKey() { return m_cHotKey; }
    qint16 EngineDebugFlag() const { return engineDebugFlag_; }
    void m_cHotKey_HotKeyPress(const QString& name, qint32 modifiers, qint32 key);
    MimicPicking* Picking() const { return picking_.get(); }
    ElementMenus* Menus() const { return menus_.get(); }
    // The archive, history, list and rule viewer windows.
    ViewerWindows* Viewers() const { return viewers_.get(); }
    // The windows the menus and the keys ask for, each registered once.
    WindowRegistry& Windows() const { return *windows_; }
    // The small dialogs of single elements and the device menus.
    OperatorDialogs* Dialogs() const { return operatorDialogs_.get(); }
    // The regulator and inverter windows.
    RegulatorWindows* Regulators() const { return regulators_.get(); }
    ChannelDialogWindows* ChannelDialogs() const { return channelDialogs_.get(); }
    IntakeWindows* Intake() const { return intake_.get(); }
    // The inverter test window of the picked element. No menu item, key or
    // event calls it: a commissioning aid kept for the engineer's build.
    frmInvertorDebug* ShowInverterDebug();
    ButtonPanels* Panels() const { return panels_.get(); }
    // The route toolbar Toolbar1 and the route windows it opens.
    RouteToolbarUi* RouteToolbar1() const { return routeToolbar_; }
    // The keys' window actions, the frames' inputs and the command buttons.
    MainCommands* Commands() const { return mainCommands_.get(); }
    MimicScroll& ScrollShift() { return scrollShift_; }
    // The workplace toolbar and the route and set-value spinners.
    Toolbar2* WorkplaceToolbar() const { return toolbar2_; }
    RouteSpinners* Spinners() const { return spinners_; }
    bool MainWindowMinimized() const { return mainWindowMinimized_; }

    QToolButton* comRightScr() const { return comRightScr_; }
    QToolButton* comLeftScr() const { return comLeftScr_; }
    QToolButton* comUpScr() const { return comUpScr_; }
    QToolButton* comDownScr() const { return comDownScr_; }
    QTimer& TimerFlash() { return timerFlash_; }
    QTimer& TimerReadfrequenc() { return timerReadfrequenc_; }

    void m_cScroll_Change(int bar);
    // The scroll buttons: shift every element and line by 500 twips.
    void comRightScr_Click();
    void comLeftScr_Click();
    void comUpScr_Click();
    void comDownScr_Click();
    // Scroll ranges for the mimic host in the client area.
    void SetScrollRanges();
    void TimerFlash_Timer();
    void TimerReadfrequenc_Timer();
    void Form_Activate();
    void Form_Deactivate();
    // Closes the registered dialogs, notes a minimized window, sets the bars.
    void Form_Resize();

    // The window offers no menu of its tool bars: a right press on a tool
    // bar or the menu bar opens nothing, and the operator cannot hide the
    // route or workplace controls. (The tool bars stand in the window's own
    // rows above the mimic, not in a tool bar area, so Qt offers none anyway.)
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachViewers(Station& station, PlantContext& plant);
    void AttachWorkplace(Station& station, PlantContext& plant);
    void AfterScrollButton(QWidget* firstFocus, QWidget* secondFocus);
    // Shows or hides the workplace toolbar; the route toolbar keeps its place
    // beside it while hidden.
    void ShowWorkplaceBar(bool visible);
    // Keeps the window tall enough for every row of the tool bars.
    void FitToolbarRows();
    void PlaceScrollButtons();

    const MimicElements& elements_;
    ProgramEnd& programEnd_;
    Station* station_ = nullptr;
    QWidget* central_;
    // The rows of the tool bars above `central_`: the workplace toolbar,
    // then the route toolbar, wrapped into as many rows as the width needs.
    QWidget* toolbarRows_ = nullptr;
    bool fitToolbarRowsQueued_ = false;
    QWidget* clientArea_;
    MimicCanvas* canvas_;
    cScrollBars m_cScroll;
    cRegHotKey m_cHotKey;
    qint16 engineDebugFlag_ = 0;
    MimicScroll scrollShift_;
    QToolButton* comRightScr_;
    QToolButton* comLeftScr_;
    QToolButton* comUpScr_;
    QToolButton* comDownScr_;
    QTimer timerFlash_;
    QTimer timerReadfrequenc_;
    QString frequencyRefusal_;  // the read-back refusal logged last
    bool mainWindowMinimized_ = false;
    bool firstActivation_ = true;
    qint16 savedEquipIndex_ = 0;
    // The operator pressed on an element since the window lost activation.
    bool pickedSinceDeactivation_ = false;
    QSize mimicSize_;
    std::vector<std::function<void()>> resizeClosers_;
    int pressIndex_ = 0;
    bool pressOnFanText_ = false;
    std::unique_ptr<ElementMenus> menus_;
    std::unique_ptr<MimicPicking> picking_;
    std::unique_ptr<ButtonPanels> panels_;
    std::unique_ptr<DevicePanels> devicePanels_;
    std::unique_ptr<GateOpWindows> gateWindows_;
    std::unique_ptr<KeyboardCommands> keyboard_;
    std::unique_ptr<WindowRegistry> windows_;
    std::unique_ptr<ViewerWindows> viewers_;
    RouteToolbarUi* routeToolbar_ = nullptr;
    Toolbar2* toolbar2_ = nullptr;
    RouteSpinners* spinners_ = nullptr;
    QPointer<StatusArea> statusArea_;
    std::unique_ptr<OperatorDialogs> operatorDialogs_;
    std::unique_ptr<RegulatorWindows> regulators_;
    std::unique_ptr<ChannelDialogWindows> channelDialogs_;
    std::unique_ptr<IntakeWindows> intake_;
    std::unique_ptr<MainCommands> mainCommands_;
    std::unique_ptr<ErrorPLCConnect> errorPlcConnect_;
    std::unique_ptr<Form1> form1_;
};

// The start-up's two main-window steps as the program takes them: the window
// is made hidden and joined to the station's elements, display records and
// tables, then shown under the station's caption; `afterShow` runs once it
// shows.
StartupWindows MainWindowSteps(
    Station& station, ProgramEnd& programEnd, std::unique_ptr<frmGeneral1>& window, std::function<void()> afterShow = {});

}  // namespace granary
