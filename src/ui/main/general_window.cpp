#include "ui/main/general_window.h"

#include "fieldbus/opc_value_entry.h"
#include "ui/main/plc_link_windows.h"

#include "alarms/failure_messages.h"
#include "commands/command_layer.h"
#include "controls/flow_layout.h"
#include "controls/window_helpers.h"
#include "controls/wrapping_tool_bar.h"
#include "devices/start_devices.h"
#include "engine/processors/value_sources.h"
#include "exchange/commut_records.h"
#include "fieldbus/frequency_requests.h"
#include "mimic/display_record.h"
#include "mimic/mimic_selection.h"
#include "mimic/element_creators.h"
#include "mimic/line_colours.h"
#include "mimic/selection_marks.h"
#include "model/equip_index.h"
#include "plant/analog_view.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_creation.h"
#include "routes/building/route_selection.h"
#include "routes/building/route_variant_lookup.h"
#include "sites/site_hooks.h"
#include "startup/main_window_load.h"
#include "startup/settings_password.h"
#include "startup/station.h"
#include "ui/main/button_panels.h"
#include "ui/main/device_panels.h"
#include "ui/main/device_property_dialogs.h"
#include "ui/main/element_menus.h"
#include "ui/main/frame_controls.h"
#include "ui/main/keyboard_commands.h"
#include "ui/main/main_commands.h"
#include "ui/main/milling_blend_window.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/mnemo_window.h"
#include "ui/main/operator_dialogs.h"
#include "ui/main/route_spinners.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/start_devices_window.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/channel_dialogs_ui.h"
#include "ui/operator/crop_entry_ui.h"
#include "ui/operator/gate_form_ui.h"
#include "ui/operator/gate_op_windows_ui.h"
#include "ui/operator/input_password_ui.h"
#include "ui/operator/intake_windows_ui.h"
#include "ui/operator/machine_dialog_ui.h"
#include "ui/operator/measure_dialogs_ui.h"
#include "ui/operator/regulator_windows_ui.h"
#include "ui/operator/silo_system_window_ui.h"
#include "ui/operator/trend_viewer_ui.h"
#include "ui/operator/vent_gate_dialog_ui.h"
#include "ui/operator/viewer_windows_ui.h"
#include "ui/operator/window_registry.h"
#include "util/atomic_file.h"
#include "util/dialog_service.h"
#include "util/form_helpers.h"
#include "util/process_start.h"
#include "util/program_end.h"
#include "util/text_trim.h"
#include "util/twips.h"

#include <QDebug>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace granary {

namespace {

constexpr int FlashIntervalMs = 2000;
constexpr int ReadFrequencyIntervalMs = 2000;

// Whether `pixel` (of the mimic) lies on the text box of fan element `e`. The
// text box is a control of its own inside the fan's frame: it takes the
// mouse there, and the fan's frame does not see the press.
bool OnFanTextBox(const MimicElementRecord* e, QPoint pixel)
{
    if (!e || e->Kind != MimicElementKind::Vent)
        return false;
    const QRectF frame(QPointF(e->Twips.topLeft()) / TwipsPerPixel, QSizeF(e->Twips.size()) / TwipsPerPixel);
    const QPointF at = QPointF(pixel) + QPointF(0.5, 0.5);
    for (const MimicPart& part : e->Parts) {
        if (part.Kind != MimicPartKind::TextBox || !part.Visible)
            continue;
        const QRectF box(frame.topLeft() + part.Twips.topLeft() / TwipsPerPixel, part.Twips.size() / TwipsPerPixel);
        if (box.intersected(frame).contains(at))
            return true;
    }
    return false;
}

// The window's restored place on a screen's available `area`: a sixteenth
// of the area free on every side, room for the frames window managers draw.
QRect RestoredPlace(const QRect& area)
{
    return area.marginsRemoved(QMargins(area.width() / 16, area.height() / 16, area.width() / 16, area.height() / 16));
}

}  // namespace

