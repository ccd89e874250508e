#include "ui/main/workplace_toolbar.h"

#include "controls/flow_layout.h"
#include "model/commut_records.h"
#include "model/route_toolbar.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_selection.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_prepare.h"
#include "ui/main/mimic_picking.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace granary {

namespace {

constexpr qint16 True16 = -1;

void SetEnabled(RouteWindowDisplay& w, bool enabled)
{
    w.tbr1Select.Enabled = enabled;
    w.tbr1Prepare.Enabled = enabled;
    w.tbr1Unselect.Enabled = enabled;
}

}  // namespace

WorkplaceToolbar::WorkplaceToolbar(PlantContext& plant, MimicPicking& picking)
    : plant_(plant)
    , picking_(picking)
{
}

void WorkplaceToolbar::Toolbar2_ButtonClick(int index, qint16& value)
{
    Tables& t = plant_.tables;
    const int n = WorkplaceOf(index);
    const int role = WorkplaceRole(index);
    if (role == 0 || n < 1 || n > t.RouteCount || size_t(n) > t.Routes.size() || n > ToolbarRecords)
        return;
    RouteCycleState& rc = plant_.routeCycle;
    RouteWindowDisplay& w = rc.Window;
    RouteRecord& r = t.Routes[size_t(n - 1)];

    if (rc.BellFailure.unload)
        rc.BellFailure.unload();
    Toolbar2RouteNum = qint16(n);

    // A route another station commands stays with it; this station takes
    // back only a route the record shows as its own.
    if (r.RemoteSet != 0 && r.Status <= 2) {
        rc.RemoteRouteFlag = 0;
        const CommutRecord& c = t.Commut.CommutRoutes[size_t(n - 1)];
        if (c.Station != plant_.settings.StationNumber) {
            value = 0;
            w.Toolbar1Visible = false;
            return;
        }
        r.RemoteSet = 0;
    }

    if (role == 1) {
        if (rc.RemoteRouteFlag != True16) {
            rc.RemoteRouteFlag = True16;
            rc.CurRouteNum = qint16(n);
            picking_.route.CurRouteNum = qint16(n);
            // A route that starts (status 3) is past its composition as
            // much as one that works: neither is composed or prepared again.
            SetEnabled(w, r.Status < 3);
        } else if (value == 1) {
            // Another workplace holds the selection: this one cannot be pressed.
            value = 0;
            return;
        } else {
            CancelSelection(n);
        }
    }

    if (r.Kind > 0) {
        w.ComposeButtonsVisible = false;
    } else {
        w.ComposeButtonsVisible = true;
        w.tbr1Stop1Visible = true;
    }

    if (role == 1 && r.ComplPathNum == 1 && value != 0)
        ComposeSingleVariant(n, value);

    w.Toolbar1Visible = rc.RemoteRouteFlag != 0;

    if (role == 2) {
        RouteCommand = qint16(n + 2);
        if (hooks.showStartStop)
            hooks.showStartStop(RouteCommand, Toolbar2RouteNum);
    }
}

void WorkplaceToolbar::CancelSelection(int n)
{
    Tables& t = plant_.tables;
    RouteCycleState& rc = plant_.routeCycle;
    RouteRecord& r = t.Routes[size_t(n - 1)];
    if (hooks.unloadStartStop)
        hooks.unloadStartStop(n);
    if (hooks.unloadRouteEmergency)
        hooks.unloadRouteEmergency();
    UpdateVariantSelector(plant_, 0);
    // A route that has gone past its preparation keeps running; only the
    // selection on the toolbar ends. Its step alone does not tell: the
    // aspiration start is step 2, below the steps of a route at rest, so a
    // route starting, working or failed (status 3 to 5) is kept as well.
    const bool runs = r.Status >= 3 && r.Status <= 5;
    if (r.Phase <= 2 && !runs) {
        const int cur = rc.CurRouteNum;
        picking_.UnselectRoute(cur);
        if (cur >= 1)
            picking_.ResetSelectRoute(cur - 1);
        EndRoutePreparation(plant_, n - 1);
    }
    rc.RemoteRouteFlag = 0;
    rc.CurRouteNum = 0;
    picking_.route.CurRouteNum = 0;
    rc.Window.tbr1Select.Value = 0;
    picking_.route.tbr1Select = false;
    rc.StartSensorFault = 0;
}

void WorkplaceToolbar::ComposeSingleVariant(int n, qint16)
{
    RouteCycleState& rc = plant_.routeCycle;
    RouteWindowDisplay& w = rc.Window;
    RouteRecord& r = plant_.tables.Routes[size_t(n - 1)];
    picking_.route.SelRouteNum = qint16(n);
    plant_.routeBuild.SelRouteNum = qint16(n);
    SetEnabled(w, false);
    w.tbr1Start.Enabled = true;
    w.tbr1Stop.Enabled = true;
    if (r.Status >= 3)
        return;
    const RouteListRecord* list = RouteVariant(plant_.tables, plant_.settings, n - 1, 0);
    if (!list || list->Count < 1 || list->Count > qint16(list->Items.size()))
        return;
    // Variant codes carry a flap's position above the code base; the points
    // are elements.
    const int start = plant_.tables.CodeIndex(list->Items[0]);
    const int end = plant_.tables.CodeIndex(list->Items[size_t(list->Count - 1)]);
    if (picking_.hooks.createRoute) {
        picking_.hooks.createRoute(start);
        picking_.hooks.createRoute(end);
    }
    // Only a route the two points selected is prepared; a refused composition
    // has told its reason in the failure line.
    if (r.Status == 1 && plant_.routeBuild.SelRouteEdit == n) {
        BeginPrepareRoute(plant_, n - 1);
        // The preparation spent the composition's points; the keys and "++"
        // read the picking's copy before the next click refreshes it.
        picking_.route.RouteStartPoint = plant_.routeBuild.RouteStartPoint;
        picking_.route.RouteEndPoint = plant_.routeBuild.RouteEndPoint;
    }
}

