#pragma once
// The device exchange host's load at start-up and its unload at exit: the
// settings file of the process devices is read, then the host is loaded with
// the services of the layers above it (logs, the log database).
namespace granary {

class Station;

// Reads <ProjectBase>_Devices.ini (missing keys are written back).
void LoadDeviceSettings(Station& station);
// Loads the host when the plan holds devices or the command port is on.
void LoadDeviceHost(Station& station);
// Unloads the host and releases the devices.
void UnloadDeviceHost(Station& station);

}  // namespace granary
