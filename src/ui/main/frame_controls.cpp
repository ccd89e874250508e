/*
 * Lays real Qt input widgets over the painted mimic canvas for the elements an operator works
 * directly: pulse frames, value boxes, on/off pairs and control buttons. A repaint of the canvas,
 * seen by the event filter, queues one Update, which makes the widgets still missing and then
 * positions, shows, enables and fills them from the element's record and its display record. A
 * click runs the plant command for the element index. Mouse presses on the widgets also go to the
 * picking, apart from a right press on an on/off button, so that using an input selects its
 * element.
 */
#include "ui/main/frame_controls.h"

#include "commands/command_buttons.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "plant/plant_context.h"
#include "routes/building/route_spinners.h"
#include "ui/main/mimic_picking.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace granary {

namespace {

constexpr qint32 White = VbRgb(255, 255, 255);
constexpr qint32 LightGreen = VbRgb(128, 255, 128);

// The colour is unpacked with red in the lowest byte: 255 gives red 255, green 0, blue 0 and the
// style "#ff0000". A null control is ignored, so callers may pass a slot their frame does not
// fill.
void SetBack(QWidget* control, qint32 vbColor)
{
    if (!control)
        return;
    const QColor c(vbColor & 0xFF, (vbColor >> 8) & 0xFF, (vbColor >> 16) & 0xFF);
    control->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

// The part's rectangle is in twips relative to the element's top left corner, so only its offset
// and size are converted before being added to the element's pixel frame.
QRect PartPixels(const MimicElementRecord& e, const MimicPart& part)
{
    const QRect frame = e.Pixels();
    return QRect(frame.left() + TwipsToPixels(int(part.Twips.left())), frame.top() + TwipsToPixels(int(part.Twips.top())),
        TwipsToPixels(int(part.Twips.width())), TwipsToPixels(int(part.Twips.height())));
}

// Gives the first part with the role. A null result carries meaning for the callers: Make then
// creates no txtFreq, and Place falls back to the element's whole frame.
const MimicPart* FindPart(const MimicElementRecord& e, MimicPartRole role)
{
    for (const MimicPart& p : e.Parts)
        if (p.Role == role)
            return &p;
    return nullptr;
}

bool IsPulseKind(MimicElementKind k)
{
    return k == MimicElementKind::Pulse || k == MimicElementKind::PulseFreq || k == MimicElementKind::PulseAuto;
}

}  // namespace

// No input widget is made here. The event filter on the canvas waits for its first paint, and the
// Update queued by that makes them.
FrameControls::FrameControls(PlantContext& plant, const MimicElements& elements, MimicPicking& picking, QWidget* canvas)
    : QObject(canvas)
    , plant_(plant)
    , elements_(elements)
    , picking_(picking)
    , canvas_(canvas)
{
    canvas_->installEventFilter(this);
}

// The widgets are children of the canvas, not of this object, so they are deleted here explicitly.
// Slots that a kind leaves empty are null, which delete accepts.
FrameControls::~FrameControls()
{
    for (auto& [index, f] : frames_)
        for (QWidget* w : std::initializer_list<QWidget*> { f.button, f.spinner, f.per, f.freq, f.put, f.on, f.off })
            delete w;
}

// The "index" property and the filter belong together: eventFilter takes the element index from
// the property and passes over an object that has none.
void FrameControls::Watch(QWidget* control, int index)
{
    control->setProperty("index", index);
    control->installEventFilter(this);
}

// Creates the widgets of one element without position or visibility; Place gives them both. It
// does not look for an existing frame and would overwrite the entry, so Update calls it only for
// an index not yet in frames_.
void FrameControls::Make(int index)
{
    const MimicElementRecord* e = elements_.Element(index);
    if (!e)
        return;
    Frame f;
    const QString tag = QString::number(index);
    if (IsPulseKind(e->Kind)) {
        f.per = new QLineEdit(canvas_);
        f.per->setObjectName(QStringLiteral("txtPer"));
        Watch(f.per, index);
        if (FindPart(*e, MimicPartRole::Text2)) {
            f.freq = new QLineEdit(canvas_);
            f.freq->setObjectName(QStringLiteral("txtFreq"));
            f.freq->setReadOnly(true);
            Watch(f.freq, index);
        }
        f.spinner = new QSpinBox(canvas_);
        f.spinner->setObjectName(QStringLiteral("UpDownPer"));
        f.spinner->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // The record may hold its limits in either order: 100 and 0 become the range 0 to 100. The
        // range comes before the value because a new QSpinBox ends at 99 and would cut a start
        // value of 150.
        f.spinner->setRange(std::min(e->SpinMin, e->SpinMax), std::max(e->SpinMin, e->SpinMax));
        // Set before valueChanged is connected, so the starting value does not pass for an
        // operator's change.
        f.spinner->setValue(e->SpinValue);
        Watch(f.spinner, index);
        // One value for the widget and the painted arrows: the display keeps
        // it, and a change greys the box until it is sent.
        connect(f.spinner, qOverload<int>(&QSpinBox::valueChanged), this, [this, index](int v) {
            ElementDisplayRecord* d = plant_.mimic.Element(index);
            // Place writes the record's value into the spinner; the values are then equal, and
            // stopping here keeps that write from being handled as a change.
            if (!d || d->SpinnerValue == v)
                return;
            d->SpinnerValue = v;
            UpDownPer_Change(plant_, index);
        });
        if (e->SpinBuddy) {
            // The spinner shows its value in the first box, as its buddy.
            QLineEdit* per = f.per;
            // A connection of its own, so the box also follows values written by Place, for which
            // the handler above returns early.
            connect(f.spinner, qOverload<int>(&QSpinBox::valueChanged), per,
                [per](int v) { per->setText(QString::number(v)); });
            per->setText(QString::number(e->SpinValue));
        }
        f.button = new QPushButton(canvas_);
        f.button->setObjectName(QStringLiteral("cmdOnPulse"));
        Watch(f.button, index);
        connect(f.button, &QPushButton::clicked, this, [this, index] { cmdOnPulse_Click(index); });
    } else if (e->Kind == MimicElementKind::PutValue) {
        f.put = new QLineEdit(canvas_);
        f.put->setObjectName(QStringLiteral("txtPutValue"));
        f.put->setEnabled(e->Enabled);
        Watch(f.put, index);
    } else if (e->Kind == MimicElementKind::OnOff) {
        f.on = new QPushButton(canvas_);
        f.on->setObjectName(QStringLiteral("comOn"));
        f.off = new QPushButton(canvas_);
        f.off->setObjectName(QStringLiteral("comOff"));
        SetBack(f.on, VbRgb(0, 255, 0));
        SetBack(f.off, VbRgb(255, 0, 0));
        Watch(f.on, index);
        Watch(f.off, index);
        connect(f.on, &QPushButton::clicked, this, [this, index] { comOn_Click(index); });
        connect(f.off, &QPushButton::clicked, this, [this, index] { comOff_Click(index); });
    } else if (e->Kind == MimicElementKind::Control) {
        f.button = new QPushButton(e->Caption, canvas_);
        f.button->setObjectName(QStringLiteral("cmdControl"));
        Watch(f.button, index);
        connect(f.button, &QPushButton::clicked, this, [this, index] { cmdControl_Click(index); });
    } else {
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*> { f.button, f.spinner, f.per, f.freq, f.put, f.on, f.off })
        if (w)
            w->setProperty("element", tag);
    // The handlers capture the index and not the local frame, so they stay valid after it is
    // copied into the map.
    frames_[index] = f;
}

// Runs for each frame on every Update, so it must cope with unchanged data. Without a display
// record the element counts as not hidden and its selection-dependent inputs stay closed. A
// recorded spinner value of 0 is not copied to the spinner.
void FrameControls::Place(int index, Frame& f)
{
    const MimicElementRecord* e = elements_.Element(index);
    if (!e)
        return;
    const ElementDisplayRecord* d = plant_.mimic.Elements.size() > size_t(index) ? &plant_.mimic.Elements[size_t(index)] : nullptr;
    const bool shown = e->Visible && !(d && d->Hidden);
    // The picked element's own inputs open; the value box of a pulse frame
    // stays closed unless its spinner is not its buddy.
    const bool open = d && d->InputsEnabled;
    auto put = [&](QWidget* w, MimicPartRole role, bool enabled) {
        if (!w)
            return;
        const MimicPart* part = FindPart(*e, role);
        const QRect r = part ? PartPixels(*e, *part) : e->Pixels();
        if (w->geometry() != r)
            w->setGeometry(r);
        w->setEnabled(enabled);
        w->setVisible(shown);
    };
    if (IsPulseKind(e->Kind)) {
        put(f.per, MimicPartRole::Text, open && !e->SpinBuddy);
        put(f.freq, MimicPartRole::Text2, true);
        // The serial decides, not the text. cmdOnPulse_Click writes this box directly, and
        // comparing texts would put the record's older text back on the next repaint. With serial
        // 3 against a stored 2 the text is copied once, then left until the serial changes again.
        if (d && f.freq && d->FreqTextSerial != f.freqSerial) {
            f.freqSerial = d->FreqTextSerial;
            f.freq->setText(d->FreqText);
        }
        put(f.spinner, MimicPartRole::Spinner, open);
        put(f.button, MimicPartRole::Button, open);
        // A spinner repaints on every setValue, even of its own value, and
        // its repaint repaints the canvas under it, which places the frames
        // again: only a new value is written.
        if (d && f.spinner && d->SpinnerValue != 0 && d->SpinnerValue != f.spinner->value() && !f.spinner->hasFocus()
            && !open)
            f.spinner->setValue(d->SpinnerValue);
    } else if (e->Kind == MimicElementKind::PutValue) {
        put(f.put, MimicPartRole::Text, e->Enabled && open);
        // The shown value follows the scan until the operator types.
        if (d && !d->Caption.isNull() && d->Caption != f.put->text() && !f.put->hasFocus() && !f.put->isModified())
            f.put->setText(d->Caption);
    } else if (e->Kind == MimicElementKind::OnOff) {
        // These two buttons are enabled whether or not the element is picked, unlike the pulse and
        // value inputs.
        put(f.on, MimicPartRole::ButtonOn, true);
        put(f.off, MimicPartRole::ButtonOff, true);
    } else if (e->Kind == MimicElementKind::Control) {
        put(f.button, MimicPartRole::Button, true);
    }
}

void FrameControls::Update()
{
    // Cleared before the work, so a repaint caused by placing the widgets can queue another pass.
    updatePending_ = false;
    const int count = int(elements_.Elements.size());
    for (int i = 1; i < count; ++i) {
        const MimicElementRecord& e = elements_.Elements[size_t(i)];
        // The kinds here must match the branches of Make. One listed here without a branch there
        // would be tried again on every pass, as Make stores no frame for it.
        const bool wanted = IsPulseKind(e.Kind) || e.Kind == MimicElementKind::PutValue
            || e.Kind == MimicElementKind::OnOff || e.Kind == MimicElementKind::Control;
        if (wanted && frames_.find(i) == frames_.end())
            Make(i);
    }
    for (auto& [index, f] : frames_)
        Place(index, f);
}

const FrameControls::Frame* FrameControls::Find(int index) const
{
    const auto it = frames_.find(index);
    return it == frames_.end() ? nullptr : &it->second;
}

// Pulse frames and control elements share the button slot, so the element's kind decides which of
// cmdOnPulse and cmdControl returns it.
QPushButton* FrameControls::cmdOnPulse(int index) const
{
    const Frame* f = Find(index);
    const MimicElementRecord* e = elements_.Element(index);
    return f && e && IsPulseKind(e->Kind) ? f->button.data() : nullptr;
}
QSpinBox* FrameControls::UpDownPer(int index) const { const Frame* f = Find(index); return f ? f->spinner.data() : nullptr; }
QLineEdit* FrameControls::txtPer(int index) const { const Frame* f = Find(index); return f ? f->per.data() : nullptr; }
QLineEdit* FrameControls::txtFreq(int index) const { const Frame* f = Find(index); return f ? f->freq.data() : nullptr; }
QLineEdit* FrameControls::txtPutValue(int index) const { const Frame* f = Find(index); return f ? f->put.data() : nullptr; }
QPushButton* FrameControls::comOn(int index) const { const Frame* f = Find(index); return f ? f->on.data() : nullptr; }
QPushButton* FrameControls::comOff(int index) const { const Frame* f = Find(index); return f ? f->off.data() : nullptr; }
QPushButton* FrameControls::cmdControl(int index) const
{
    const Frame* f = Find(index);
    const MimicElementRecord* e = elements_.Element(index);
    return f && e && e->Kind == MimicElementKind::Control ? f->button.data() : nullptr;
}

// The box comes first because it may hold typed text that the display record does not have. Before
// the box exists the record's caption serves, and an index past the records gives an empty string.
QString FrameControls::PutValueText(int index) const
{
    if (QLineEdit* box = txtPutValue(index))
        return box->text();
    if (plant_.mimic.Elements.size() > size_t(index))
        return plant_.mimic.Elements[size_t(index)].Caption;
    return QString();
}

// The panel carries data both ways: it takes the widgets' contents to the command and brings back
// the frequency text and the colour flags. A frame without txtFreq drops the returned text.
void FrameControls::cmdOnPulse_Click(int index)
{
    const Frame* f = Find(index);
    if (!f)
        return;
    PulsePanel panel;
    panel.Spinner = f->spinner ? f->spinner->value() : 0;
    panel.TxtPer = f->per ? f->per->text() : QString();
    panel.TxtFreq = f->freq ? f->freq->text() : QString();
    panel.FlapButton = picking_.state.FlapButton;
    // The namespace is needed because the member of the same name hides the free function; the
    // other click handlers do likewise.
    granary::cmdOnPulse_Click(plant_, index, panel);
    if (panel.TxtPerWhite) {
        SetBack(f->per, White);
        if (ElementDisplayRecord* d = plant_.mimic.Element(index))
            d->TextBackColor = -1;
    }
    if (f->freq) {
        f->freq->setText(panel.TxtFreq);
        if (panel.TxtFreqGreen)
            SetBack(f->freq, LightGreen);
    }
    canvas_->update();
}

// The closeButtOnOff callback runs before the command if one is installed; the command runs either
// way.
void FrameControls::comOn_Click(int index)
{
    if (closeButtOnOff)
        closeButtOnOff();
    granary::comOn_Click(plant_, index);
}

void FrameControls::comOff_Click(int index)
{
    if (closeButtOnOff)
        closeButtOnOff();
    granary::comOff_Click(plant_, index);
}

void FrameControls::cmdControl_Click(int index)
{
    // The counter field shows "0" and the reset time from its record.
    if (granary::cmdControl_Click(plant_, index) != 0)
        canvas_->update();
}

bool FrameControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == canvas_) {
        // After each repaint the widgets catch up with the elements (the
        // scroll buttons move them, the selection opens their inputs).
        if (event->type() == QEvent::Paint && !updatePending_) {
            // The flag merges repaints: three before the timer fires give one Update. The zero
            // timer moves the work out of the paint event, where widgets should not be created or
            // moved.
            updatePending_ = true;
            QTimer::singleShot(0, this, [this] { Update(); });
        }
        return false;
    }
    const QVariant index = watched->property("index");
    if (!index.isValid())
        return false;
    const int i = index.toInt();
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on a frame's input is a press on its element: it records
        // the button, picks the element and pops up its menu on the right.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Any button other than left and right counts as the middle one.
        const int button = mouse->button() == Qt::LeftButton ? MouseButton::Left
                           : mouse->button() == Qt::RightButton ? MouseButton::Right
                                                                 : MouseButton::Middle;
        const int shift = ShiftOf(mouse->modifiers());
        const Frame* f = Find(i);
        // A right press on either button of the pair goes to showButtOnOff instead of the picking,
        // and is consumed even when no callback is installed.
        if (f && (watched == f->on || watched == f->off) && button == MouseButton::Right) {
            if (showButtOnOff)
                showButtOnOff(i);
            return true;
        }
        // The picking hears of the press before the widget does, so it precedes the click handler,
        // which waits for the release. Left and middle presses then go on to the widget, while a
        // right press ends here.
        picking_.ElementMouseDown(i, button, shift, 0, mouse->globalPosition().toPoint());
        if (button == MouseButton::Right)
            return true;
    }
    return false;
}

}  // namespace granary
