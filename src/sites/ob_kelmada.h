#pragma once
// Project "Кельмаданка": a protective stop of two machine groups when a
// watched machine stops, and the head of route index 1 stopped with its
// failure. Project "vezazaravar": gate 67 opened when a machine stops under
// route index 1. None of the state is saved.
#include <QtGlobal>

namespace granary {

struct PlantContext;

class KelmadaSite
{
public:
    // "vezazaravar", every scan, first of the site hooks.
    void RunGateInterlock(PlantContext& plant);
    // "Кельмаданка", every scan, third of the site hooks.
    void RunSiteInterlocks(PlantContext& plant);
    // "Кельмаданка": a failure in route index 1 also switches off the run
    // sensors and the auxiliary motors among the first five items of its list.
    void StopRouteAuxMotors(PlantContext& plant, int route);

    // State of route `route`'s start/stop sequence (0 idle, 1 starting, 2
    // stopping, ...). The route sequencing sits above the hooks: the station
    // installs it; without it no sequence is ever busy.
    qint16 (*sequenceState)(PlantContext& plant, int route) = nullptr;

    bool SequenceHold() const { return sequenceHold_; }
    qint32 SettleCountdown() const { return settleCountdown_; }
    qint32 FaultCountdown() const { return faultCountdown_; }

private:
    void ProtectiveStop(PlantContext& plant);

    bool sequenceHold_ = false;  // the watch pauses while sequence 4 is busy and after it
    qint32 settleCountdown_ = 0;  // ms: 3000 while a group faults, 5000 to release the hold
    qint32 faultCountdown_ = 0;  // ms to the protective stop
};

}  // namespace granary
