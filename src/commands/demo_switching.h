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
void WriteEquipCommand(PlantContext& plant, int index, quint8 on, qint32 timeoutMs);

// Start (open) and stop (close) of a two-channel item: channel 2 the closed,
// channel 3 the open position, or the command outputs for items positioned
// from the output states (Flags bit 3).
void StartEquipOutputs(PlantContext& plant, int index);
void StopEquipOutputs(PlantContext& plant, int index);
// Gate failure: both end positions at once.
void SetBothOutputsOn(PlantContext& plant, int index);
// Starter failure: the starter feedback (channel 1) drops.
void ResetStarterOutput(PlantContext& plant, int index);
// Tap (valve): channels 0 and 1 open feedback, channel 2 closed feedback.
void SetTapOutputs(PlantContext& plant, int index, int open);
// One switch operation of a flap (kind 21) or gate (kind 22) in its run-hours
// counters; other kinds are not counted here.
void CountSwitching(PlantContext& plant, int index);

}  // namespace granary
