/*
 * Routes menu requests to the code that opens each window. Owners fill the registry's map,
 * directly or through an ItemWindows table, whose openers lead back to its own Show and the
 * element check there.
 */
#include "ui/operator/window_registry.h"

#include "model/equip_index.h"

#include <QLoggingCategory>

namespace granary {

namespace {
Q_LOGGING_CATEGORY(lcWindows, "granary.menus")
}

void WindowRegistry::Register(MenuWindow window, Opener open)
{
    openers_[window] = std::move(open);
}

void WindowRegistry::Register(std::initializer_list<MenuWindow> windows, const Opener& open)
{
    for (MenuWindow window : windows)
        openers_[window] = open;
}

bool WindowRegistry::Has(MenuWindow window) const
{
    // Counts an empty opener too, though Show declines it.
    return openers_.count(window) != 0;
}

bool WindowRegistry::Show(const MenuRequest& request)
{
    if (request.Window == MenuWindow::None)
        return true;
    const auto it = openers_.find(request.Window);
    // Calling an empty std::function throws, so it is tested first.
    if (it != openers_.end() && it->second && it->second(request))
        return true;
    const QString name = MenuWindowName(request.Window);
    if (!unshown_.contains(name)) {
        unshown_.insert(name);
        qCInfo(lcWindows).noquote() << QStringLiteral("%1: no window to show it yet").arg(name);
    }
    return false;
}

ItemWindows::ItemWindows(const Tables& tables, std::initializer_list<std::pair<const MenuWindow, Open>> windows)
    : tables_(tables)
    , open_(windows)
{
}

bool ItemWindows::Show(const MenuRequest& request) const
{
    const auto it = open_.find(request.Window);
    if (it == open_.end())
        return false;
    // A bad index opens nothing yet still answers true, so the registry doesn't log the window as
    // unshown.
    if (IsEquipIndex(tables_, request.Element))
        it->second(request.Element);
    return true;
}

void ItemWindows::Register(WindowRegistry& windows) const
{
    // Captures this object's address: a copied or moved table must be registered anew.
    for (const auto& [window, open] : open_)
        windows.Register(window, [this](const MenuRequest& request) { return Show(request); });
}

}  // namespace granary
