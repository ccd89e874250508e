#pragma once
// The start-up object of the station. With no operator password list it goes
// straight on: it loads the main window, runs the start-up sequence and shows
// the main window. Passwords are not asked yet.
#include "startup/proc_polling.h"

#include <functional>

namespace granary {

class Station;

struct StartupWindows
{
    std::function<void()> loadMainWindow;  // created hidden
    std::function<void()> showMainWindow;
    SplashHooks splash;
};

class frmInputPassw
{
public:
    frmInputPassw(Station& station, StartupWindows windows);

    // False when the start-up ended the program; the caller returns at once.
    bool Form_Load();

private:
    Station& station_;
    StartupWindows windows_;
};

}  // namespace granary
