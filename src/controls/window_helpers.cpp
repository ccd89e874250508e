#include "controls/window_helpers.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWindow>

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
    explicit DeactivationCloser(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::ActivationChange) {
            if (window_->isActiveWindow())
                wasActive_ = true;
            else if (wasActive_)
                window_->close();
        }
        return false;
    }

private:
    QWidget* window_;
    bool wasActive_ = false;
};

}  // namespace

void CloseWhenDeactivated(QWidget* window)
{
    new DeactivationCloser(window);
}

}  // namespace granary
