#pragma once
// Window placement and the on-top band for the dialogs, and the self-closing
// pop-up window that the modal guard of util/form_helpers.h protects.
#include "util/form_helpers.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <QWidget>

namespace granary {

// Keeps the setting last given, for the dialogs that switch the band on and
// off and ask later which it is in.
class COnTop
{
public:
    // Into (true) or out of (false) the always-on-top band; the window is
    // neither moved nor resized nor hidden on the way.
    void SetOnTop(QWidget* window, bool setting);
    bool OnTop() const { return onTop_; }

private:
    bool onTop_ = false;
};

// Closes `window` as soon as it stops being the active window, once it has
// been active: the pop-ups that live only while the operator works in them.
void CloseWhenDeactivated(QWidget* window);
// The same, only while the window is shown.
void CloseWhenDeactivatedWhileShown(QWidget* window);
// The same for a shown window, only when another window of the station takes
// over: another program, or a message box over it, leaves it open.
void CloseWhenStationWindowActivates(QWidget* window);

void SetFormTopmost(QWidget* window);
void ClearFormTopmost(QWidget* window);

// Puts the window's centre at the fractions x and y of its screen; a
// maximised or minimised window stays where it is.
void CenterForm(QWidget* window, float x, float y);
// Moves the window (size kept) and raises it.
void MoveWindowTo(QWidget* window, QPoint point);
// Opens the window at the mouse cursor, kept on the cursor's screen
// (ClampPopupPosition); without a screen nothing happens.
void PlaceFormAtCursor(QWidget* window);
// Activates the window once the events already queued have run.
void PostActivate(QWidget* window);
// From now on, while `owner` lives, every window that opens without a place
// of its own opens centred over the window it belongs to (over the screen
// when it belongs to none); one placed by its own code, or moved by the
// operator, opens where it was. Either way a window that opens, or that the
// station moves while it is shown, lies whole inside the available area of
// its screen, frame included (maximised, minimised and full-screen windows,
// pop-ups and the splash screen excepted).
void PlaceStationWindows(QWidget* owner);
// Runs `action` on every left-button release over `widget` (labels and
// shapes that have no click signal of their own), while the widget lives.
void OnLeftClick(QWidget* widget, std::function<void()> action);

// A pop-up window that closes itself when it loses activation, unless a
// modal guard (or its owner) set isNotAllowUnload.
class GuardedPopup : public QWidget, public GuardedWindow
{
public:
    explicit GuardedPopup(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);

    void SetTopmost(bool on) override;
    void PostActivate() override;

protected:
    bool event(QEvent* event) override;
};

// The windows of which an owner keeps one of a kind, each in a QPointer
// slot. An owner registers its windows with the WindowRegistry
// (ui/operator/window_registry.h, ItemWindows for the windows of one
// equipment item) and opens each through one of these, so every kind of
// window is replaced and placed the same way:
//   ShowWindow(window)              shown, raised and made active
//   ShowSingle(slot, make)          the open window, else a new one
//   ReloadWindow(slot, make)        every opening loads the window anew
//   ReplaceWindow(slot, make)       the same, the open one closed (unloaded)
//   ShowServing(slot, serves, make) the open window stays while it serves
//                                   the request (shows the element asked)
template <typename Window> Window* ShowWindow(Window* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

template <typename Window, typename Make> Window* ShowSingle(QPointer<Window>& slot, Make make)
{
    if (!slot)
        slot = make();
    return ShowWindow(slot.data());
}

// The open window goes before `make` builds the new one, so its unload never
// follows the new window's load. `make` may answer nullptr: nothing to show.
template <typename Window, typename Make> Window* ReloadWindow(QPointer<Window>& slot, Make make)
{
    delete slot.data();
    slot = make();
    return slot ? ShowWindow(slot.data()) : nullptr;
}

// The open window is closed, so its unload runs, before `make` builds the
// one that takes its place; `make` may answer nullptr: nothing to show.
template <typename Window, typename Make> Window* ReplaceWindow(QPointer<Window>& slot, Make make)
{
    if (slot)
        slot->close();
    slot = make();
    return slot ? ShowWindow(slot.data()) : nullptr;
}

// A window that `serves` no more is closed (its unload runs; one that deletes
// itself on close goes then) and `make` builds its successor.
template <typename Window, typename Serves, typename Make>
Window* ShowServing(QPointer<Window>& slot, Serves serves, Make make)
{
    if (slot && !serves(*slot)) {
        slot->close();
        slot = nullptr;
    }
    return ShowSingle(slot, make);
}

}  // namespace granary
