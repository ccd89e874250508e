#include "ui/main/route_toolbar_ui.h"

#include "controls/flow_layout.h"
#include "exchange/truck_intake.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/sequencing/route_cycle.h"
#include "ui/main/element_menus.h"
#include "ui/main/mimic_picking.h"
#include "ui/operator/route_property_ui.h"
#include "ui/operator/send_question_ui.h"
#include "ui/operator/start_stop_ui.h"
#include "util/vb_color.h"

#include <QAction>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include <algorithm>

namespace granary {

namespace {

constexpr int RefreshMs = 250;

struct ButtonFace
{
    const char* key;
    const char* text;
    const char* toolTip;
    bool latches;
};

// The toolbar's buttons in toolbar order; the ones that latch show a
// command waiting for its end or its confirmation.
const ButtonFace Faces[] = {
    { "tbr1AddBranch", "ВЕТВЬ", "набор элементов маршрута", true },
    { "tbr1Select", "ВЫБОР", "выбор маршрута", true },
    { "tbr1Prepare", "ПОДГ.", "подготовка маршрута", true },
    { "tbr1Unselect", "ОТМЕНА", "отмена выбранного маршрута", false },
    { "tbr1Start", "ПУСК", "ПУСК", true },
    { "tbr1Stop", "СТОП", "ПЛАНОВЫЙ СТОП", true },
    { "tbr1Rebuild", "ПЕРЕСТР.", "ПЕРЕСТРОИТЬ МАРШРУТ", false },
    { "tbr1Stop1", "ПРИОСТ.", "ПРИОСТАНОВИТЬ ПУСК", false },
};

}  // namespace

RouteToolbarUi::RouteToolbarUi(PlantContext& plant, MimicPicking& picking, ElementMenus* menus, QWidget* owner)
    : WrappingToolBar(QStringLiteral("Toolbar1"), owner)
    , plant_(plant)
    , picking_(picking)
    , toolbar_(plant, picking)
    , owner_(owner)
{
    setObjectName(QStringLiteral("Toolbar1"));
    for (const ButtonFace& face : Faces) {
        auto* b = new QToolButton(Content());
        const QString key = QString::fromLatin1(face.key);
        b->setObjectName(key);
        b->setText(QString::fromUtf8(face.text));
        b->setToolTip(QString::fromUtf8(face.toolTip));
        b->setCheckable(face.latches);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons_[key] = b;
        Flow()->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, key](bool checked) { Click(key, checked); });
    }
    RouteToolbarWindows& w = toolbar_.windows;
    w.showStartStop = [this] { ShowStartStop(); };
    w.unloadStartStop = [this] { CloseStartStop(); };
    w.showSend = [this] { ShowSend(); };
    plant_.intake.showSend = [this](qint16 mode) { ShowSendFor(mode); };
    w.showRouteProperty = [this] { ShowRouteProperty(); };
    w.showRouteEmergency = [this] { ShowRouteEmergency(); };
    w.unloadRouteEmergency = [this] { UnloadRouteEmergency(); };
    if (!picking_.hooks.unloadRouteEmergency)
        picking_.hooks.unloadRouteEmergency = [this] { UnloadRouteEmergency(); };
    AttachRouteMenus(menus);

    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &RouteToolbarUi::Refresh);
    refresh_.start();
    Refresh();
}

RouteToolbarUi::~RouteToolbarUi()
{
    refresh_.stop();
    plant_.intake.showSend = nullptr;
    // The windows hold the toolbar's command state: they go first.
    delete startStop_.data();
    delete send_.data();
    delete routeEmergency_.data();
    delete routeProperty_.data();
}

QToolButton* RouteToolbarUi::Button(const QString& key) const
{
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second;
}

void RouteToolbarUi::Click(const QString& key, bool checked)
{
    RouteToolbarButton* model = toolbar_.Button(key);
    QToolButton* b = Button(key);
    if (!model || !b)
        return;
    model->Value = b->isCheckable() ? (checked ? 1 : 0) : 1;
    toolbar_.Toolbar1_ButtonClick(key);
    // A button that does not latch comes up again once its click is handled.
    if (!b->isCheckable())
        model->Value = 0;
    Refresh();
}

namespace {

// The workplace toolbar hides the composing buttons for a mill route and
// shows tbr1Stop1 for a conveying one.
bool PartVisible(const RouteWindowDisplay& w, const QString& key)
{
    if (key == QLatin1String("tbr1Select") || key == QLatin1String("tbr1Prepare") || key == QLatin1String("tbr1Unselect")
        || key == QLatin1String("tbr1Rebuild"))
        return w.ComposeButtonsVisible;
    if (key == QLatin1String("tbr1Stop1"))
        return w.tbr1Stop1Visible;
    return true;
}

}  // namespace

