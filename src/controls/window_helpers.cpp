#include "controls/window_helpers.h"

#include <QMouseEvent>

#include <QApplication>
#include <QCursor>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace granary {

namespace {

void SetStaysOnTop(QWidget* widget, bool on)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags != window->windowFlags()) {
        // Through the window handle: QWidget::setWindowFlags would hide the
        // window, and a guarded pop-up that loses activation closes.
        window->overrideWindowFlags(flags);
        if (QWindow* handle = window->windowHandle())
            handle->setFlags(flags);
    }
    if (on && window->isVisible())
        window->raise();
}

QScreen* ScreenOf(QWidget* window)
{
    if (QScreen* s = window->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

}  // namespace

void COnTop::SetOnTop(QWidget* window, bool setting)
{
    SetStaysOnTop(window, setting);
    onTop_ = setting;
}

void SetFormTopmost(QWidget* window)
{
    SetStaysOnTop(window, true);
}

void ClearFormTopmost(QWidget* window)
{
    SetStaysOnTop(window, false);
}

void CenterForm(QWidget* window, float x, float y)
{
    if (!window || window->isMaximized() || window->isMinimized())
        return;
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.topLeft() + CenteredTopLeft(area.size(), window->frameGeometry().size(), x, y));
}

void MoveWindowTo(QWidget* window, QPoint point)
{
    if (!window)
        return;
    window->move(point);
    window->raise();
}

void PlaceFormAtCursor(QWidget* window)
{
    if (!window)
        return;
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QPoint at = ClampPopupPosition(cursor - area.topLeft(), window->frameGeometry().size(), area.size());
    MoveWindowTo(window, area.topLeft() + at);
}

void PostActivate(QWidget* window)
{
    if (!window)
        return;
    // Queued with the window as context: dropped if the window is gone by then.
    QMetaObject::invokeMethod(
        window, [window] { window->activateWindow(); }, Qt::QueuedConnection);
}

GuardedPopup::GuardedPopup(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void GuardedPopup::SetTopmost(bool on)
{
    SetStaysOnTop(this, on);
}

void GuardedPopup::PostActivate()
{
    granary::PostActivate(this);
}

bool GuardedPopup::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !isNotAllowUnload)
        close();
    return handled;
}

namespace {

class DeactivationCloser : public QObject
{
public:
    enum class Closes { OnDeactivation, WhileShown, ForStationWindow };

    DeactivationCloser(QWidget* window, Closes closes)
        : QObject(window)
        , window_(window)
        , closes_(closes)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::ActivationChange) {
            if (window_->isActiveWindow())
                wasActive_ = true;
            else if (wasActive_ && ShouldClose())
                window_->close();
        }
        return false;
    }

private:
    bool ShouldClose() const
    {
        if (closes_ == Closes::OnDeactivation)
            return true;
        if (!window_->isVisible())
            return false;
        if (closes_ == Closes::WhileShown)
            return true;
        const QWidget* active = QApplication::activeWindow();
        return active && active != window_ && !QApplication::activeModalWidget();
    }

    QWidget* window_;
    Closes closes_;
    bool wasActive_ = false;
};

}  // namespace

void CloseWhenDeactivated(QWidget* window)
{
    new DeactivationCloser(window, DeactivationCloser::Closes::OnDeactivation);
}

void CloseWhenDeactivatedWhileShown(QWidget* window)
{
    new DeactivationCloser(window, DeactivationCloser::Closes::WhileShown);
}

void CloseWhenStationWindowActivates(QWidget* window)
{
    new DeactivationCloser(window, DeactivationCloser::Closes::ForStationWindow);
}

namespace {

// The top left corner that keeps `frame` whole inside `area`, moved no
// further than it must; a frame larger than the area keeps its title bar on
// the screen.
QPoint KeptInside(const QRect& frame, const QRect& area)
{
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    return { x, y };
}

// Without a window manager an unplaced window opens in the top left corner
// of the screen, over the main window's toolbars; a window centred over a
// main window near the screen's edge would reach past that edge, its text and
// buttons cut.
class StationWindowPlacement : public QObject
{
public:
    explicit StationWindowPlacement(QWidget* owner)
        : QObject(owner)
        , owner_(owner)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A move the window system reports is the operator's (or the window
        // manager's): only the station's own moves of a shown window are kept
        // on the screen.
        const bool placing = type == QEvent::Show || (type == QEvent::Move && !event->spontaneous());
        if (!placing || placing_ || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* window = static_cast<QWidget*>(watched);
        if (!Placed(window) || (type == QEvent::Move && !window->isVisible()))
            return QObject::eventFilter(watched, event);
        placing_ = true;
        const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        if (type == QEvent::Show && !window->testAttribute(Qt::WA_Moved))
            CentreOver(window, owner);
        KeepOnScreen(window);
        placing_ = false;
        return QObject::eventFilter(watched, event);
    }

private:
    static bool Placed(const QWidget* window)
    {
        const Qt::WindowType type = window->windowType();
        return window->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
            && type != Qt::Desktop
            && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    }

    static QMargins FrameMargins(const QWidget* window)
    {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom() };
    }

    // The window with its frame. A window manager tells a window's frame only
    // once it has framed the window, after it shows: until then the main
    // window's frame stands for it.
    QRect Outer(const QWidget* window) const
    {
        QMargins frame = FrameMargins(window);
        if (frame.isNull() && owner_ && owner_ != window && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
            frame = FrameMargins(owner_);
        return window->geometry().marginsAdded(frame);
    }

    // Moves the window's frame to `at`. QWidget::move places the frame the
    // window system knows, none before the window manager has framed it.
    void MoveOuter(QWidget* window, QPoint at) const
    {
        const QRect outer = Outer(window);
        if (at != outer.topLeft())
            window->move(window->frameGeometry().topLeft() + (at - outer.topLeft()));
    }

    void CentreOver(QWidget* window, const QWidget* owner) const
    {
        const QScreen* screen = ScreenOf(window);
        if (!screen)
            return;
        const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : screen->availableGeometry();
        const QSize size = Outer(window).size();
        MoveOuter(window, over.center() - QPoint(size.width() / 2, size.height() / 2));
    }

    // Inside the available area of the screen that holds the window's centre.
    void KeepOnScreen(QWidget* window) const
    {
        const QRect outer = Outer(window);
        const QScreen* screen = QGuiApplication::screenAt(outer.center());
        if (!screen)
            screen = ScreenOf(window);
        if (screen)
            MoveOuter(window, KeptInside(outer, screen->availableGeometry()));
    }

    QPointer<QWidget> owner_;
    bool placing_ = false;
};

}  // namespace

void PlaceStationWindows(QWidget* owner)
{
    if (!owner || !qApp)
        return;
    qApp->installEventFilter(new StationWindowPlacement(owner));
}

namespace {

class LeftClickFilter : public QObject
{
public:
    LeftClickFilter(std::function<void()> action, QObject* parent)
        : QObject(parent)
        , action_(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            action_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

}  // namespace

void OnLeftClick(QWidget* widget, std::function<void()> action)
{
    if (widget != nullptr && action)
        widget->installEventFilter(new LeftClickFilter(std::move(action), widget));
}

}  // namespace granary
