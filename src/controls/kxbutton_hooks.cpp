// Hover and activation tracking of the multi-style button: per-window
// message tables that route the hooked Qt events of the button and of its form
// to zSubclass_Proc.
#include "controls/kxbutton.h"

#include <QEvent>
#include <algorithm>

namespace granary {

namespace {

// Window messages of Qt events that have no message of their own.
constexpr int OtherEventBase = 0x8000;

}  // namespace

// Registers the button and its form, then lists the messages wanted from each. StartSubclass must
// come first, because AddSubclassMessage ignores a window without an entry. With no parent window
// both calls for it do nothing.
void kxbutton::SetUpHooks()
{
    // Qt reports every leave of the pointer, so leave tracking is always there.
    hoverTracking_ = true;
    trackingInUser32_ = true;
    StartSubclass(this);
    StartSubclass(parentWindow_);
    AddSubclassMessage(this, WM_MOUSEMOVE, After);
    AddSubclassMessage(this, WM_MOUSELEAVE, After);
    // An MDI child is tracked by a different message than a top-level form. MessageOf makes the
    // same class test, and the two must agree or activation goes unnoticed.
    const bool mdiChild = parentWindow_ && parentWindow_->inherits("QMdiSubWindow");
    AddSubclassMessage(parentWindow_, mdiChild ? WM_NCACTIVATE : WM_ACTIVATE, After);
}

void kxbutton::TrackMouseLeave(QWidget*)
{
    // The leave notification of Qt needs no request; the field only says
    // whether the hooks that would receive it are there.
}

// Searches from the end. With adding set it looks for a free slot, one whose Window is null, and
// disregards the window argument; otherwise it looks for the entry of that window. Returns -1 if
// there is none, also when asked for a null window.
int kxbutton::FindSubclassEntry(QWidget* window, bool adding) const
{
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
        const QWidget* w = entries_[static_cast<size_t>(i)].Window.data();
        if (adding ? w == nullptr : (w != nullptr && w == window))
            return i;
    }
    return -1;
}

// Gives the window an entry, reusing a free slot before growing the list, and returns its index,
// or -1 for a null window.
int kxbutton::StartSubclass(QWidget* window)
{
    if (!window)
        return -1;
    int index = FindSubclassEntry(window, true);
    if (index < 0) {
        entries_.emplace_back();
        index = static_cast<int>(entries_.size()) - 1;
    }
    SubclassEntry& entry = entries_[static_cast<size_t>(index)];
    entry = SubclassEntry {};
    entry.Window = window;
    // No filter on the button itself; eventFilter skips it as well, so its own events are not
    // dispatched from there.
    if (window != this)
        window->installEventFilter(this);
    return index;
}

namespace {

// A message of -1 stands for all messages and is kept as a count of -1. In the list 0 marks a free
// slot, which is filled before the list grows; a message already present is not added twice.
void AddToMessageTable(std::vector<qint32>& list, int& count, qint32 message)
{
    if (message == -1) {
        count = -1;
        return;
    }
    if (std::find(list.begin(), list.end(), message) != list.end())
        return;
    const auto free = std::find(list.begin(), list.end(), 0);
    if (free != list.end())
        *free = message;
    else
        list.push_back(message);
    // The count spans the whole list, free slots included. Once it is -1, adding a single message
    // leaves it so.
    if (count != -1)
        count = static_cast<int>(list.size());
}

void RemoveFromMessageTable(std::vector<qint32>& list, int& count, qint32 message)
{
    if (message == -1) {
        count = 0;
        return;
    }
    // The slot is zeroed, not erased, so the count still fits: removing the first of two messages
    // leaves 0 and the second, with a count of 2.
    for (qint32& m : list)
        if (m == message)
            m = 0;
}

bool Listed(const std::vector<qint32>& list, int count, qint32 message)
{
    // Has to be tested before the clamp below, which would turn -1 into 0 and so into an empty
    // table.
    if (count == -1)
        return true;
    const auto end = list.begin() + std::min<size_t>(static_cast<size_t>(std::max(count, 0)), list.size());
    return std::find(list.begin(), end, message) != end;
}

}  // namespace

// when is a set of flags, so one call can put the message into both tables.
void kxbutton::AddSubclassMessage(QWidget* window, qint32 message, int when)
{
    const int index = FindSubclassEntry(window, false);
    if (index < 0)
        return;
    SubclassEntry& entry = entries_[static_cast<size_t>(index)];
    if (when & Before)
        AddToMessageTable(entry.Before, entry.BeforeCount, message);
    if (when & After)
        AddToMessageTable(entry.After, entry.AfterCount, message);
}

