// Mouse, keyboard, focus and hover of the button, and the window events it
// answers.
#include "controls/lv_buttons.h"
#include "util/vb_color.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>

namespace granary {

namespace {

// Other buttons give 0, which matches none of the three constants, so they are reported in the
// signals but neither press nor click the button.
int VbButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return lvButtons_H::LeftButton;
    case Qt::RightButton:
        return lvButtons_H::RightButton;
    case Qt::MiddleButton:
        return lvButtons_H::MiddleButton;
    default:
        return 0;
    }
}

// A bit mask, unlike the single value of VbButton: left and right held together give 3.
int VbButtons(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

// Shift is 1, Ctrl 2 and Alt 4, so Shift with Alt gives 5.
int VbShift(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

// The key codes the windows' key handlers were written against.
int VbKeyCode(int key)
{
    // For digits, capital letters and the space, Qt's key value is the character code itself and
    // needs no translation.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Space)
        return key;
    // The function keys are consecutive in Qt as well: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_End:
        return 35;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    default:
        return key & 0xFFFF;
    }
}

bool IsArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

bool lvButtons_H::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // The id tells this button's own shortcut from others, and the test for an empty key
        // protects the at(0) below. Events that do not match go on to QWidget.
        if (shortcut->shortcutId() == accessKeyShortcut_ && !accessKey_.isEmpty()) {
            AccessKeyPress(accessKey_.at(0).unicode());
            return true;
        }
    }
    return QWidget::event(event);
}

void lvButtons_H::resizeEvent(QResizeEvent*)
{
    ResizeHandling();
}

void lvButtons_H::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        // The etched style's corner depends on whether it can be pressed.
        if (buttonStyle_ == 3 && mode_ == ModeCommand && buttonShape_ <= 3) {
            // With the flag set, a resize made while the outline is rebuilt does not start a
            // second rebuild through ResizeHandling. The outline comes before the layout because
            // the layout reads the content limits it sets.
            drawingDelayed_ = true;
            BuildButtonRegion();
            LayoutButtonContent(false);
            DelayDrawing(false);
        } else {
            RedrawButton();
        }
        Notice(QStringLiteral("Enabled"));
        break;
    case QEvent::FontChange:
        // LayoutButtonContent measures the caption with captionFont_, so the font is refreshed
        // before the layout and the layout is done before the redraw.
        RefreshPropertyCache(QStringLiteral("Font"));
        LayoutButtonContent(false);
        RedrawButton();
        break;
    case QEvent::PaletteChange:
        if (parentWidget()) {
            containerBackColor_ = FromQColor(parentWidget()->palette().color(QPalette::Window));
            if (buttonShape_ > 3 || buttonStyle_ == 5)
                RedrawButton();
        }
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void lvButtons_H::ClickNotification()
{
    // Clicks from the mouse, the keyboard and focus all end here. The callers without a mouse set
    // lastMouseButton_ to LeftButton first, or the click would be dropped.
    if (lastMouseButton_ != LeftButton)
        return;
    if (mode_ > ModeCommand) {
        // An option button that is already on stays on and emits no Click; a check button toggles
        // both ways.
        if (mode_ == ModeOption && value_)
            return;
        // The value is changed before the signal, so Click handlers run after the change.
        SetValueStored(!value_);
    }
    Q_EMIT Click();
}

void lvButtons_H::PressLeft(QPoint)
{
    buttonState_ |= StatePressed;
    heldButton_ = true;
    drawingDelayed_ = false;
    RedrawButton();
}

void lvButtons_H::mousePressEvent(QMouseEvent* event)
{
    const int button = VbButton(event->button());
    // Set before any signal, since the double-click and click code reads it later to learn which
    // button was used.
    lastMouseButton_ = button;
    if (button == LeftButton)
        PressLeft(event->position().toPoint());
    // Qt holds the mouse for the widget it went down on until the release.
    Q_EMIT MouseDown(button, VbShift(event->modifiers()), static_cast<float>(event->position().x()),
        static_cast<float>(event->position().y()));
}

