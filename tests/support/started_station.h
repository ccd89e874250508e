#pragma once
// A station folder written by StationBuilder ("elev") with its services, and
// after Start() the station as the start-up window's load leaves it.
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/station_builder.h"
#include "support/temp_station.h"

#include <memory>

namespace granary::test {

struct StartedStation
{
    StartedStation();

    // Writes the folder and runs the start-up; false when it ended the program.
    bool Start();

    TempStation dir;
    StationBuilder builder { QStringLiteral("elev") };
    ScriptedDialogService dialogs;
    SettableClock clock;
    RecordingProgramEnd end;
    std::unique_ptr<Station> station;
};

}  // namespace granary::test
