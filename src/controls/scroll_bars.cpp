/*
 * Drives a pair of Qt scroll bars for one window and turns their movement into the class's own
 * signals. Create builds the bars and installs the event filter on them and on the window. Value
 * changes run through the bar's valueChanged into RaiseChangeIfMoved, which compares with
 * lastValue_ so that one move is reported once; button presses and wheel turns enter through
 * eventFilter. Min, max, value and page size live in the Qt bars and read as 0 before Create,
 * whereas small change, visible and enabled are kept here too.
 */
#include "controls/scroll_bars.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace granary {

namespace {

bool ValidBar(int bar)
{
    return bar == 0 || bar == 1;
}

}  // namespace

cScrollBars::cScrollBars(QObject* parent)
    : QObject(parent)
{
}

void cScrollBars::Create(QWidget* window)
{
    for (QScrollBar*& b : bars_) {
        delete b;
        b = nullptr;
    }
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (!window)
        return;
    // Replaces an earlier SetWheelLines by the system's setting, so a custom count has to be set
    // after Create.
    SetWheelLines(QApplication::wheelScrollLines());
    for (int bar = 0; bar < 2; ++bar) {
        auto* b = new QScrollBar(bar == 0 ? Qt::Horizontal : Qt::Vertical, window);
        // With a range of 0 to 0 the value starts at 0, matching lastValue_ below. Settings kept
        // in the arrays are applied to the new bar; enabled and visible start out false, so a bar
        // stays hidden and disabled until a setter turns it on.
        b->setRange(0, 0);
        b->setSingleStep(smallChange_[bar]);
        b->setEnabled(enabled_[bar]);
        b->setVisible(visible_[bar]);
        b->installEventFilter(this);
        // Every move of the position, from the operator or from code, is
        // reported once as Change.
        connect(b, &QScrollBar::valueChanged, this, [this, bar] { RaiseChangeIfMoved(bar, false); });
        bars_[bar] = b;
        lastValue_[bar] = 0;
    }
    window->installEventFilter(this);
}

QScrollBar* cScrollBars::Bar(int bar) const
{
    return ValidBar(bar) ? bars_[bar] : nullptr;
}

bool cScrollBars::Visible(int bar) const
{
    return ValidBar(bar) && visible_[bar];
}

void cScrollBars::SetVisible(int bar, bool visible)
{
    if (!ValidBar(bar))
        return;
    visible_[bar] = visible;
    if (bars_[bar])
        bars_[bar]->setVisible(visible);
}

void cScrollBars::SetOrientation(int orientation)
{
    orientation_ = orientation;
    ShowBars();
}

void cScrollBars::ShowBars()
{
    for (int bar = 0; bar < 2; ++bar) {
        const bool shown = bar == 0 ? orientation_ == HorizontalOnly || orientation_ == Both
                                    : orientation_ == VerticalOnly || orientation_ == Both;
        if (bars_[bar])
            bars_[bar]->setVisible(shown);
    }
}

int cScrollBars::SmallChange(int bar) const
{
    return ValidBar(bar) ? smallChange_[bar] : 0;
}

void cScrollBars::SetSmallChange(int bar, int smallChange)
{
    if (!ValidBar(bar))
        return;
    smallChange_[bar] = smallChange;
    if (bars_[bar])
        bars_[bar]->setSingleStep(smallChange);
}

bool cScrollBars::Enabled(int bar) const
{
    return ValidBar(bar) && enabled_[bar];
}

void cScrollBars::SetEnabled(int bar, bool enabled)
{
    if (!ValidBar(bar))
        return;
    enabled_[bar] = enabled;
    if (bars_[bar])
        bars_[bar]->setEnabled(enabled);
}

int cScrollBars::Min(int bar) const
{
    return Bar(bar) ? bars_[bar]->minimum() : 0;
}

void cScrollBars::SetMin(int bar, int min)
{
    if (Bar(bar))
        bars_[bar]->setMinimum(min);
}

