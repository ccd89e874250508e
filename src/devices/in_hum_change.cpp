/*
 * Copies the humidity watch's limit and flag into a view, and writes the operator's choice back to
 * the device. Apply parses the limit only when the watch is switched on, and a refused text
 * returns before the device is changed.
 */
#include "devices/in_hum_change.h"

#include "devices/device_menu_services.h"
#include "util/form_helpers.h"
#include "util/input_parsers.h"
#include "util/vb.h"

namespace granary {

InHumChangeLogic::InHumChangeLogic(HumidityWatch& device)
    : device_(device)
{
}

InHumChangeView InHumChangeLogic::Load() const
{
    InHumChangeView view;
    view.txtChangeLimit = NormalizeDecimalSeparator(FormatNumber(device_.InformAboutHumidityInstabilityChangeLimit()).trimmed());
    view.optOn = device_.InformAboutHumidityInstabilityFlag();
    return view;
}

bool InHumChangeLogic::Apply(DialogService& dialogs, GuardedWindow& window, bool optOn, QString& limitText, bool write)
{
    if (optOn) {
        // The check's message must not close the window by taking its focus.
        BeginModalGuard(window);
        float limit = 0;
        const bool accepted = ParsePositiveSingle(dialogs, limitText, limit);
        // Ended before the result is looked at, so the early return below also leaves the guard
        // closed.
        EndModalGuard(window);
        if (!accepted)
            return false;
        device_.SetInformAboutHumidityInstabilityChangeLimit(limit);
    } else {
        device_.ClearAvrgInHumidity();
    }
    // Set after the limit, so the flag goes on only with an accepted number.
    device_.SetInformAboutHumidityInstabilityFlag(optOn);
    if (write)
        device_.Write2INI();
    return true;
}

}  // namespace granary
