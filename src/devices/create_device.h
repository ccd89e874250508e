#pragma once
// The device objects of the plan: one per regulator (kind 130) and humidifier
// (kind 131) item, made while the plan is loaded.
#include <QtGlobal>

namespace granary {

class frmStartDevices;
class ProcessDevice;
struct PlantContext;

// Makes the device object of item `index`, keeps it in the collection under
// its index and runs its Create and Load; a humidifier whose item is marked
// for the log database (Flags 0x10) is registered with it. Other kinds make
// nothing.
ProcessDevice* CreateDevice(int kind, frmStartDevices& host, PlantContext& plant, int index, qint32 x, qint32 y);

}  // namespace granary
