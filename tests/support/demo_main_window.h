#pragma once
// The demonstration station (demo/elevator.txt, or a description the test
// gives) written to a temporary folder and started as the program starts it:
// the login loads the main window, the start-up runs, the window shows.
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/main/general_window.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace granary::test {

class DemoMainWindowTest : public ::testing::Test
{
protected:
    // Writes the station of `description` (the demonstration project when
    // empty), logs in and waits until the main window is shown. Fails the
    // test when the description does not load or the window does not show.
    void OpenDemoMainWindow(const QString& description = {});

    TempStation folder;
    ScriptedDialogService dialogs;
    SettableClock clock;
    RecordingProgramEnd programEnd;
    std::unique_ptr<Station> station;
    std::unique_ptr<frmGeneral1> window;
};

}  // namespace granary::test