frmGeneral1::frmGeneral1(const MimicElements& elements, ProgramEnd& programEnd, QWidget* parent)
    : QMainWindow(parent)
    , elements_(elements)
    , programEnd_(programEnd)
    , central_(new QWidget(this))
    , clientArea_(new QWidget(central_))
    , canvas_(new MimicCanvas(elements, clientArea_))
    , comRightScr_(new QToolButton(central_))
    , comLeftScr_(new QToolButton(central_))
    , comUpScr_(new QToolButton(central_))
    , comDownScr_(new QToolButton(central_))
{
    // The tool bars stand in rows above the mimic area and wrap into as many
    // rows as the window's width needs; the area below takes the rest. Qt's
    // tool bar area would put them in one row and hide what does not fit
    // behind its extension button.
    auto* frame = new QWidget(this);
    toolbarRows_ = new QWidget(frame);
    toolbarRows_->setObjectName(QStringLiteral("ToolbarRows"));
    new FlowLayout(toolbarRows_, 0, 0);
    toolbarRows_->installEventFilter(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbarRows_);
    column->addWidget(central_, 1);
    setCentralWidget(frame);
    m_cScroll.Create(central_);
    auto* grid = new QGridLayout(central_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(clientArea_, 0, 0);
    grid->addWidget(m_cScroll.Bar(1), 0, 1);
    grid->addWidget(m_cScroll.Bar(0), 1, 0);
    connect(&m_cScroll, &cScrollBars::Change, this, &frmGeneral1::m_cScroll_Change);
    connect(&m_cScroll, &cScrollBars::Scroll, this, &frmGeneral1::m_cScroll_Change);
    canvas_->installEventFilter(this);
    canvas_->setFocusPolicy(Qt::ClickFocus);
    clientArea_->installEventFilter(this);

    comRightScr_->setObjectName(QStringLiteral("comRightScr"));
    comLeftScr_->setObjectName(QStringLiteral("comLeftScr"));
    comUpScr_->setObjectName(QStringLiteral("comUpScr"));
    comDownScr_->setObjectName(QStringLiteral("comDownScr"));
    comRightScr_->setArrowType(Qt::RightArrow);
    comLeftScr_->setArrowType(Qt::LeftArrow);
    comUpScr_->setArrowType(Qt::UpArrow);
    comDownScr_->setArrowType(Qt::DownArrow);
    connect(comRightScr_, &QToolButton::clicked, this, &frmGeneral1::comRightScr_Click);
    connect(comLeftScr_, &QToolButton::clicked, this, &frmGeneral1::comLeftScr_Click);
    connect(comUpScr_, &QToolButton::clicked, this, &frmGeneral1::comUpScr_Click);
    connect(comDownScr_, &QToolButton::clicked, this, &frmGeneral1::comDownScr_Click);

    resize(1024, 768);
    // The dialogs the window opens come up over it, not in a corner of the
    // screen, and whole on the screen.
    PlaceStationWindows(this);
    timerFlash_.setInterval(FlashIntervalMs);
    connect(&timerFlash_, &QTimer::timeout, this, &frmGeneral1::TimerFlash_Timer);
    timerReadfrequenc_.setInterval(ReadFrequencyIntervalMs);
    connect(&timerReadfrequenc_, &QTimer::timeout, this, &frmGeneral1::TimerReadfrequenc_Timer);
}

frmGeneral1::~frmGeneral1()
{
    // The panels and the menus' windows go before the menus whose items they
    // run; the menus' hooks into them go first.
    if (menus_)
        menus_->hooks = {};
    delete routeToolbar_;
    devicePanels_.reset();
    operatorDialogs_.reset();
    mainCommands_.reset();
    panels_.reset();
    keyboard_.reset();
    gateWindows_.reset();
    picking_.reset();
    menus_.reset();
}

void frmGeneral1::AttachStation(Station& station)
{
    station_ = &station;
    engineDebugFlag_ = -1;
    connect(&m_cHotKey, &cRegHotKey::HotKeyPress, this, &frmGeneral1::m_cHotKey_HotKeyPress);
    if (engineDebugFlag_ == 0) {
        m_cHotKey.Attach(this);
        m_cHotKey.RegisterKey(QStringLiteral("Activate"), 70, 2);
    }
    PlantContext& plant = station.runtime.engine.Context();
    const MainWindowCommon common = LoadMainWindowTables(station);
    mimicSize_ = common.size;
    menus_ = std::make_unique<ElementMenus>(plant, station.mimicSelection);
    menus_->protocolGate = common.ProtocolGate;
    // The filter menus of the filtration plant sit in a menu bar of their
    // own, shown once the start-up has said the plant has them.
    for (const char* name : { "mnuFiltr01", "mnuFiltr02", "mnu00", "mnu11" })
        menuBar()->addMenu(menus_->Menu(QString::fromLatin1(name)));
    menuBar()->setVisible(false);
    plant.sites.ob_TavelunkaF.onMenusChanged = [this] { menus_->ShowFilterMenus(); };
    picking_ = std::make_unique<MimicPicking>(
        plant, station.mimicSelection, *menus_, station.runtime.sensorReactions.SensorsSuppressed);
    panels_ = std::make_unique<ButtonPanels>(*menus_, this);
    // The process devices were made with the plan; their panels paint here.
    TaskWindowServices taskWindows;
    taskWindows.parent = this;
    taskWindows.prompt = new frmInputPassword(station.dialogs, this);
    taskWindows.chiefPassword = &station.runtime.startDevices.Settings.ChiefPassword;
    taskWindows.dialogs = &station.dialogs;
    taskWindows.projectName = plant.settings.ProjectName;
    devicePanels_ = std::make_unique<DevicePanels>(plant.devices, *canvas_, std::move(taskWindows));
    gateWindows_ = std::make_unique<GateOpWindows>(plant);
    // The device exchange host shows its label and button here once it loads.
    new StartDevicesWindow(station.runtime.startDevices, *this);
    // Its button "Задание помольной партии" opens the blend over this window.
    station.runtime.openMillingBlend = [self = QPointer<frmGeneral1>(this), &station](const std::array<int, 4>& r) {
        if (self)
            ShowMillingBlend(station.runtime.startDevices, r, self);
    };
    // The device settings name the window's background picture.
    // The host may outlive the window: the hooks hold the canvas weakly.
    const QPointer<MimicCanvas> canvas = canvas_;
    station.runtime.startDevices.MainPicture.clear = [canvas] {
        if (canvas)
            canvas->SetBackgroundPicture({});
    };
    station.runtime.startDevices.MainPicture.load = [canvas](const QString& file) {
        QFile source(file);
        QImage picture;
        if (!canvas || !OpenPlainFile(source) || !picture.load(&source, nullptr))
            return false;
        canvas->SetBackgroundPicture(picture);
        return true;
    };

    windows_ = std::make_unique<WindowRegistry>();
    for (MenuWindow w : { MenuWindow::frmGateOpBelm, MenuWindow::frmGateOp, MenuWindow::frmGateOpOPC }) {
        windows_->Register(w, [this, protocolGate = common.ProtocolGate](const MenuRequest& request) {
            gateWindows_->Show(protocolGate, request.Element);
            return true;
        });
    }
    keyboard_ = std::make_unique<KeyboardCommands>(plant, station.mimicSelection);
    PickingHooks& h = picking_->hooks;
    h.showEquipPanel = [this, &station](int index) {
        const EquipRecord& e = station.tables.Equip[static_cast<size_t>(index)];
        panels_->ShowEquipPanel(e.PosLeft, e.PosTop, e.Name);
    };
    h.showBunkerPanel = [this, &station](int index) {
        const EquipRecord& e = station.tables.Equip[static_cast<size_t>(index)];
        panels_->ShowBunkerPanel(e.PosLeft, e.PosTop, e.Name);
    };
    h.focusMainWindow = [this] { activateWindow(); };
    // Clicking the failure line away rewrites the board ("dorv2") or clears
    // the board station's line ("dorv3").
    h.sendDisplayMessage = [&plant](int kind, const QString& text) { SendDisplayMessage(plant, quint8(kind), text); };
    h.sendBoardStationText = [&plant](const QString& text) {
        if (plant.displayBoard.sendSocketText)
            plant.displayBoard.sendSocketText(text);
    };
    // The link-lost window of the PLC links; no link has failed while the
    // main window loads.
    station.fieldBus.plcLinkLost.Reset();
    errorPlcConnect_ = std::make_unique<ErrorPLCConnect>(station.fieldBus.plcLinkLost);
    h.showOpcValueWindow = [this, &station] {
        if (!form1_) {
            form1_ = std::make_unique<Form1>(
                [&station] {
                    OpcValueEntry entry;
                    entry.programFolder = station.ProgramFolder();
                    entry.controllers = &station.tables.Controllers;
                    entry.workMode = station.settings.WorkMode;
                    entry.client = &station.fieldBus.opcClientInside;
                    entry.dialogs = &station.dialogs;
                    return entry;
                },
                [this] { return picking_->state.OpcTagSuffix; }, this);
        }
        form1_->show();
        form1_->raise();
    };
    h.runProgram = [this](const QString& program, const QStringList& arguments, std::function<void(qint16)> done) {
        return RunAndWait(program, arguments, std::move(done), this);
    };
    AddResizeCloser([this] { gateWindows_->UnloadModbusTcpWindows(); });
    // Route building works on the composition the picks keep: the picks'
    // route number, click mode, branch mode and via marks go in, the points
    // come back.
    h.createRoute = [this, &plant](int index) {
        RouteBuildState& b = plant.routeBuild;
        RouteComposition& c = picking_->route;
        b.SelRouteNum = c.SelRouteNum;
        b.SelRouteFlag = c.SelRouteFlag;
        b.BranchMode = c.RouteSelectOn;
        b.ViaPoint1 = c.RouteViaMark1;
        b.ViaPoint2 = c.RouteViaMark2;
        b.ViaPoint3 = c.RouteViaMark3;
        b.RouteClickMode = picking_->state.RouteClickMode;
        CreateRoute(plant, index);
        c.RouteStartPoint = b.RouteStartPoint;
        c.RouteEndPoint = b.RouteEndPoint;
        picking_->state.RouteClickMode = b.RouteClickMode;
    };
    h.clearRouteSelection = [this, &plant](int routeIndex) {
        ClearRouteSelection(plant, routeIndex);
        RouteComposition& c = picking_->route;
        c.SelRouteNum = 0;
        c.SelRouteFlag = 0;
        c.RouteStartPoint = 0;
        c.RouteEndPoint = 0;
    };
    h.updateVariantSelector = [&plant](int count) { UpdateVariantSelector(plant, count); };
    // The mimic frames the picked element and hands it on to route building
    // while a route is being composed.
    h.selectEquipment = [this, &plant, &station](int index) {
        SelectionHooks marks;
        marks.composingRoute = [this] {
            const RouteComposition& c = picking_->route;
            return c.SelRouteFlag > 0 && c.SelRouteNum > 0 && c.tbr1Select;
        };
        marks.createRoute = picking_->hooks.createRoute;
        // Another element picked closes the gate, fan and pipe dialog.
        marks.unloadDialogs = [this](bool otherElement) {
            if (auto* ventGates = findChild<VentGateWindows*>(); ventGates && otherElement)
                ventGates->CloseAll();
            if (auto* siloSystems = findChild<SiloSystemWindows*>(); siloSystems && otherElement)
                siloSystems->CloseAll();
        };
        SelectEquipment(plant, station.mimicSelection, index, marks);
        if (viewers_)
            viewers_->EquipmentSelected();
        const EquipRecord& e = station.tables.Equip[static_cast<size_t>(index)];
        menus_->PrepareMoveConfirmItem(e.Mode, e.PictureType);
    };
    h.showFoundEquipment = [this, &plant, &station](int index) {
        // A found barcode reader offers the move confirmation, as a pick does.
        SelectionHooks marks;
        marks.percentMenu = [this](bool shown) { menus_->Offer(QStringLiteral("mnuEquip1"), shown, 19); };
        ShowFoundEquipment(plant, station.mimicSelection, index, marks);
    };
    h.hideSearchMarker = [&plant] { HideSearchMarker(plant); };
    h.drawEquipCaptionFont = [&station](int index) {
        DrawEquipCaptionFont(station.runtime.elements, station.tables.Equip[static_cast<size_t>(index)], index);
    };
    // A left press on a running route's status label shows its lines red
    // until the button is let go.
    h.colorRouteLines = [&plant](int route, qint32 rgb) { ColorRouteLines(plant, route, rgb); };
    h.colorRouteLinesByState = [&plant](int route) {
        ColorRouteLinesByState(plant, route, plant.tables.Routes[static_cast<size_t>(route)].LineList.LineMode);
    };
    h.clearRouteMarks = [&plant] { ClearRouteMarks(plant); };
    h.saveCommutRecord = [&plant](int routeIndex) {
        SaveCommutRecord(plant.settings, plant.tables.Commut, routeIndex);
    };
    AttachViewers(station, plant);
    routeToolbar_ = new RouteToolbarUi(plant, *picking_, menus_.get(), this);
    toolbarRows_->layout()->addWidget(routeToolbar_);
    // The end of a grain move is confirmed in the route toolbar's question window.
    windows_->Register(MenuWindow::frmSend, [this](const MenuRequest& request) {
        routeToolbar_->ShowSendFor(7, request.Element);
        return true;
    });
    operatorDialogs_ = std::make_unique<OperatorDialogs>(plant, station.mimicSelection, this);
    operatorDialogs_->Attach(*windows_, *menus_, *picking_, *viewers_);
    AddResizeCloser([this] { operatorDialogs_->CloseAll(); });
    AddResizeCloser([this] { routeToolbar_->CloseRouteWindows(); });
    AttachWorkplace(station, plant);
    mainCommands_ = std::make_unique<MainCommands>(*this, station, *keyboard_);
    // The route check of the keys shows its answer in the route toolbar's
    // fault list; a right press on a control button opens its device list.
    mainCommands_->showRouteEmergency = [this](const RouteCheckLists& lists) {
        routeToolbar_->ShowRouteCheck(lists.lstEmerg, lists.lstEmMsg);
    };
    mainCommands_->Frames().showButtOnOff = [this](int index) { operatorDialogs_->ShowButtonList(index); };
}

void frmGeneral1::AttachWorkplace(Station& station, PlantContext& plant)
{
    // The workplace buttons lead the rows: the route toolbar, which comes and
    // goes with a workplace's selection, follows them, so no workplace button
    // moves under the operator's pointer.
    auto* bar = new WrappingToolBar(QStringLiteral("Toolbar2"), this);
    bar->setObjectName(QStringLiteral("Toolbar2Bar"));
    toolbar2_ = new Toolbar2(plant, *picking_, bar);
    bar->SetContent(toolbar2_);
    QLayout* rows = toolbarRows_->layout();
    rows->removeWidget(routeToolbar_);
    rows->addWidget(bar);
    rows->addWidget(routeToolbar_);
    ShowWorkplaceBar(station.runtime.mainControls.filterMenus.Toolbar2Visible);
    WorkplaceHooks& w = toolbar2_->Logic().hooks;
    // The stop buttons ask the route toolbar's confirmation window.
    w.showStartStop = [this](qint16 routeCommand, qint16 workplace) {
        routeToolbar_->ShowStartStopFor(routeCommand, workplace);
    };
    w.unloadStartStop = [this](int n) { routeToolbar_->CloseStartStopFor(n); };
    // A join refused in the question window lets the workplace go.
    routeToolbar_->Toolbar1().command.releaseWorkplace = [this](int n) { toolbar2_->LetGo(n); };
    w.unloadRouteEmergency = [this] {
        if (picking_->hooks.unloadRouteEmergency)
            picking_->hooks.unloadRouteEmergency();
    };
    spinners_ = new RouteSpinners(plant, *picking_, *canvas_, elements_, this);
    spinners_->unloadSend = [this] {
        if (frmSend* send = routeToolbar_->SendWindow())
            send->close();
    };
}

void frmGeneral1::ShowWorkplaceBar(bool visible)
{
    if (!toolbar2_)
        return;
    if (QWidget* bar = toolbar2_->parentWidget())
        bar->setVisible(visible);
    // The route toolbar's place stays kept while it is hidden, so the mimic
    // does not move under the pointer when a workplace button brings the
    // route toolbar up or takes it away. Without workplaces it never comes.
    if (routeToolbar_) {
        QSizePolicy policy = routeToolbar_->sizePolicy();
        policy.setRetainSizeWhenHidden(visible);
        routeToolbar_->setSizePolicy(policy);
    }
}

void frmGeneral1::FitToolbarRows()
{
    // The rows of the tool bars grow with a narrower window. Their height at
    // this width is the least the window may have above the mimic area's own
    // least, so no size the window allows cuts a row off. The least width is
    // the layout's: the widest single button or workplace.
    if (!toolbarRows_ || isMinimized() || !layout())
        return;
    const QWidget* menu = menuWidget();
    int menuHeight = 0;
    if (menu && menu->isVisibleTo(this)) {
        menuHeight = menu->heightForWidth(width());
        if (menuHeight <= 0)
            menuHeight = menu->sizeHint().height();
    }
    const int rowsHeight = toolbarRows_->heightForWidth(centralWidget()->width());
    const QSize least = layout()->totalMinimumSize();
    const QSize fit(least.width(), std::max(least.height(), menuHeight + rowsHeight + central_->minimumSizeHint().height()));
    if (minimumSize() != fit)
        setMinimumSize(fit);
}

void frmGeneral1::AttachViewers(Station& station, PlantContext& plant)
{
    viewers_ = std::make_unique<ViewerWindows>(plant, station.mimicSelection.CurEquipIndex, nullptr, this);
    PickingHooks& h = picking_->hooks;
    h.showAlarmArch = [this] { viewers_->ShowAlarmList(); };
    h.showDebugCan = [this] { viewers_->ShowDebugChannel(); };
    h.showListOfRepairs = [this] { viewers_->ShowRepairLists(QCursor::pos()); };
    h.showDebugRoute = [this] {
        viewers_->ShowDebugRoute(picking_->state.DebugRouteNum + 1, Qt::ShiftModifier | Qt::ControlModifier);
    };
    viewers_->SelectEquipment = [this](int index) { picking_->SelectEquipment(index); };
    // The windows the viewers show (the history items of the element menus
    // and F4 among them) and the trend window, for the menus and the keys alike.
    viewers_->Register(*windows_);
    AddResizeCloser(RegisterMeasureWindows(*windows_, plant));
    windows_->Register(MenuWindow::frmGraf, [this, &station, &plant](const MenuRequest& request) {
        if (!IsEquipIndex(plant.tables, request.Element))
            return false;
        // Each choice opens one more trend window; earlier ones stay open.
        const EquipRecord& e = plant.tables.Equip[static_cast<size_t>(request.Element)];
        TrendView view;
        view.Channel = static_cast<qint16>(request.Element);
        view.ItemName = TrimPlanText(e.Name);
        view.YCaption = TrimPlanText(e.TechNum);
        view.Norm = AnalogView(e).PreAlarmLimit();
        auto* window = new frmGraf(view, plant.settings.trends.TrendDataPath, station.clock, this);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return true;
    });
    // The counter correction the text field's settings item asks for.
    windows_->Register(MenuWindow::frmTextCorr, [this](const MenuRequest&) {
        viewers_->ShowCounterCorrection();
        return true;
    });
    menus_->hooks.showWindow = [this](const MenuRequest& request) { return windows_->Show(request); };
    // The regulator and inverter windows; the settings password is read anew
    // at each try, so a password file put in place counts at once.
    regulators_ = std::make_unique<RegulatorWindows>(
        plant,
        [&station](const QString& typed) { return ReadSettingsPassword(station.ProgramFolder()).Accepts(typed); },
        this);
    regulators_->Register(*windows_);
    h.unloadPulseDialogs = [this] { regulators_->UnloadPulseDialogs(); };
    // The machine property dialogs; "мнемосхема" opens the mimic-panel window.
    MachineDialogs::Register(*windows_,
        std::make_shared<MachineDialogs>(
            plant, [&station] { return ReadSettingsPassword(station.ProgramFolder()); },
            [&plant](int element) {
                auto* mnemo = new prop_Mnemo;
                mnemo->Form_Load(plant.tables, element);
                return static_cast<QWidget*>(mnemo);
            }));
    // The wagon number and barcode test windows of the truck intake.
    intake_ = std::make_unique<IntakeWindows>(plant, this);
    intake_->Register(*windows_);
    AddResizeCloser([this] { regulators_->CloseOnResize(); });
    // The gate, fan and pipe dialog in both twins, with the mimic-panel view
    // its "МНЕМОСХЕМА" opens; a resize closes it.
    auto* ventGates = new VentGateWindows(plant, *windows_, this);
    ventGates->makeMnemo = [&station](int index) -> QWidget* {
        auto* view = new prop_Mnemo;
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->Form_Load(station.tables, index);
        return view;
    };
    ventGates->Register();
    AddResizeCloser([ventGates] { ventGates->CloseAll(); });
    // A double-click on a gate shows its button panel at the gate; one panel,
    // moved to the gate double-clicked last.
    auto gatePanel = std::make_shared<QPointer<frmGateForm>>();
    h.showGatePanel = [this, &plant, ventGates, gatePanel](int index) {
        if (!*gatePanel) {
            *gatePanel = new frmGateForm(plant, *gateWindows_, menus_->protocolGate, this);
            ventGates->InstallGateProperties(**gatePanel);
            (*gatePanel)->ShowStatusHistory = [this](int element) {
                windows_->Show({ MenuWindow::frmArchStatus, element });
            };
        }
        (*gatePanel)->ShowFor(index);
    };
    // The analog channel, PID parameter and marker gate windows; the PID
    // logic takes the controller's answers from here on, window open or not.
    channelDialogs_ = std::make_unique<ChannelDialogWindows>(plant, this);
    channelDialogs_->Register(*windows_);
    AddResizeCloser([this] { channelDialogs_->CloseOnResize(); });
    // "Свойства" of the regulator and humidifier menus.
    auto* deviceProperties =
        new DevicePropertyDialogs(plant, [&station] { return station.runtime.startDevices.DevicesHostLoaded; }, this);
    deviceProperties->Register(*windows_);
    AddResizeCloser([deviceProperties] {
        if (QWidget* open = deviceProperties->Open())
            open->close();
    });
    AddResizeCloser(RegisterCropEntryWindow(*windows_, plant,
        [&station](const QString& typed) { return ReadSettingsPassword(station.ProgramFolder()).Accepts(typed); }, this));
    // The silo-system window and its tripper car; a resize unloads them.
    auto* siloSystems = new SiloSystemWindows(plant, this);
    siloSystems->Register(*windows_);
    AddResizeCloser([siloSystems] { siloSystems->CloseAll(); });
}

frmInvertorDebug* frmGeneral1::ShowInverterDebug()
{
    if (!regulators_ || !station_)
        return nullptr;
    return regulators_->ShowInverterDebug(station_->mimicSelection.CurEquipIndex);
}

void frmGeneral1::ShowStation(const QString& caption)
{
    setWindowTitle(caption);
    // The status area lies along the bottom and the right edge of the screen,
    // so the window starts maximised. Its normal place is what a window
    // manager's restore gives back: smaller than the screen and centred, so
    // that the frame around it, title bar and buttons, stays on the screen.
    if (const QScreen* s = screen())
        setGeometry(RestoredPlace(s->availableGeometry()));
    setWindowState(windowState() | Qt::WindowMaximized);
    // The mimic host takes the size controllers.ini gives; without one it
    // grows to hold every element.
    if (mimicSize_.isValid())
        canvas_->resize(mimicSize_);
    else
        canvas_->FitToElements();
    SetScrollRanges();
    // The toolbar file and the plan are read by now.
    if (station_ && menus_) {
        const FilterMenus& filters = station_->runtime.mainControls.filterMenus;
        menuBar()->setVisible(filters.Visible);
        for (const char* name : { "mnuFiltr01", "mnuFiltr02" }) {
            QAction* top = menus_->Menu(QString::fromLatin1(name))->menuAction();
            top->setVisible(filters.Visible);
            top->setEnabled(filters.Enabled);
        }
        // mnu00 and mnu11 carry no caption and are shown for no plant.
        for (const char* name : { "mnu00", "mnu11" })
            menus_->Menu(QString::fromLatin1(name))->menuAction()->setVisible(false);
        menus_->ShowFilterMenus();
    }
    if (toolbar2_) {
        toolbar2_->LoadButtons();
        ShowWorkplaceBar(station_->runtime.mainControls.filterMenus.Toolbar2Visible);
    }
    if (spinners_)
        spinners_->Load();
    // Started only now: the window is shown once the plant is loaded, and a
    // window shown during the start-up (the splash) lets every timer due by
    // then run.
    timerFlash_.start();
    timerReadfrequenc_.start();
}

StatusArea* frmGeneral1::AddStatusArea(StatusAreaConfig config)
{
    // Laid out for the visible part of the mimic, under the toolbars and
    // beside the scroll bars, and kept at its bottom and right edges from then
    // on, so no toolbar and no size of the window hides it. A maximised
    // window is laid out at the screen's size even while it still has its
    // smaller restored size (a window manager maximises it only after it
    // shows): the route row laid out at the right edge of the small window
    // would run into the milling-batch button once the window grows. The
    // area follows the window's true size once the caller has added the row.
    QSize laidOut = clientArea_->size();
    int windowHeight = height();
    if (const QScreen* s = screen(); s && isMaximized()) {
        const QSize grow = s->availableGeometry().size() - frameGeometry().size();
        laidOut += grow;
        windowHeight += grow.height();
    }
    auto* area = new StatusArea(clientArea_);
    config.ScreenTwips = QSize(PixelsToTwips(laidOut.width()), PixelsToTwips(laidOut.height()));
    config.MainWindowHeightTwips = PixelsToTwips(windowHeight);
    area->ArrangeStatusControls(config);
    area->show();
    area->raise();
    statusArea_ = area;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (statusArea_)
                statusArea_->FitTo(clientArea_->size());
        },
        Qt::QueuedConnection);
    return area;
}

