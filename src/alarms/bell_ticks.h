#pragma once
// The steps of the two alarm bells, run by the bell timer of the main cycle
// (every 500 ms): bell 1 first, then bell 2. An alarm blinks the indicator
// and the switched outputs once a second and replays the sound every 3 s; a
// warning counts down its length.
namespace granary {

struct PlantContext;

inline constexpr int BellTickMs = 500;

void BellTimerTick(PlantContext& plant, int intervalMs = BellTickMs);
void Bell2TimerTick(PlantContext& plant, int intervalMs = BellTickMs);

}  // namespace granary
