/*
 * Lays out a row of route labels in twips, builds them as widgets in pixels, and keeps them and
 * the clock label in step with the main window display by polling. The polling timer starts only
 * once the labels are arranged, so that call has to come first. Display state flows one way, from
 * the plant context into the widgets. Mouse events flow the other way: an event filter turns them
 * into calls on the picking object, then refreshes so that their effect shows at once.
 */
#include "ui/main/route_status_labels.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/main_window_display.h"
#include "model/route_toolbar.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "ui/main/mimic_picking.h"
#include "util/text_trim.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QMouseEvent>
#include <QRegion>
#include <algorithm>

namespace granary {

namespace {

constexpr int MinLabelWidth = 500;
constexpr int LabelHeight = 255;
constexpr int RefreshMs = 250;

}  // namespace

// Walks x along the row as a cursor. With netStatus left 100 and width 2000, x starts at 14100 and
// label 1 lands at 9100; if its record gives width 0, it gets 500, and label 2 lands at 9700. A
// negative route count yields an empty row.
std::vector<RouteLabelPlace> RouteStatusLabelPlaces(
    const RouteToolbars& toolbars, int routeCount, const QRect& netStatus, bool filtrationPlant)
{
    std::vector<RouteLabelPlace> places;
    int x = netStatus.left() + netStatus.width() + 12000;
    const int y = netStatus.top() - 250 - (filtrationPlant ? 350 : 0);
    const int routes = std::clamp(routeCount, 0, ToolbarRecords);
    for (int n = 1; n <= routes; ++n) {
        RouteLabelPlace p;
        p.Width = std::max<int>(toolbars.Toolbars[size_t(n - 1)].LabelWidth, MinLabelWidth);
        p.Top = y;
        p.Left = x - 5000;
        x += p.Width + 100;
        places.push_back(p);
    }
    return places;
}

RouteStatusLabels::RouteStatusLabels(
    PlantContext& plant, MimicPicking& picking, QWidget& area, QWidget& mimic, QObject* parent)
    : QObject(parent)
    , plant_(plant)
    , picking_(picking)
    , area_(area)
    , lblTime_(new QLabel(&mimic))
{
    lblTime_->setObjectName(QStringLiteral("lblTime"));
    lblTime_->hide();
    lblTime_->installEventFilter(this);
    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &RouteStatusLabels::Refresh);
}

QLabel* RouteStatusLabels::lblRouteStat(int n) const
{
    // Slot 0 is a null filler, so the route number is the index; before the labels are arranged
    // the vector is empty and each number gives nullptr.
    return n >= 1 && size_t(n) < labels_.size() ? labels_[size_t(n)] : nullptr;
}

void RouteStatusLabels::ArrangeRouteStatusLabels(const QRect& netStatusTwips)
{
    const Tables& t = plant_.tables;
    const std::vector<RouteLabelPlace> places
        = RouteStatusLabelPlaces(t.Toolbars, t.RouteCount, netStatusTwips, plant_.settings.Site.IsFiltrationPlant());
    // This drops the old pointers without deleting the widgets, which stay children of the area.
    labels_.assign(places.size() + 1, nullptr);
    // An empty mask means the whole area is unmasked. Adding label rectangles to it would cut the
    // area down to the labels alone, so the mask is extended only if one is already set.
    QRegion mask = area_.mask();
    for (size_t k = 0; k < places.size(); ++k) {
        const int n = int(k) + 1;
        auto* label = new QLabel(&area_);
        label->setObjectName(QStringLiteral("lblRouteStat_%1").arg(n));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        // Without this the label would not paint the Window colour that Refresh puts in its
        // palette.
        label->setAutoFillBackground(true);
        label->setGeometry(TwipsToPixels(places[k].Left), TwipsToPixels(places[k].Top),
            TwipsToPixels(places[k].Width), TwipsToPixels(LabelHeight));
        label->setText(Trim(t.Toolbars.Toolbars[k].Label));
        label->installEventFilter(this);
        label->show();
        labels_[size_t(n)] = label;
        // The status area takes the mouse only where its controls lie.
        if (!mask.isEmpty())
            mask += label->geometry();
    }
    if (!mask.isEmpty())
        area_.setMask(mask);
    Refresh();
    refresh_.start();
}

void RouteStatusLabels::Refresh()
{
    // The clock label stands on the clock element, wherever the scroll
    // buttons moved the mimic.
    const MimicElements* layout = plant_.mimic.Layout;
    const QPoint clock(TwipsToPixels(layout ? layout->ClockLeft : 0), TwipsToPixels(layout ? layout->ClockTop : 0));
    if (lblTime_->pos() != clock)
        lblTime_->move(clock);
    MainWindowDisplay& display = plant_.mainWindow;
    for (size_t n = 1; n < labels_.size(); ++n) {
        QLabel* label = labels_[n];
        const RouteLabelState& s = display.RouteLabel(int(n));
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, ToQColor(s.BackColor));
        label->setPalette(palette);
        label->setEnabled(s.Enabled);
        // An empty caption leaves the text taken from the toolbar record in place.
        if (!s.Caption.isEmpty() && label->text() != s.Caption)
            label->setText(s.Caption);
        if (label->toolTip() != s.ToolTipText)
            label->setToolTip(s.ToolTipText);
    }
    // The clock label stays hidden until the first time text arrives; later empty text keeps the
    // last one showing.
    if (!display.lblTime.isEmpty()) {
        lblTime_->setText(display.lblTime);
        lblTime_->adjustSize();
        lblTime_->show();
    }
}

bool RouteStatusLabels::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == lblTime_) {
        if (type == QEvent::MouseButtonDblClick)
            picking_.lblTime_DblClick();
        // False lets the event go on to the label itself.
        return false;
    }
    const auto it = std::find(labels_.begin(), labels_.end(), watched);
    if (it == labels_.end() || *it == nullptr)
        return false;
    const int n = int(it - labels_.begin());
    const int button = ButtonOf(mouse->button());
    const int shift = ShiftOf(mouse->modifiers());
    if (type == QEvent::MouseButtonPress) {
        picking_.lblRouteStat_MouseDown(n, button, shift, mouse->globalPosition().toPoint());
    } else if (type == QEvent::MouseButtonRelease) {
        picking_.lblRouteStat_MouseUp(n, button, shift);
        // A release after dragging off the label still counts as mouse up, but not as a click.
        if (static_cast<QLabel*>(watched)->rect().contains(mouse->position().toPoint()))
            picking_.lblRouteStat_Click(n);
    }
    Refresh();
    return false;
}

}  // namespace granary