void frmGeneral1::m_cScroll_Change(int bar)
{
    const QPoint twips = PicClientPosition(PixelsToTwips(1) * canvas_->pos(), bar, m_cScroll.Visible(bar),
        m_cScroll.Value(bar), TwipsPerPixel);
    canvas_->move(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()));
}

void frmGeneral1::AfterScrollButton(QWidget* firstFocus, QWidget* secondFocus)
{
    if (station_) {
        ScrollMimic(station_->runtime.engine.Context(), scrollShift_);
        ReMoveAllLineDt(station_->tables.MimicLines, station_->runtime.elements, scrollShift_.MimicScrollX,
            scrollShift_.MimicScrollY);
    }
    canvas_->update();
    // The route toolbars take the focus so the keys keep working; until they
    // exist the mimic keeps it.
    if (firstFocus)
        firstFocus->setFocus();
    if (secondFocus)
        secondFocus->setFocus();
}

void frmGeneral1::comRightScr_Click()
{
    granary::comRightScr_Click(scrollShift_);
    AfterScrollButton(nullptr, canvas_);
}

void frmGeneral1::comLeftScr_Click()
{
    granary::comLeftScr_Click(scrollShift_);
    AfterScrollButton(nullptr, canvas_);
}

void frmGeneral1::comUpScr_Click()
{
    granary::comUpScr_Click(scrollShift_);
    AfterScrollButton(nullptr, canvas_);
}

