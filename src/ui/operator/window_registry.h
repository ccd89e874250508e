#pragma once
// The one place that knows which window a menu request opens. The element
// menus, the device menus and the keys all ask it; the windows' owners (the
// viewers, the operator dialogs, the main window) register each window once,
// so a window registered here opens from every place that asks for it.
#include "commands/menu_windows.h"

#include <QSet>
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

namespace granary {

struct Tables;

class WindowRegistry
{
public:
    // Shows the request's window; false when this request has none (the
    // window is known but not for this element).
    using Opener = std::function<bool(const MenuRequest& request)>;

    // A later registration of the same window replaces the earlier one.
    void Register(MenuWindow window, Opener open);
    // One opener for several windows: an owner's Show(request) that switches
    // on request.Window.
    void Register(std::initializer_list<MenuWindow> windows, const Opener& open);
    bool Has(MenuWindow window) const;

    // Opens `request.Window` for `request.Element`. A request without a window
    // (none registered, or its opener declines) is logged once per window name
    // ("<name>: no window to show it yet") and answers false. MenuWindow::None
    // asks for nothing and answers true.
    bool Show(const MenuRequest& request);

private:
    std::map<MenuWindow, Opener> openers_;
    QSet<QString> unshown_;
};

// The windows of an owner that each show one equipment item, by name. A new
// owner keeps one as a member, fills it in its constructor with the opening
// of each window (mostly ReloadWindow or ShowServing of
// controls/window_helpers.h) and registers it; the owner's Show(request), if
// it has one, answers with the table's.
class ItemWindows
{
public:
    using Open = std::function<void(int index)>;
    ItemWindows(const Tables& tables, std::initializer_list<std::pair<const MenuWindow, Open>> windows);

    // False for a window not in the table; true for one in it, shown only
    // when the element is an item of the equipment table.
    bool Show(const MenuRequest& request) const;
    // Every window of the table, opened through Show while the table lives.
    void Register(WindowRegistry& windows) const;

private:
    const Tables& tables_;
    std::map<MenuWindow, Open> open_;
};

}  // namespace granary
