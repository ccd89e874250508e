#pragma once
// Demonstration start and stop of one item: the inputs a machine, gate, tap
// or valve would report after the command, and the run-state bookkeeping the
// scan expects after it. The callers test the mode and use these instead of
// the real commands in demonstration.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Switches a machine or process device on (on non-zero) or off; `timeoutMs`
// is the time its feedback may take. The item's fault mode (its CmdState,
// 0..6, set from the equipment menu) shapes the feedback it gets.
void WriteEquipCommand(PlantContext& form, int index, quint8 on, qint32 timeoutMs);

// Start (open) and stop (close) of a two-channel item: channel 2 the closed,
// channel 3 the open position, or the command outputs for items positioned
// from the output states (Flags bit 3).
void StartEquipOutputs(PlantContext& form, int index);
void StopEquipOutputs(PlantContext& form, int index);
// Gate failure: both end positions at once.
void SetBothOutputsOn(PlantContext& form, int index);
// Starter failure: the starter feedback (channel 1) drops.
void ResetStarterOutput(PlantContext& form, int index);
// Tap (valve): channels 0 and 1 open feedback, channel 2 closed feedback.
void SetTapOutputs(PlantContext& form, int index, int open);
// One switch operation of a flap (kind 21) or gate (kind 22) in its run-hours
// counters; other kinds are not counted here.
void CountSwitching(PlantContext& form, int index);

}  // namespace granary
