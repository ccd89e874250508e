#pragma once
// The 500 ms steps of the two alarm bells, run by the bell timer of the main
// cycle: bell 1 first, then bell 2.
namespace granary {

struct PlantContext;

// Advance the phases of bell 1 and bell 2 by one 500 ms tick.
void BellTimerTick(PlantContext& plant);
void Bell2TimerTick(PlantContext& plant);

}  // namespace granary
