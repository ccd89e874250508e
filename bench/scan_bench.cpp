// One full scan of a generated plant of 1023 slots with every element mode and
// every equipment kind present, in demonstration mode. The scan runs inside a
// main tick of 100 ms; it has to stay far below 1 ms. Every machine carries
// one switch-off and one switch-on rule; the run without rules shows their cost.
#include "engine/dispatch.h"
#include "engine/scan_cycle.h"
#include "generated_plant.h"

#include <benchmark/benchmark.h>

namespace granary {
namespace {

using bench::GeneratedPlant;
using bench::Slots;

void BM_FullScan1023Slots(benchmark::State& state)
{
    GeneratedPlant plant;
    PlantContext ctx = plant.Context();
    ElementProcessors processors;
    for (auto _ : state) {
        RunScanCycle(ctx, processors);
        benchmark::DoNotOptimize(plant.tables.EquipState.data());
    }
    state.SetItemsProcessed(state.iterations() * Slots);
}
BENCHMARK(BM_FullScan1023Slots)->Unit(benchmark::kMicrosecond);

void BM_FullScan1023SlotsNoRules(benchmark::State& state)
{
    GeneratedPlant plant(false);
    PlantContext ctx = plant.Context();
    ElementProcessors processors;
    for (auto _ : state) {
        RunScanCycle(ctx, processors);
        benchmark::DoNotOptimize(plant.tables.EquipState.data());
    }
    state.SetItemsProcessed(state.iterations() * Slots);
}
BENCHMARK(BM_FullScan1023SlotsNoRules)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace granary
