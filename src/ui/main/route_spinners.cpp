/*
 * Makes the spinners and number boxes painted on the mimic work like real controls, and drives the
 * route variant selector. An event filter sees the canvas's mouse events first, finds the element
 * and part under the pointer, and either steps a value through SpinnerClick or opens a real line
 * edit over a silo's number box. Typed numbers and spinner steps go on to the route functions with
 * a shared set of hooks. Separately, AttachVariantFrame starts a timer that copies the variant
 * selector's state from the plant into its widgets.
 */
#include "ui/main/route_spinners.h"

#include "controls/up_down.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/main_window_display.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_picking.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QToolTip>
#include <algorithm>

namespace granary {

namespace {

constexpr int SiloSpinnerLimit = 30000;
constexpr int RefreshMs = 200;

bool IsPulseKind(MimicElementKind kind)
{
    return kind == MimicElementKind::Pulse || kind == MimicElementKind::PulseFreq
        || kind == MimicElementKind::PulseAuto;
}

// A part's rectangle is relative to its element's top left corner, so both are converted at 15
// twips to a pixel and added. With the element at left 3000 and the part at 150, 240 wide, the
// result starts at 200 + 10 = 210 and is 16 wide. Real numbers avoid rounding the two offsets
// separately.
QRectF PartPixels(const MimicElementRecord& e, const MimicPart& part)
{
    const QPointF origin(e.Twips.left() / 15.0, e.Twips.top() / 15.0);
    const QRectF& t = part.Twips;
    return QRectF(t.left() / 15.0, t.top() / 15.0, t.width() / 15.0, t.height() / 15.0).translated(origin);
}

}  // namespace

QString SiloBoxToolTip()
{
    return QStringLiteral("Номер силоса: щёлкните и наберите номер (Enter - готово)");
}

RouteSpinners::RouteSpinners(
    PlantContext& plant, MimicPicking& picking, MimicCanvas& canvas, const MimicElements& elements, QObject* parent)
    : QObject(parent)
    , plant_(plant)
    , picking_(picking)
    , canvas_(canvas)
    , elements_(elements)
{
    // The hooks read the route numbers when called, so they follow later changes of the current
    // and the selected route.
    hooks_.curRouteNum = [this] { return plant_.routeCycle.CurRouteNum; };
    hooks_.selRouteNum = [this] { return picking_.route.SelRouteNum; };
    hooks_.resetSelectRoute = [this](int routeIndex) { picking_.ResetSelectRoute(routeIndex); };
    // A cancelled route empties the number boxes of its silo points.
    picking_.hooks.emptySiloNumber = [this](int index) { SetSiloBoxText(plant_, hooks_, index, QString()); };
    canvas_.installEventFilter(this);
    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &RouteSpinners::RefreshVariantFrame);
}

// Both arrays get the same length so that one index fits both. Calling it again sets all silo
// counters back to 0.
void RouteSpinners::Load()
{
    silos_.Size(plant_.tables.EquipCount);
    siloValues_.assign(silos_.SiloFill.size(), 0);
}

// An index outside the array gives 0, which is also the answer before Load.
int RouteSpinners::SiloSpinnerValue(int index) const
{
    return index >= 0 && size_t(index) < siloValues_.size() ? siloValues_[size_t(index)] : 0;
}

// Steps one element's value by one and reports it. Silos count in siloValues_, pulse elements in
// their display record, and other kinds are ignored. A step that changes nothing returns before
// the change function is called.
void RouteSpinners::SpinnerClick(int index, bool up)
{
    const MimicElementRecord* e = elements_.Element(index);
    if (!e || !IsEquipIndex(plant_.tables, index))
        return;
    if (e->Kind == MimicElementKind::Silo) {
        // The arrays are sized on first use if Load has not covered this index; if it still does
        // not fit afterwards, the press is dropped.
        if (!silos_.Holds(index))
            Load();
        if (!silos_.Holds(index))
            return;
        int& value = siloValues_[size_t(index)];
        const int moved = std::clamp(value + (up ? 1 : -1), -SiloSpinnerLimit, SiloSpinnerLimit);
        if (moved == value)
            return;  // the end of the range reports no change
        value = moved;
        updSyl_Change(plant_, silos_, hooks_, index, value);
        return;
    }
    if (!IsPulseKind(e->Kind))
        return;
    if (plant_.tables.Equip[size_t(index)].Flags == 5) {
        // The spinner counts whole numbers; the set value is stepped as a real number.
        if (up)
            UpDownPer_UpClick(plant_, index);
        else
            UpDownPer_DownClick(plant_, index);
        return;
    }
    ElementDisplayRecord* d = plant_.mimic.Element(index);
    if (!d)
        return;
    // A stored 0 counts as not set, and the step then starts from the element's own value: 0
    // stored and SpinValue 10 gives 11 on an up press.
    const int value = d->SpinnerValue != 0 ? d->SpinnerValue : e->SpinValue;
    // The bounds may be given in reverse: SpinMin 100 and SpinMax 0 allow 0 to 100. Equal bounds
    // mean no limit, so the step is then taken unclamped.
    const int low = std::min(e->SpinMin, e->SpinMax);
    const int high = std::max(e->SpinMin, e->SpinMax);
    const int moved = high > low ? std::clamp(value + (up ? 1 : -1), low, high) : value + (up ? 1 : -1);
    if (moved == value)
        return;
    // Stored before the call, which passes only the index and not the new value.
    d->SpinnerValue = moved;
    UpDownPer_Change(plant_, index);
}

