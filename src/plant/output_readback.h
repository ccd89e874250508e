#pragma once
// Small services of the scan: the read-back of output states for elements
// whose position is taken from their own outputs, the digital indicators of
// the hardware mimic panel, and the failure mark of the routes that hold an
// item.
#include <QtGlobal>
#include <array>

namespace granary {

struct PlantContext;

inline constexpr int ReadBackNodes = 32;

// Nodes whose outputs must be read back (entry n - 1 for node n). An entry,
// once set by a gate or pipe position processor, stays set for the run.
struct OutputReadBackState
{
    std::array<bool, ReadBackNodes> Pending {};
    qint16 Cursor = 0;  // next entry to look at, 0..31
    qint32 TimerMs = 0;  // cycle time gathered since the last request
};

// Marks node `node` (1..32) as needing a read-back; other values are ignored.
void RequestOutputReadBack(PlantContext& plant, int node);

// After the equipment loop of every scan: once per 1000 ms of cycle time asks
// the next pending node for its output states.
void PollOutputReadBack(PlantContext& plant);

// Sends `value` to the digital indicator that the lamp map gives item `index`
// (twice, work mode only). An incomplete address sends nothing.
void SendPanelIndicator(PlantContext& plant, int index, qint32 value);

// Sets the failure mark of every route (of the first 24) that holds item `index`.
void MarkRoutesOfEquip(PlantContext& plant, int index);

}  // namespace granary
