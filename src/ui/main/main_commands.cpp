/*
 * Connects the main window's keys, command buttons and mimic picks to the handlers that do the
 * work. A key press asks Context() for the window's state first, and an action left for the window
 * then comes back through Perform(). The route composition held by the window's picking is shared
 * between these paths, so the visibility of "++" is kept there and copied to the button. Setup has
 * two stages: the constructor installs the hooks, and AfterLoad applies what depends on the
 * project's settings.
 */
#include "ui/main/main_commands.h"

#include "commands/command_buttons.h"
#include "commands/key_commands.h"
#include "commands/put_value.h"
#include "mimic/mimic_selection.h"
#include "mimic/selection_marks.h"
#include "plant/plant_context.h"
#include "routes/building/route_through_marks.h"
#include "startup/station.h"
#include "ui/main/element_menus.h"
#include "ui/main/frame_controls.h"
#include "ui/main/general_window.h"
#include "ui/main/keyboard_commands.h"
#include "ui/main/mimic_picking.h"
#include "ui/operator/viewer_windows_ui.h"
#include "ui/operator/window_registry.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcKeys, "granary.keys")

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(TwipsToPixels(twips.left()), TwipsToPixels(twips.top()), TwipsToPixels(twips.width()),
        TwipsToPixels(twips.height()));
    // A click leaves the keyboard focus with the widget that had it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The class name without its namespace: windows are known by it.
QString WindowName(const QWidget* w)
{
    // For "granary::frmButt_OnOff" the last colon is at index 8, so the text from index 9,
    // "frmButt_OnOff", is returned; a name without a colon is returned whole.
    const QString name = QString::fromLatin1(w->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

}  // namespace

// The window's picking and canvas must exist already, since the frame controls are built on them
// in the initializer list. The callbacks set here capture this object, so the key handler and the
// picking may call them only while it lives.
MainCommands::MainCommands(frmGeneral1& window, Station& station, KeyboardCommands& keys)
    : QObject(&window)
    , window_(window)
    , station_(station)
    , plant_(station.runtime.engine.Context())
    , frames_(std::make_unique<FrameControls>(plant_, station.runtime.elements, *window.Picking(), window.Canvas()))
{
    // Over the mimic's top left corner; "++" only while points are marked.
    QWidget* area = window.ClientArea();
    cmdPlus_ = MakeButton(area, QStringLiteral("cmdPlus"), QStringLiteral("++"), QRect(60, 60, 495, 375));
    cmdMin_ = MakeButton(area, QStringLiteral("cmdMin"), QStringLiteral("--"), QRect(600, 60, 495, 375));
    cmdReadSens_ = MakeButton(
        area, QStringLiteral("cmdReadSens"), QStringLiteral("Прочитать датчики"), QRect(1140, 60, 2100, 375));
    cmdPlus_->hide();
    connect(cmdPlus_, &QPushButton::clicked, this, &MainCommands::cmdPlus_Click);
    connect(cmdMin_, &QPushButton::clicked, this, &MainCommands::cmdMin_Click);
    connect(cmdReadSens_, &QPushButton::clicked, this, &MainCommands::cmdReadSens_Click);

    keys.Context = [this] { return Context(); };
    keys.Perform = [this](const KeyResult& result) { Perform(result); };

    MimicPicking& picking = *window.Picking();
    // The operator marks a bunker's level by clicking at the material's height.
    picking.hooks.drawLevelMark = [this, &picking](int index) {
        DrawBunkerFill(plant_, polygon_, index, float(picking.state.MouseDownY));
        picking.state.MouseDownY = 0;
    };
    // Picks mark route check points where control.ini asks for them.
    std::function<void(int)> select = picking.hooks.selectEquipment;
    // Wraps the selection handler found at this moment instead of replacing it. A handler assigned
    // to the hook later would drop this wrapper, and with it the refresh of PointRouteMode before
    // each pick.
    picking.hooks.selectEquipment = [this, select](int index) {
        station_.mimicSelection.PointRouteMode = station_.settings.ShowRoutePoints;
        if (select)
            select(index);
    };
    frames_->closeButtOnOff = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (WindowName(w) == QLatin1String("frmButt_OnOff") || w->objectName() == QLatin1String("frmButt_OnOff"))
                w->close();
    };
    // The start-up reads the project after the window is attached.
    QTimer::singleShot(0, this, [this] { AfterLoad(); });
}

// Defined here, where FrameControls is a complete type, because unique_ptr needs that to delete
// it.
MainCommands::~MainCommands() = default;

// Runs from the event loop once the constructor's caller has returned, as the settings may not be
// read before that. loaded_ makes any further call do nothing.
void MainCommands::AfterLoad()
{
    if (loaded_)
        return;
    loaded_ = true;
    station_.mimicSelection.PointRouteMode = station_.settings.ShowRoutePoints;
    // Putting every sensor into its normal state would mask tripped sensors
    // on a live plant.
    if (station_.settings.WorkMode)
        if (QAction* item = window_.Menus()->Item(QStringLiteral("mnuSetAllSensors"))) {
            item->setVisible(false);
            item->setEnabled(false);
        }
    // Raised above the widgets that share the mimic area; "++" goes last and so ends up on top.
    cmdReadSens_->raise();
    cmdMin_->raise();
    cmdPlus_->raise();
    frames_->Update();
}