void frmGeneral1::comDownScr_Click()
{
    granary::comDownScr_Click(scrollShift_);
    AfterScrollButton(nullptr, canvas_);
}

void frmGeneral1::SetScrollRanges()
{
    const QSize client = central_->size();
    const ScrollBarRange v = BarRangeFor(canvas_->height(), client.height());
    if (!v.skip) {
        if (v.visible) {
            m_cScroll.SetLargeChange(1, v.largeChange);
            m_cScroll.SetMax(1, v.max);
        }
        m_cScroll.SetVisible(1, v.visible);
        m_cScroll.SetEnabled(1, v.visible);
    }
    const ScrollBarRange h = BarRangeFor(canvas_->width(), client.width());
    if (!h.skip) {
        if (h.visible) {
            m_cScroll.SetLargeChange(0, h.largeChange);
            m_cScroll.SetMax(0, h.max);
        }
        m_cScroll.SetVisible(0, h.visible);
        m_cScroll.SetEnabled(0, h.visible);
    }
    if (!v.skip && !h.skip) {
        // A bar that goes away takes its offset with it, so a larger window
        // never leaves the mimic scrolled out of reach: the mimic returns to
        // the left or the top; a bar that stays keeps its own offset.
        for (const int bar : { 0, 1 }) {
            if (!m_cScroll.Visible(bar))
                m_cScroll.SetValue(bar, 0);
        }
        canvas_->move(m_cScroll.Visible(0) ? -m_cScroll.Value(0) : 0, m_cScroll.Visible(1) ? -m_cScroll.Value(1) : 0);
    }
    PlaceScrollButtons();
}