void kxbutton::RemoveSubclassMessage(QWidget* window, qint32 message, int when)
{
    const int index = FindSubclassEntry(window, false);
    if (index < 0)
        return;
    SubclassEntry& entry = entries_[static_cast<size_t>(index)];
    if (when & Before)
        RemoveFromMessageTable(entry.Before, entry.BeforeCount, message);
    if (when & After)
        RemoveFromMessageTable(entry.After, entry.AfterCount, message);
}

// Takes the filter off before the entry is cleared, since clearing drops the pointer to the
// window. The slot stays in the list for StartSubclass to reuse, and the other indices do not
// shift.
void kxbutton::StopSubclass(QWidget* window)
{
    const int index = FindSubclassEntry(window, false);
    if (index < 0)
        return;
    SubclassEntry& entry = entries_[static_cast<size_t>(index)];
    if (entry.Window && entry.Window != this)
        entry.Window->removeEventFilter(this);
    entry = SubclassEntry {};
}

void kxbutton::StopAllSubclasses()
{
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i)
        if (entries_[static_cast<size_t>(i)].Window)
            StopSubclass(entries_[static_cast<size_t>(i)].Window);
}

// Translates a Qt event into the message number used in the tables. Activation and deactivation
// share one message and differ in wParam, 1 or 0. Other events get the base plus their type, so
// type 10 becomes 0x800A.
bool kxbutton::MessageOf(QWidget* window, QEvent* e, int& message, qint32& wParam) const
{
    wParam = 0;
    switch (e->type()) {
    case QEvent::MouseMove: message = WM_MOUSEMOVE; return true;
    case QEvent::Leave: message = WM_MOUSELEAVE; return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        message = window->inherits("QMdiSubWindow") ? WM_NCACTIVATE : WM_ACTIVATE;
        wParam = e->type() == QEvent::WindowActivate ? 1 : 0;
        return true;
    default: message = OtherEventBase + static_cast<int>(e->type()); return true;
    }
}

// Passes an event to zSubclass_Proc if the window has an entry and its before or after table lists
// the message. What the procedure puts into handled and result is not used further.
void kxbutton::Dispatch(QWidget* window, QEvent* e, bool before)
{
    if (entries_.empty())
        return;
    const int index = FindSubclassEntry(window, false);
    if (index < 0)
        return;
    int message = 0;
    qint32 wParam = 0;
    if (!MessageOf(window, e, message, wParam))
        return;
    const SubclassEntry& entry = entries_[static_cast<size_t>(index)];
    const bool listed = before ? Listed(entry.Before, entry.BeforeCount, message)
                               : Listed(entry.After, entry.AfterCount, message);
    if (!listed)
        return;
    bool handled = false;
    qint32 result = 0;
    zSubclass_Proc(before, handled, result, window, message, wParam, 0);
}

bool kxbutton::eventFilter(QObject* watched, QEvent* e)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (window && window != this) {
        // A foreign window's own handling runs after the filter returns; the
        // hooked messages here (activation) do not depend on that order.
        Dispatch(window, e, true);
        Dispatch(window, e, false);
    }
    // The event is only observed; returning false lets the form process it as usual.
    return false;
}

// Turns the hooked messages into button state, repaints, and emits the hover signals. It does not
// look at the before flag, so a message listed in both tables would be handled twice.
void kxbutton::zSubclass_Proc(bool, bool&, qint32&, QWidget* window, int message, qint32 wParam, qint32)
{
    switch (message) {
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        if (wParam != 0) {
            parentActive_ = true;
            // Deactivation cleared hasFocus_, so at this point it is the default mark that can
            // change the look.
            if (showAsDefault_)
                PaintButton();
        } else {
            // Forgets a held mouse button or space bar along with the focus, since the release may
            // go to another window.
            leftButtonDown_ = false;
            spaceDown_ = false;
            hasFocus_ = false;
            parentActive_ = false;
            PaintButton();
        }
        break;
    case WM_MOUSEMOVE:
        // isOver_ makes this run once per visit: later moves are ignored until the leave message
        // clears it.
        if (!isOver_) {
            isOver_ = true;
            TrackMouseLeave(window);
            // While the space bar is held the state is left alone, so the button keeps its pressed
            // look.
            if (!spaceDown_)
                drawState_ = 1;
            PaintButton();
            Q_EMIT MouseEnter();
        }
        break;
    case WM_MOUSELEAVE:
        isOver_ = false;
        // With the space bar held the leave only clears isOver_: no repaint and no MouseLeave
        // signal.
        if (!spaceDown_) {
            if (enabled_)
                drawState_ = 0;
            PaintButton();
            Q_EMIT MouseLeave();
        }
        break;
    default: break;
    }
}

}  // namespace granary