void RouteSpinners::TypeSiloNumber(int index, const QString& text)
{
    const MimicElementRecord* e = elements_.Element(index);
    if (!e || e->Kind != MimicElementKind::Silo)
        return;
    SetSiloBoxText(plant_, hooks_, index, text);
}

// Looks for a visible part of the given kind under the pixel and stops at the first. `area` is
// written only on a hit and may be null.
bool RouteSpinners::HitsPart(int index, QPoint pixel, int partKind, QRectF* area) const
{
    const MimicElementRecord* e = elements_.Element(index);
    if (!e)
        return false;
    for (const MimicPart& part : e->Parts) {
        if (int(part.Kind) != partKind || !part.Visible)
            continue;
        const QRectF r = PartPixels(*e, part);
        if (r.contains(QPointF(pixel))) {
            if (area)
                *area = r;
            return true;
        }
    }
    return false;
}

void RouteSpinners::OpenSiloEditor(int index, const QRect& area)
{
    // A second click on the same silo keeps the open box with what was typed in it. For another
    // silo the old box goes, by deleteLater because it may still have events to finish.
    if (editor_) {
        if (editorIndex_ == index)
            return;
        editor_->deleteLater();
    }
    auto* box = new QLineEdit(&canvas_);
    editor_ = box;
    box->setObjectName(QStringLiteral("txtSyl"));
    box->setToolTip(SiloBoxToolTip());
    editorIndex_ = index;
    box->setGeometry(area);
    // setText does not emit textEdited, so filling the box with the present number is not taken
    // for typing and does not reach the route.
    box->setText(SiloBoxText(plant_, index));
    box->selectAll();
    box->show();
    box->setFocus(Qt::MouseFocusReason);
    // Every typed change reaches the route, as the box's change event did.
    connect(box, &QLineEdit::textEdited, this, [this, index](const QString& text) { TypeSiloNumber(index, text); });
    // Enter, or a click elsewhere, puts the box back on the mimic.
    connect(box, &QLineEdit::editingFinished, this, [this, box] {
        // The box is still emitting this signal, so it must not be deleted on the spot. The signal
        // can come twice, on Enter and again on loss of focus; a repeated deleteLater does no
        // harm.
        box->deleteLater();
        canvas_.update();
    });
}