void frmGeneral1::PlaceScrollButtons()
{
    // Bottom right of the client area, over the mimic.
    constexpr int Size = 18;
    const int right = clientArea_->width() - 2;
    const int bottom = clientArea_->height() - 2;
    comLeftScr_->setGeometry(right - 4 * Size, bottom - Size, Size, Size);
    comUpScr_->setGeometry(right - 3 * Size, bottom - Size, Size, Size);
    comDownScr_->setGeometry(right - 2 * Size, bottom - Size, Size, Size);
    comRightScr_->setGeometry(right - Size, bottom - Size, Size, Size);
    for (QToolButton* b : { comLeftScr_, comUpScr_, comDownScr_, comRightScr_ })
        b->raise();
}

void frmGeneral1::TimerFlash_Timer()
{
    // The task bar button flashes while a failure message waits unseen.
    if (mainWindowMinimized_ && station_ && station_->runtime.engine.Context().journal.FailureFlash)
        QApplication::alert(this);
}

void frmGeneral1::TimerReadfrequenc_Timer()
{
    if (!station_)
        return;
    PlantContext& plant = station_->runtime.engine.Context();
    if (plant.tables.Controllers.OPC_Enable || plant.valueLinks.FrequencyValues.empty())
        return;
    const QString refused = RequestFrequency(station_->ProgramFolder(), plant.tables.Controllers,
        plant.commands.ModbusTcp, 1, plant.valueLinks.FrequencyCount);
    // The read-back asks every two seconds: a refusal is logged when it first comes.
    if (!refused.isEmpty() && refused != frequencyRefusal_)
        qWarning().noquote() << "inverter read-back not requested:" << refused;
    frequencyRefusal_ = refused;
}