void lvButtons_H::mouseReleaseEvent(QMouseEvent* event)
{
    // A MouseUp handler may delete the button; the guarded pointer shows this before any member is
    // used again.
    const QPointer<lvButtons_H> self(this);
    const int button = VbButton(event->button());
    const QPoint at = event->position().toPoint();
    heldButton_ = false;
    if (button == LeftButton) {
        buttonState_ &= ~StatePressed;
        drawingDelayed_ = false;
        if (mode_ == ModeCommand)
            RedrawButton();
    }
    Q_EMIT MouseUp(button, VbShift(event->modifiers()), static_cast<float>(event->position().x()),
        static_cast<float>(event->position().y()));
    if (!self)
        return;
    lastMouseButton_ = button;
    // An outline narrower than the rectangle counts too: a release in a cut-off corner is no
    // click. An empty region sets no limit beyond the rectangle.
    const bool inside = rect().contains(at) && (windowRegion_.isEmpty() || windowRegion_.contains(at));
    // The flag is copied and cleared before the click goes out, so it holds back one release and
    // not the next.
    const bool suppressed = suppressClick_;
    suppressClick_ = false;
    // A click is a left press and release over the button.
    if (button == LeftButton && inside && !suppressed)
        ClickNotification();
}

void lvButtons_H::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Qt delivers press, release, double click, release. The first release has already given its
    // Click; this flag makes the second one emit MouseUp alone.
    suppressClick_ = true;
    Q_EMIT DoubleClick(lastMouseButton_);
    if (lastMouseButton_ == LeftButton) {
        lastMouseButton_ = LeftButton;
        PressLeft(at.toPoint());
        Q_EMIT MouseDown(LeftButton, 0, static_cast<float>(at.x()), static_cast<float>(at.y()));
        // No click passes ClickNotification while this is -1; the release that follows stores the
        // real button again.
        lastMouseButton_ = -1;
    } else {
        Q_EMIT MouseDown(LeftButton, 0, static_cast<float>(at.x()), static_cast<float>(at.y()));
    }
}

void lvButtons_H::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    cursorInside_ = rect().contains(at) && (windowRegion_.isEmpty() || windowRegion_.contains(at));
    const int buttons = VbButtons(event->buttons());
    // Hover begins with the first move inside the outline, not in enterEvent, which just records
    // where the cursor is. While hoverActive_ is set, further moves do not start it again.
    if (!hoverActive_ && cursorInside_)
        StartHover(buttons);
    Q_EMIT MouseMove(buttons, VbShift(event->modifiers()), static_cast<float>(event->position().x()),
        static_cast<float>(event->position().y()));
}

void lvButtons_H::enterEvent(QEnterEvent* event)
{
    const QPoint at = event->position().toPoint();
    cursorInside_ = windowRegion_.isEmpty() || windowRegion_.contains(at);
    QWidget::enterEvent(event);
}

void lvButtons_H::leaveEvent(QEvent* event)
{
    cursorInside_ = false;
    QWidget::leaveEvent(event);
}

bool lvButtons_H::CursorOverButton() const
{
    // A button that gets hidden under the cursor counts as left, so its hover can end without a
    // leave event.
    return cursorInside_ && isVisible();
}

void lvButtons_H::StartHover(int button)
{
    buttonState_ |= StateMouseOver;
    Q_EMIT MouseOnButton(true);
    hoverTimer_.start();
    hoverActive_ = true;
    drawingDelayed_ = false;
    // Here button is the mask from VbButtons, so the test also holds when other buttons are down
    // along with the left one.
    if (button & LeftButton)
        heldButton_ = true;
    RedrawButton();
}

void lvButtons_H::CheckHoverEnd()
{
    if (CursorOverButton())
        return;
    StopHoverTimer();
    // StatePressed is left alone: a button dragged off while pressed loses its hover but stays
    // pressed until the release.
    buttonState_ &= ~StateMouseOver;
    hoverActive_ = false;
    drawingDelayed_ = false;
    Q_EMIT MouseOnButton(false);
    heldButton_ = false;
    RedrawButton();
}

void lvButtons_H::StopHoverTimer()
{
    hoverTimer_.stop();
}

