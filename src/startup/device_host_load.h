#pragma once
// The device exchange host's load at start-up and its unload at exit: the
// settings file of the process devices is read, then the host is loaded with
// the services of the layers above it (logs, the log database).
#include <QtGlobal>

namespace granary {

class Station;

// Reads <ProjectBase>_Devices.ini (missing keys are written back); the plan
// load runs it before the device objects are made, which read it.
void LoadDeviceSettings(Station& station);
// Makes the device object of a process-device item of the plan.
void CreateStationDevice(Station& station, int kind, int index, qint32 left, qint32 top);
// Loads the host when the plan holds devices or the command port is on.
void LoadDeviceHost(Station& station);
// Unloads the host and releases the devices.
void UnloadDeviceHost(Station& station);

}  // namespace granary