void frmGeneral1::Form_Resize()
{
    for (const std::function<void()>& closer : resizeClosers_)
        closer();
    mainWindowMinimized_ = isMinimized();
    if (viewers_)
        viewers_->UnloadDialogs();
    SetScrollRanges();
}

void frmGeneral1::Form_Activate()
{
    if (!station_)
        return;
    firstActivation_ = false;
    // The activation may reach the window after the operator's first click
    // on it; what that click picked stands.
    MimicSelection& selection = station_->mimicSelection;
    if (!pickedSinceDeactivation_)
        selection.CurEquipIndex = savedEquipIndex_;
    setWindowTitle(MainWindowTitle(station_->settings, QStringLiteral(GRANARY_VERSION)));
    menus_->Offer(QStringLiteral("mnuAnalogGraf"), true);
}

void frmGeneral1::Form_Deactivate()
{
    if (station_)
        savedEquipIndex_ = station_->mimicSelection.CurEquipIndex;
    pickedSinceDeactivation_ = false;
}

void frmGeneral1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmGeneral1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        mainWindowMinimized_ = isMinimized();
    } else if (event->type() == QEvent::ActivationChange) {
        // Dialogs may pick other elements; the window keeps its own pick.
        if (isActiveWindow())
            Form_Activate();
        else
            Form_Deactivate();
    }
    QMainWindow::changeEvent(event);
}

