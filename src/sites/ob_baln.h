#pragma once
// Project "BALNIROV": item 18 follows item 84 through a timed interlock, and
// with "BALNIROV1" one controller output gives two timed pulses every morning
// and evening. None of the state is saved: it starts at zero with the program.
#include <QtGlobal>

namespace granary {

struct PlantContext;

class BalnSite
{
public:
    // Once per scan: the pulses, then the start rule (84 running) or the stop
    // rule (84 stopped) of item 18.
    void RunSiteInterlocks(PlantContext& plant);

    qint32 InterlockCountdown() const { return interlockCountdown_; }
    int PulseState() const { return pulseState_; }

private:
    void PulseTimedOutput(PlantContext& plant);
    void StartRule(PlantContext& plant);
    void StopRule(PlantContext& plant);

    qint32 interlockCountdown_ = 0;  // ms; re-armed to 180000 at or below 0
    qint16 leadState_ = 0;  // item 84 at the start of the hook
    qint16 followerState_ = 0;  // item 18 at the start of the hook
    int pulseState_ = 0;  // 0..3: the step of the pulse pair the output waits for
};

}  // namespace granary