void RouteToolbarUi::Refresh()
{
    for (const auto& [key, b] : buttons_) {
        const RouteToolbarButton* model = toolbar_.Button(key);
        if (!model)
            continue;
        const QSignalBlocker block(b);
        if (b->isCheckable())
            b->setChecked(model->Value != 0);
        b->setEnabled(model->Enabled);
        // "Add branch" is offered only where the toolbar file's first record asks for it.
        const bool offered = key != QLatin1String("tbr1AddBranch") || plant_.tables.Toolbars.AddBranchEnabled;
        const bool visible = model->Visible && offered && PartVisible(plant_.routeCycle.Window, key);
        if (b->isHidden() == visible)
            b->setVisible(visible);
    }
    // The bar is there exactly while a workplace button holds a route.
    if (isVisibleTo(parentWidget()) != plant_.routeCycle.Window.Toolbar1Visible)
        setVisible(plant_.routeCycle.Window.Toolbar1Visible);
    const RouteWindowDisplay& w = plant_.routeCycle.Window;
    for (auto [box, text] : { std::pair { text7_.data(), &w.Text7 }, std::pair { text8_.data(), &w.Text8 } }) {
        if (!box || box->text() == *text)
            continue;
        box->setText(*text);
        // A long equipment name shows from its start; the tip holds it whole.
        box->setCursorPosition(0);
        box->setToolTip(*text);
    }
    // Route building asks whether to join a route whose equipment another
    // route holds.
    RouteBuildingDisplay& building = plant_.mainWindow.routeBuilding;
    if (building.JoinQuestionPending) {
        building.JoinQuestionPending = false;
        ShowSend();
    } else if (!(send_ && send_->isVisible()) && JoinUnansweredOnToolbar()) {
        // The question was closed unanswered (a resize of the main window
        // closes the route windows) or gave way to a message of the intake:
        // the route's preparation waits for the answer, so it is asked again.
        ShowSendFor(1);
    }
}

bool RouteToolbarUi::JoinUnansweredOnToolbar() const
{
    const Tables& t = plant_.tables;
    const int n = toolbar_.CurRouteNum();
    return n >= 1 && n <= t.RouteCount && size_t(n) <= t.Routes.size() && t.Routes[size_t(n - 1)].JoinUnanswered;
}

void RouteToolbarUi::ShowStepTextsIn(QLineEdit* text7, QLineEdit* text8)
{
    text7_ = text7;
    text8_ = text8;
    for (QLineEdit* box : { text7, text8 }) {
        if (!box)
            continue;
        // They show what the sequencer does; the operator types nothing there.
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    Refresh();
}

void RouteToolbarUi::ShowStartStop()
{
    // A window closed by its buttons waits for its deletion: a new one opens.
    if (startStop_ && startStop_->isVisible()) {
        startStop_->AskAgain();
        return;
    }
    startStop_ = new frmStartStop(
        plant_, toolbar_.command, [this] { return toolbar_.CurRouteNum(); }, [this] { ShowRouteEmergency(); }, owner_);
    startStop_->show();
}

void RouteToolbarUi::ShowStartStopFor(qint16 routeCommand, qint16 workplace)
{
    toolbar_.command.RouteCommand = routeCommand;
    toolbar_.command.Toolbar2RouteNum = workplace;
    ShowStartStop();
}

void RouteToolbarUi::CloseStartStop()
{
    if (startStop_)
        startStop_->close();
}

void RouteToolbarUi::CloseStartStopFor(int n)
{
    // Commands 3 and up are the immediate stop of route command - 2, asked
    // from that route's workplace whatever route the toolbar holds.
    const qint16 command = toolbar_.command.RouteCommand;
    if (command >= 3 && command - 2 != n)
        return;
    CloseStartStop();
}

void RouteToolbarUi::CloseRouteWindows()
{
    for (QWidget* w : std::initializer_list<QWidget*> { startStop_, send_, routeProperty_, routeEmergency_ })
        if (w)
            w->close();
}

void RouteToolbarUi::ShowRouteCheck(const QStringList& names, const QStringList& routes)
{
    ShowRouteEmergency();
    routeEmergency_->Label1()->clear();
    routeEmergency_->lstEmerg()->clear();
    routeEmergency_->lstEmerg()->addItems(names);
    routeEmergency_->lstEmMsg()->clear();
    routeEmergency_->lstEmMsg()->addItems(routes);
}

void RouteToolbarUi::ShowSend()
{
    if (send_ && send_->isVisible()) {
        send_->Form_Load();
        send_->raise();
        return;
    }
    send_ = new frmSend(
        plant_, toolbar_.command, [this] { return plant_.routeBuild.IntakeCommand; },
        [this] { return toolbar_.CurRouteNum(); }, owner_);
    send_->show();
}

void RouteToolbarUi::ShowSendFor(qint16 mode, int moveEquip)
{
    plant_.routeBuild.IntakeCommand = mode;
    if (mode == IntakeWindow::MoveDone)
        toolbar_.command.MoveEquipIndex = qint16(moveEquip);
    ShowSend();
}

void RouteToolbarUi::ShowRouteProperty()
{
    if (routeProperty_)
        routeProperty_->close();
    routeProperty_ = new frmRouteProperty(plant_, toolbar_.CurRouteNum(), owner_);
    routeProperty_->show();
}

void RouteToolbarUi::ShowRouteEmergency()
{
    if (routeEmergency_ && routeEmergency_->isVisible()) {
        routeEmergency_->Form_Load();
        routeEmergency_->raise();
        return;
    }
    routeEmergency_ = new frmRouteEmergency(
        plant_,
        [this] {
            picking_.route.shpSquareVisible[1] = false;
            picking_.route.shpSquareVisible[2] = false;
        },
        owner_);
    plant_.routeCycle.FaultWindowLoaded = true;
    routeEmergency_->show();
}

void RouteToolbarUi::UnloadRouteEmergency()
{
    if (routeEmergency_)
        routeEmergency_->close();
}

void RouteToolbarUi::AttachRouteMenus(ElementMenus* menus)
{
    if (!menus)
        return;
    menus->hooks.menuRoute = [this] { return int(picking_.state.MenuRoute); };
    menus->hooks.cancelUnstartedRoute = [this] { toolbar_.UnselectRoute(picking_.state.ResetRouteNum); };
}

}  // namespace granary