bool frmGeneral1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == toolbarRows_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        && !fitToolbarRowsQueued_) {
        // Not in the middle of the window's own layout: a larger least size
        // resizes the window, which lays the window out again.
        fitToolbarRowsQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                fitToolbarRowsQueued_ = false;
                FitToolbarRows();
            },
            Qt::QueuedConnection);
    }
    if (watched == clientArea_ && event->type() == QEvent::Resize) {
        PlaceScrollButtons();
        if (statusArea_)
            statusArea_->FitTo(clientArea_->size());
    }
    if (watched != canvas_ || !picking_)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pixel = mouse->position().toPoint();
        const int index = canvas_->ElementAt(pixel);
        const int button = ButtonOf(mouse->button());
        const int shift = ShiftOf(mouse->modifiers());
        const bool onFanText = OnFanTextBox(elements_.Element(index), pixel);
        if (event->type() == QEvent::MouseButtonPress) {
            pressIndex_ = index;
            pressOnFanText_ = onFanText;
            if (index != 0 && !onFanText) {
                pickedSinceDeactivation_ = true;
                const MimicElementRecord* e = elements_.Element(index);
                const double y = PixelsToTwips(pixel.y() - (e ? e->Pixels().top() : 0));
                picking_->ElementMouseDown(index, button, shift, y, mouse->globalPosition().toPoint());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A click is a press and a release on the same element (on the
            // fan's text box, both on the text box).
            if (index != 0 && index == pressIndex_ && onFanText == pressOnFanText_) {
                if (onFanText)
                    picking_->txtVent_Click(index);
                else
                    picking_->ElementClick(index);
            }
            pressIndex_ = 0;
        } else {
            pressIndex_ = 0;
            if (index != 0 && !onFanText)
                picking_->ElementDblClick(index);
        }
        canvas_->update();
        return false;
    }
    case QEvent::KeyPress:
        // The keys that act on the picked element act here; what only a
        // window can do reaches `Perform` of the key handler.
        if (keyboard_)
            keyboard_->KeyDown(*static_cast<QKeyEvent*>(event));
        return false;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Shift && station_)
            picking_->ElementKeyUp(station_->mimicSelection.CurEquipIndex, 16, 0);
        return false;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