int cScrollBars::Max(int bar) const
{
    return Bar(bar) ? bars_[bar]->maximum() : 0;
}

void cScrollBars::SetMax(int bar, int max)
{
    if (!Bar(bar))
        return;
    // A smaller range pulls the value back; that move is reported as Change.
    bars_[bar]->setMaximum(max);
    // Finds nothing left to report when valueChanged has already raised Change, so no second
    // signal follows.
    RaiseChangeIfMoved(bar, false);
}

int cScrollBars::Value(int bar) const
{
    return Bar(bar) ? bars_[bar]->value() : 0;
}

void cScrollBars::SetValue(int bar, int value)
{
    if (Bar(bar) && value != Value(bar))
        bars_[bar]->setValue(value);
}

int cScrollBars::LargeChange(int bar) const
{
    return Bar(bar) ? bars_[bar]->pageStep() : 0;
}

void cScrollBars::SetLargeChange(int bar, int largeChange)
{
    if (Bar(bar))
        bars_[bar]->setPageStep(largeChange);
}

void cScrollBars::ScrollAction(int bar, int code, int track)
{
    if (!Bar(bar))
        return;
    const int v = Value(bar);
    switch (code) {
    case LineUp:
        // Clamped here, while the page steps below rely on QScrollBar: value 3 less a page of 10
        // asks for -7 and, with a minimum of 0, ends at 0.
        SetValue(bar, qMax(v - SmallChange(bar), Min(bar)));
        break;
    case LineDown:
        SetValue(bar, qMin(v + SmallChange(bar), Max(bar)));
        break;
    case PageUp:
        SetValue(bar, v - LargeChange(bar));
        break;
    case PageDown:
        SetValue(bar, v + LargeChange(bar));
        break;
    case ThumbTrack:
        SetValue(bar, track);
        RaiseChangeIfMoved(bar, true);
        return;
    case Top:
        SetValue(bar, Min(bar));
        break;
    case Bottom:
        SetValue(bar, Max(bar));
        break;
    case EndScroll:
        break;
    default:
        // The thumb's release and codes past the list raise nothing.
        return;
    }
    RaiseChangeIfMoved(bar, false);
}

bool cScrollBars::Wheel(int delta)
{
    // A turn away from the operator (positive delta) scrolls up.
    const int d = -delta;
    int bar = 1;
    // Whole notches only: delta -240 with small change 1 and 3 lines gives 6, while a delta
    // smaller than 120 either way divides to 0.
    int amount = (d / 120) * SmallChange(1) * wheelLines_;
    // Called even for an amount of 0 or before Create. The handler may pick the other bar, change
    // the step or cancel it with 0; a bar number other than 0 or 1 fails the check below.
    if (MouseWheel)
        MouseWheel(bar, amount);
    if (amount == 0 || !Bar(bar))
        return false;
    SetValue(bar, Value(bar) + amount);
    return true;
}

void cScrollBars::ButtonOnBar(int bar, int button)
{
    if (ValidBar(bar))
        Q_EMIT ScrollClick(bar, button);
}

void cScrollBars::RaiseChangeIfMoved(int bar, bool scrolling)
{
    if (!Bar(bar))
        return;
    if (Value(bar) != lastValue_[bar]) {
        if (scrolling)
            Q_EMIT Scroll(bar);
        else
            Q_EMIT Change(bar);
    }
    lastValue_[bar] = Value(bar);
}

bool cScrollBars::eventFilter(QObject* watched, QEvent* event)
{
    // Presses are reported but not consumed, so the bar still reacts to them.
    if (event->type() == QEvent::MouseButtonPress) {
        for (int bar = 0; bar < 2; ++bar) {
            if (watched == bars_[bar]) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton)
                    ButtonOnBar(bar, 1);
                else if (mouse->button() == Qt::RightButton)
                    ButtonOnBar(bar, 2);
            }
        }
    } else if (event->type() == QEvent::Wheel && watched == window_) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A turn used for scrolling stops here; otherwise the window receives the event as usual.
        if (Wheel(wheel->angleDelta().y()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace granary