Toolbar2::Toolbar2(PlantContext& plant, MimicPicking& picking, QWidget* parent)
    : QWidget(parent)
    , plant_(plant)
    , logic_(plant, picking)
    , buttons_(Toolbar2Buttons + 1, nullptr)
{
    setObjectName(QStringLiteral("Toolbar2"));
    for (int k = 1; k <= Toolbar2Buttons; ++k) {
        if (WorkplaceRole(k) == 0)
            continue;  // separators are the grid's gaps
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Toolbar2_%1").arg(k));
        b->setAutoRaise(false);
        b->setIconSize(QSize(20, 18));
        b->setCheckable(WorkplaceRole(k) == 1);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        b->setEnabled(false);
        if (WorkplaceRole(k) == 2)
            b->setIcon(Picture(StopPicture));
        connect(b, &QToolButton::clicked, this, [this, k] { Click(k); });
        buttons_[size_t(k)] = b;
    }
}

QToolButton* Toolbar2::Button(int index) const
{
    return index >= 1 && index <= Toolbar2Buttons ? buttons_[size_t(index)] : nullptr;
}

void Toolbar2::LoadButtons()
{
    delete layout();
    // A workplace's two buttons stay together; a workplace that does not
    // fit the row goes to a further one, so every workplace shown stays in
    // sight at any width of the window.
    constexpr int Separator = 6;
    auto* flow = new FlowLayout(this, 1 + Separator + 1, 1);
    flow->setContentsMargins(2, 2, 2, 2);
    const RouteToolbars& bars = plant_.tables.Toolbars;
    const int perRow = std::max<int>(plant_.settings.NumButtonInLine, 1);
    flow->SetMaxItemsPerRow(perRow);
    const int workplaces = std::clamp<int>(plant_.tables.RouteCount, 0, ToolbarRecords);
    for (int n = 1; n <= workplaces; ++n) {
        const WorkplaceButtonState& s = bars.Workplaces[size_t(n - 1)];
        QToolButton* start = Button(3 * n - 2);
        QToolButton* stop = Button(3 * n - 1);
        // The bar is two rows of NumButtonInLine workplaces high: the
        // workplaces of further rows stay out of view.
        const bool inView = s.Visible && (n - 1) / perRow < 2;
        auto* pair = new QHBoxLayout;
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(1);
        flow->AddLayout(pair);
        pair->addWidget(start);
        pair->addWidget(stop);
        start->setIcon(Picture(s.Picture));
        start->setToolTip(s.StartToolTip);
        stop->setToolTip(s.StopToolTip);
        start->setVisible(inView);
        stop->setVisible(inView);
        start->setEnabled(s.Enabled);
        stop->setEnabled(s.Enabled);
    }
}

void Toolbar2::LetGo(int n)
{
    const RouteCycleState& rc = plant_.routeCycle;
    QToolButton* b = Button(3 * n - 2);
    if (!b || rc.RemoteRouteFlag != True16 || rc.CurRouteNum != n)
        return;
    {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    Click(3 * n - 2);
}

void Toolbar2::Click(int index)
{
    QToolButton* b = Button(index);
    qint16 value = b && b->isCheckable() && b->isChecked() ? 1 : 0;
    logic_.Toolbar2_ButtonClick(index, value);
    if (b && b->isCheckable() && b->isChecked() != (value == 1)) {
        const QSignalBlocker block(b);
        b->setChecked(value == 1);
    }
    Q_EMIT Clicked(index);
}

QIcon Toolbar2::Picture(int picture)
{
    QPixmap pixmap(20, 18);
    const bool stop = picture == StopPicture;
    const bool alternative = picture > StopPicture;
    pixmap.fill(stop ? QColor(200, 0, 0) : alternative ? QColor(255, 220, 120) : QColor(170, 210, 255));
    QPainter p(&pixmap);
    p.setPen(stop ? Qt::white : Qt::black);
    QFont font = p.font();
    font.setPixelSize(stop ? 9 : 11);
    font.setBold(true);
    p.setFont(font);
    const QString text = stop ? QStringLiteral("СТП") : QString::number(alternative ? picture - StopPicture : picture);
    p.drawText(pixmap.rect(), Qt::AlignCenter, text);
    p.end();
    return QIcon(pixmap);
}

void PlaceFormOnScreen(QWidget& form, double fx, double fy)
{
    if (form.isMinimized() || form.isMaximized())
        return;
    const QScreen* screen = form.screen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    form.move(s.left() + int(s.width() * fx - form.width() / 2.0), s.top() + int(s.height() * fy - form.height() / 2.0));
}

}  // namespace granary