void frmGeneral1::m_cHotKey_HotKeyPress(const QString&, qint32, qint32)
{
    cRegHotKey::RestoreAndActivate(this);
    if (operatorDialogs_)
        operatorDialogs_->ShowSearch();
}

void frmGeneral1::closeEvent(QCloseEvent* event)
{
    if (station_ && !programEnd_.Ended()) {
        // Running routes are not stopped by leaving: the operator is warned,
        // in a box no window of the station covers.
        QString title = windowTitle();
        const qint32 answer
            = MsgBoxActive(station_->dialogs, ExitQuestion(), title, MsgBoxStyle::YesNo | MsgBoxStyle::Question);
        if (answer != qint32(DialogResult::Yes)) {
            event->ignore();
            return;
        }
    }
    event->accept();
    if (engineDebugFlag_ == 0)
        m_cHotKey.Clear();
    // The program-end closers save the status history, close the links and
    // write the exit line to the archive.
    programEnd_.End(0);
}

StartupWindows MainWindowSteps(
    Station& station, ProgramEnd& programEnd, std::unique_ptr<frmGeneral1>& window, std::function<void()> afterShow)
{
    StartupWindows steps;
    steps.loadMainWindow = [&station, &programEnd, &window] {
        window = std::make_unique<frmGeneral1>(station.runtime.elements, programEnd);
        window->Canvas()->AttachDisplay(station.runtime.mimic);
        window->AttachStation(station);
    };
    steps.showMainWindow = [&station, &window, afterShow = std::move(afterShow)] {
        window->ShowStation(station.settings.MainWindowCaption);
        window->show();
        if (afterShow)
            afterShow();
    };
    return steps;
}

}  // namespace granary