void lvButtons_H::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const int shift = VbShift(event->modifiers());
    // The copy is posted, so Qt owns it and the container receives it after this handler has
    // returned. Accepting the original stops Qt from passing it to the parent a second time.
    if (IsArrowKey(key)) {
        // The arrows belong to the window that holds the button (it moves
        // through its controls with them); the button's own handlers never
        // see them.
        if (QWidget* container = parentWidget())
            QCoreApplication::postEvent(container, new QKeyEvent(QEvent::KeyPress, key, event->modifiers()));
        event->accept();
        return;
    }
    // Enter acts as a default-button press and emits no KeyDown. AccessKeyPress ignores it for
    // check and option buttons.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        AccessKeyPress(13);
        return;
    }
    // StatePressed is already set when the key repeats, so holding Space redraws once. The hover
    // state is borrowed for that one drawing and taken back unless the mouse really hovers.
    if (key == Qt::Key_Space && !(buttonState_ & StatePressed)) {
        buttonState_ |= StateMouseOver | StatePressed;
        heldButton_ = true;
        RedrawButton();
        if (!hoverActive_)
            buttonState_ &= ~StateMouseOver;
    }
    const QPointer<lvButtons_H> self(this);
    Q_EMIT KeyDown(VbKeyCode(key), shift);
    // KeyPress follows KeyDown for printable text alone; control characters below 32 are left out.
    // The KeyDown handler may have deleted the button, hence the check of self.
    if (self && !event->text().isEmpty() && event->text().at(0).unicode() >= 32)
        Q_EMIT KeyPress(event->text().at(0).unicode());
    event->accept();
}

void lvButtons_H::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat delivers releases between the repeated presses; the key is
    // still down.
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    const int shift = VbShift(event->modifiers());
    int keyCode = VbKeyCode(key);
    heldButton_ = false;
    const QPointer<lvButtons_H> self(this);
    // A Space release counts only if the button is still marked as pressed, for instance not when
    // the key went down in another control.
    if (key == Qt::Key_Space && (buttonState_ & StatePressed)) {
        buttonState_ &= ~StatePressed;
        lastMouseButton_ = LeftButton;
        if (mode_ > ModeCommand) {
            // Check and option buttons report KeyUp before their value changes, and the zero
            // keyCode keeps it from being sent again below. A command button sends Click first and
            // KeyUp after it.
            Q_EMIT KeyUp(keyCode, shift);
            keyCode = 0;
        } else {
            // Pressed from the keyboard with the cursor elsewhere: show the
            // face the key-down did not leave.
            RedrawButton();
        }
        if (!self)
            return;
        ClickNotification();
    } else if (IsArrowKey(key)) {
        keyCode = 0;
        // Arriving by arrow key selects an option button: the release reaches the newly focused
        // button and takes the same path as a click.
        if (mode_ == ModeOption && !value_) {
            lastMouseButton_ = LeftButton;
            ClickNotification();
        }
    } else if (key == Qt::Key_Shift || key == Qt::Key_Return || key == Qt::Key_Enter) {
        keyCode = 0;
    }
    // A zero keyCode means that KeyUp was already sent or is withheld for this key. The click
    // above may have deleted the button, so self is tested first.
    if (self && keyCode != 0)
        Q_EMIT KeyUp(keyCode, shift);
    event->accept();
}

void lvButtons_H::AccessKeyPress(int keyAscii)
{
    const bool defaultOrCancel = keyAscii == 13 || keyAscii == 27;
    // Check and option buttons are never a window's default or cancel button.
    if (defaultOrCancel && mode_ > ModeCommand)
        return;
    if (!defaultOrCancel && !(buttonState_ & StateDefault))
        RedrawButton();
    lastMouseButton_ = LeftButton;
    ClickNotification();
}

void lvButtons_H::SetDisplayAsDefault(bool isDefault)
{
    // Without a focus rectangle the flag stays off even while the button has the focus.
    if (isDefault && showFocusRect_)
        buttonState_ |= StateDefault;
    else
        buttonState_ &= ~StateDefault;
    RedrawButton();
}

void lvButtons_H::focusInEvent(QFocusEvent* event)
{
    SetDisplayAsDefault(true);
    // The first option button of a group to get the focus is selected.
    if (mode_ == ModeOption && !value_ && !UpdateOptionGroup(2)) {
        // Selecting by focus goes through ClickNotification, so it sets the value and emits Click
        // just as a mouse click would.
        lastMouseButton_ = LeftButton;
        ClickNotification();
    }
    QWidget::focusInEvent(event);
}

void lvButtons_H::focusOutEvent(QFocusEvent* event)
{
    SetDisplayAsDefault(false);
    QWidget::focusOutEvent(event);
}

}  // namespace granary