// Returning true keeps an event from the canvas; false lets the canvas handle it as usual. Only a
// tip over a number box and a press on an enabled spinner are kept.
bool RouteSpinners::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &canvas_)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::ToolTip) {
        // The number box says how it takes a number; the rest of the element
        // keeps the element's own tip.
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = canvas_.ElementAt(help->pos());
        const MimicElementRecord* e = elements_.Element(index);
        QRectF area;
        if (index != 0 && e && e->Kind == MimicElementKind::Silo
            && HitsPart(index, help->pos(), int(MimicPartKind::TextBox), &area)) {
            QToolTip::showText(help->globalPos(), SiloBoxToolTip(), &canvas_, area.toAlignedRect());
            return true;
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint pixel = mouse->position().toPoint();
    const int index = canvas_.ElementAt(pixel);
    const MimicElementRecord* e = elements_.Element(index);
    // The old value is saved before a new press clears it. Pressing on silo 7's box stores 7, and
    // releasing on that box opens the editor; releasing elsewhere opens nothing, and the next left
    // press wipes the 7.
    const int pressedBox = boxPressIndex_;
    if (type != QEvent::MouseButtonRelease)
        boxPressIndex_ = 0;
    if (index == 0 || !e)
        return false;
    QRectF area;
    // Qt sends a double click in place of the second press, so it has to count as one here, or
    // every other quick click on a spinner would be lost.
    if (type != QEvent::MouseButtonRelease && HitsPart(index, pixel, int(MimicPartKind::Spinner), &area)) {
        const ElementDisplayRecord* d = plant_.mimic.Find(index);
        // Without a display record a silo's spinner works, but a pulse element's does not.
        const bool enabled
            = e->Kind == MimicElementKind::Silo ? (d ? d->SpinnerEnabled : true) : (d && d->InputsEnabled);
        // A press on a disabled spinner goes on to the canvas as an ordinary click on the element.
        if (!enabled)
            return false;
        // y grows downwards, so the upper half steps up: for a spinner from 100 to 120 the centre
        // is 110, a press at 105 adds one and a press at 110 takes one away.
        SpinnerClick(index, pixel.y() < area.center().y());
        canvas_.update();
        return true;
    }
    if (e->Kind != MimicElementKind::Silo || !HitsPart(index, pixel, int(MimicPartKind::TextBox), &area))
        return false;
    // A click on the number box takes the operator's typing, as a text box
    // does. The click still picks the silo (a route point is picked there),
    // so the box opens once the pick is done and shows the number it left.
    if (type == QEvent::MouseButtonPress) {
        boxPressIndex_ = index;
    } else if (type == QEvent::MouseButtonRelease && pressedBox == index) {
        boxPressIndex_ = 0;
        const QRect box = area.toAlignedRect();
        QMetaObject::invokeMethod(this, [this, index, box] { OpenSiloEditor(index, box); }, Qt::QueuedConnection);
    }
    return false;
}

// Fills the given frame with the variant number and its up-down control, then starts the timer
// that the constructor only prepared. The frame is kept by pointer and read at every tick, so it
// has to outlive the timer's activity.
void RouteSpinners::AttachVariantFrame(QGroupBox& fraVar)
{
    fraVar_ = &fraVar;
    auto* row = new QHBoxLayout(&fraVar);
    row->setContentsMargins(3, 12, 3, 2);
    row->setSpacing(1);
    txtNumVar_ = new QLineEdit(&fraVar);
    txtNumVar_->setObjectName(QStringLiteral("txtNumVar"));
    txtNumVar_->setReadOnly(true);
    upDown1_ = new UpDown(&fraVar);
    upDown1_->setObjectName(QStringLiteral("UpDown1"));
    upDown1_->SetRange(1, 1);
    row->addWidget(txtNumVar_, 1);
    row->addWidget(upDown1_);
    connect(upDown1_, &UpDown::Change, this, [this] {
        UpDown1_Change(plant_, upDown1_->Value());
        // Refreshing at once shows the result of the press without waiting up to 200 ms for the
        // next tick.
        RefreshVariantFrame();
    });
    connect(upDown1_, &UpDown::MouseDown, this, [this] {
        if (unloadSend)
            unloadSend();
    });
    RefreshVariantFrame();
    refresh_.start();
}

void RouteSpinners::RefreshVariantFrame()
{
    if (!fraVar_ || !upDown1_)
        return;
    const VariantSelectorDisplay& sel = plant_.mainWindow.routeBuilding.variantSelector;
    // The range comes before the value, so the value is set against the new limits. A Max of 0
    // still gives the range 1 to 1.
    upDown1_->SetRange(1, std::max<int>(sel.Max, 1));
    // An ordinary change signal here would run UpDown1_Change and this method again, as if the
    // operator had pressed the control.
    upDown1_->SetValueQuietly(sel.Value);
    upDown1_->setEnabled(sel.UpDownEnabled);
    fraVar_->setEnabled(sel.Enabled);
    // Setting the text resets the cursor and selection, so it is done only when the text differs,
    // not at every tick.
    if (txtNumVar_->text() != sel.txtNumVar)
        txtNumVar_->setText(sel.txtNumVar);
    fraVar_->setVisible(sel.Visible);
    // The status area takes the mouse only where its controls lie; the frame
    // it hid at its layout joins them once shown.
    QWidget* area = fraVar_->parentWidget();
    // An empty mask means the whole area takes the mouse, and adding the frame would cut it down
    // to the frame alone. Once the frame is part of the mask the test fails, so the mask is not
    // rebuilt at each tick.
    if (sel.Visible && area && !area->mask().isEmpty() && !area->mask().contains(fraVar_->geometry()))
        area->setMask(area->mask() + fraVar_->geometry());
}

}  // namespace granary
