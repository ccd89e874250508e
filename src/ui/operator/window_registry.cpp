#include "ui/operator/window_registry.h"

#include <QLoggingCategory>

namespace granary {

namespace {
Q_LOGGING_CATEGORY(lcWindows, "granary.menus")
}

void WindowRegistry::Register(MenuWindow window, Opener open)
{
    openers_[window] = std::move(open);
}

bool WindowRegistry::Has(MenuWindow window) const
{
    return openers_.count(window) != 0;
}

bool WindowRegistry::Show(const MenuRequest& request)
{
    if (request.Window == MenuWindow::None)
        return true;
    const auto it = openers_.find(request.Window);
    if (it != openers_.end() && it->second && it->second(request))
        return true;
    const QString name = MenuWindowName(request.Window);
    if (!unshown_.contains(name)) {
        unshown_.insert(name);
        qCInfo(lcWindows).noquote() << QStringLiteral("%1: no window to show it yet").arg(name);
    }
    return false;
}

}  // namespace granary
