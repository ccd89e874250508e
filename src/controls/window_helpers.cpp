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

// Without a window manager an unplaced window opens in the top left corner
// of the screen, over the main window's toolbars.
class UnplacedWindowCentring : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        if (!window->isWindow() || window->testAttribute(Qt::WA_Moved) || type == Qt::Popup || type == Qt::ToolTip
            || type == Qt::Desktop || window->isMaximized() || window->isMinimized())
            return QObject::eventFilter(watched, event);
        const QScreen* screen = ScreenOf(window);
        if (!screen)
            return QObject::eventFilter(watched, event);
        const QRect area = screen->availableGeometry();
        const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : area;
        const QSize size = window->frameGeometry().size();
        QPoint at = over.center() - QPoint(size.width() / 2, size.height() / 2);
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
        window->move(at);
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void CentreUnplacedWindows(QWidget* owner)
{
    if (!owner || !qApp)
        return;
    qApp->installEventFilter(new UnplacedWindowCentring(owner));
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
