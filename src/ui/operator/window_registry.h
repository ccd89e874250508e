#pragma once
// The one place that knows which window a menu request opens. The element
// menus, the device menus and the keys all ask it; the windows' owners (the
// viewers, the operator dialogs, the main window) register each window once,
// so a window registered here opens from every place that asks for it.
#include "commands/menu_windows.h"

#include <QSet>
#include <QString>
#include <functional>
#include <map>

namespace granary {

class WindowRegistry
{
public:
    // Shows the request's window; false when this request has none (the
    // window is known but not for this element).
    using Opener = std::function<bool(const MenuRequest& request)>;

    // A later registration of the same window replaces the earlier one.
    void Register(MenuWindow window, Opener open);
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

}  // namespace granary