// Besides collecting the state, this sets the visibility of "++" from the route composition. Every
// key that has a command therefore brings the button back in step, for example after the
// composition cleared its flag elsewhere.
KeyContext MainCommands::Context() const
{
    const RouteComposition& c = window_.Picking()->route;
    KeyContext k;
    k.SelectDown = c.tbr1Select;
    k.AddBranchDown = c.tbr1AddBranch;
    k.RichExpressions = station_.settings.devicesCommon.ShowRichExpressionsFlag;
    k.RouteCheckStart = station_.mimicSelection.RouteStartPoint;
    k.RouteCheckEnd = station_.mimicSelection.RouteEndPoint;
    cmdPlus_->setVisible(c.cmdPlusVisible);
    return k;
}

void MainCommands::ToggleScroll(bool horizontal)
{
    QToolButton* first = horizontal ? window_.comRightScr() : window_.comUpScr();
    QToolButton* second = horizontal ? window_.comLeftScr() : window_.comDownScr();
    // The first button's state decides for both, so the pair can't drift apart even if only one of
    // them was visible.
    const bool show = !first->isVisible();
    for (QToolButton* b : { first, second }) {
        b->setEnabled(show);
        b->setVisible(show);
    }
}

// Goes through the names in the order EscClosesWindows() gives them and asks each visible
// top-level window of that name to close. The main window is left out. A window matches by class
// name or by object name, and lastClosed_ records the name from the list, once for each window
// matched.
void MainCommands::CloseDialogs()
{
    lastClosed_.clear();
    // The calibration wizard closes unfinished.
    window_.Viewers()->CloseDialogs();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QString& name : EscClosesWindows()) {
        for (QWidget* w : windows) {
            // The window list was taken before the loop, so a window closed under an earlier name
            // is still in it and is passed over here as hidden.
            if (w == &window_ || !w->isVisible())
                continue;
            if (WindowName(w) == name || w->objectName() == name) {
                w->close();
                lastClosed_ << name;
            }
        }
    }
}

void MainCommands::ShowWindow(const KeyResult& result)
{
    // The same registry as the element menus': a window registered once opens
    // from a key as from its menu item.
    window_.Windows().Show(result.Window);
}

// Carries out actions that need the window. The canvas is repainted at the end whatever the action
// was, so the cases that change marks need no repaint of their own.
void MainCommands::Perform(const KeyResult& result)
{
    MimicPicking& picking = *window_.Picking();
    RouteComposition& c = picking.route;
    const int element = result.Window.Element;
    switch (result.Action) {
    case KeyAction::ToggleHorizontalScroll: ToggleScroll(true); break;
    case KeyAction::ToggleVerticalScroll: ToggleScroll(false); break;
    case KeyAction::ShowWindow: ShowWindow(result); break;
    case KeyAction::RouteViaMark1:
        // Square numbers and mark numbers differ: square 3 belongs to RouteViaMark1, square 4 to
        // RouteViaMark3. The square, its visible flag and the stored element are set together so
        // that the composition matches the picture.
        PlaceSquare(plant_, 3, element);
        c.shpSquareVisible[3] = true;
        c.RouteViaMark1 = qint16(element);
        break;
    case KeyAction::RouteViaMark3:
        PlaceSquare(plant_, 4, element);
        c.shpSquareVisible[4] = true;
        c.RouteViaMark3 = qint16(element);
        break;
    case KeyAction::AddRouteMark:
        if (AddRouteMark(plant_, station_.mimicSelection, element)) {
            // The flag has to be set along with the button, otherwise Context() would hide "++"
            // again at the next key.
            c.cmdPlusVisible = true;
            cmdPlus_->show();
        }
        break;
    // Comparing with the setting gets Shift back: with the setting on and Rich false, false !=
    // true gives true; with both on it gives false.
    case KeyAction::ShowExpressionViewer:
        // The viewer takes Shift against the setting; Rich already holds both.
        window_.Viewers()->ShowRuleViewer(result.Rich != station_.settings.devicesCommon.ShowRichExpressionsFlag);
        break;
    case KeyAction::SendPutValue: SendPutValue(plant_, element, frames_->PutValueText(element)); break;
    case KeyAction::RouteCheck: {
        MimicSelection& s = station_.mimicSelection;
        // Stored before the callback runs, so the lists can still be read through RouteEmergency()
        // afterwards. In the log branch, value() yields empty text where a list is too short.
        routeEmergency_ = RouteCheck(plant_, s.RouteStartPoint, s.RouteEndPoint);
        if (showRouteEmergency)
            showRouteEmergency(routeEmergency_);
        else
            qCInfo(lcKeys).noquote() << QStringLiteral("route check %1 - %2: %3")
                                            .arg(routeEmergency_.lstEmerg.value(0).trimmed(),
                                                routeEmergency_.lstEmerg.value(1).trimmed(),
                                                routeEmergency_.lstEmMsg.join(QLatin1Char(' ')));
        break;
    }
    case KeyAction::CloseDialogs: CloseDialogs(); break;
    default: break;
    }
    window_.Canvas()->update();
}

void MainCommands::cmdPlus_Click()
{
    const RouteComposition& c = window_.Picking()->route;
    // The granary:: prefix is needed because the plain name would find this member function. The
    // canvas is repainted only when the handler reports true.
    if (granary::cmdPlus_Click(plant_, c.SelRouteNum, c.RouteStartPoint, c.RouteEndPoint))
        window_.Canvas()->update();
}

void MainCommands::cmdMin_Click()
{
    granary::cmdMin_Click(plant_);
}

void MainCommands::cmdReadSens_Click()
{
    granary::cmdReadSens_Click(plant_);
}

}  // namespace granary
