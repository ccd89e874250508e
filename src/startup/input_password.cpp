#include "startup/input_password.h"

#include "startup/station.h"

namespace granary {

frmInputPassw::frmInputPassw(Station& station, StartupWindows windows)
    : station_(station)
    , windows_(std::move(windows))
{
}

bool frmInputPassw::Form_Load()
{
    if (windows_.loadMainWindow)
        windows_.loadMainWindow();
    frmProcPolling polling(station_);
    polling.splash = windows_.splash;
    if (!polling.Form_Load())
        return false;
    if (windows_.showMainWindow)
        windows_.showMainWindow();
    return true;
}

}  // namespace granary
