// One main tick of the station, as the main timer runs it every 100 ms: the
// poll step, the scan of the generated 1023-slot plant, the route supervision
// and the steps of 24 working routes (and the blink phase when it turns).
// Beside it the scan alone on the same plant, so the routes' share shows.
// The counter tick_pct is the mean tick as a share of the 100 ms tick.
#include "commands/demo_switching.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/scan_cycle.h"
#include "generated_plant.h"
#include "routes/sequencing/route_blocking.h"
#include "routes/sequencing/route_step.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>

namespace granary {
namespace {

using bench::GeneratedPlant;
using bench::Slots;

constexpr int TickMs = 100;
constexpr int RunningRoutes = 24;
constexpr int RouteItems = 30;

// Set when a route failed during the main tick benchmark: the program then
// ends with a failure, not only a line in its report.
bool unhealthyRoutes = false;

// The engine starts the slow timer on its first route tick; Qt timers want an
// application object.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "main_tick_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

// 24 conveying routes at work, 30 conveyors each, every one held, marked
// working, feeding the next in flow order and switched on as the route's
// start switches it (in demonstration the command sets the feedback), so that
// the failure watch finds every route healthy.
void AddRunningRoutes(GeneratedPlant& plant)
{
    Tables& t = plant.tables;
    AllocRouteArrays(t, RunningRoutes, plant.settings);
    PlantContext ctx = plant.Context();
    for (int route = 0; route < RunningRoutes; ++route) {
        RouteRecord& r = t.Routes[static_cast<size_t>(route)];
        r.Kind = 0;
        r.Status = 4;
        r.Phase = RoutePhase::Working;
        r.Timer = 0;
        r.Label = QStringLiteral("M%1:РАБОТА/ ").arg(route + 1).leftJustified(32);
        r.Equipment.Count = RouteItems;
        for (int k = 0; k < RouteItems; ++k) {
            const int index = 1 + route * 40 + k;
            r.Equipment.Items[static_cast<size_t>(k)] = static_cast<qint16>(index);
            EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
            eq.Mode = 1;
            eq.PictureType = 15;
            eq.ChanMask = 3;
            // On the controllers' own channels of the first input image.
            eq.DataSource = 0;
            eq.Subnet = 0;
            eq.NextLinks.fill(0);
            if (k + 1 < RouteItems)
                eq.NextLinks[0] = static_cast<qint16>(index + 1);
            EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
            st.RouteMarks[static_cast<size_t>(route)] = static_cast<qint16>(index);
            st.RouteState = 6;
            st.OwnerRoute = static_cast<qint16>(route + 1);
            WriteEquipCommand(ctx, index, 255, 0);
            st.RunState = 3;
        }
        r.SourceSilos.Count = 1;
        r.SourceSilos.Items[0] = r.Equipment.Items[0];
        ReverseRouteList(t, route);
    }
}

int WorkingRoutes(const GeneratedPlant& plant)
{
    int working = 0;
    for (int route = 0; route < RunningRoutes; ++route)
        working += plant.tables.Routes[static_cast<size_t>(route)].Status == 4 ? 1 : 0;
    return working;
}

void BM_MainTick1023Slots24Routes(benchmark::State& state)
{
    EnsureApplication();
    GeneratedPlant plant;
    plant.settings.MainTickMs = TickMs;
    AddRunningRoutes(plant);
    Engine engine(plant.Context());
    engine.SetTimer1Interval(TickMs);
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        engine.Timer1_Timer();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(plant.tables.EquipState.data());
    }
    // Seconds per tick over 0.1 s, in per cent.
    state.counters["tick_pct"] = benchmark::Counter(seconds * 1000.0 / TickMs * 100.0, benchmark::Counter::kAvgIterations);
    // Routes still working at the end: a figure for healthy routes needs 24.
    const int working = WorkingRoutes(plant);
    state.counters["working_routes"] = working;
    state.SetItemsProcessed(state.iterations() * Slots);
    if (working < RunningRoutes) {
        state.SkipWithError("a route failed: the tick measured is not the one of healthy routes");
        unhealthyRoutes = true;
    }
}
BENCHMARK(BM_MainTick1023Slots24Routes)->Unit(benchmark::kMicrosecond);

void BM_ScanAlone1023Slots24Routes(benchmark::State& state)
{
    GeneratedPlant plant;
    AddRunningRoutes(plant);
    PlantContext ctx = plant.Context();
    ElementProcessors processors;
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        RunScanCycle(ctx, processors);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(plant.tables.EquipState.data());
    }
    state.counters["tick_pct"] = benchmark::Counter(seconds * 1000.0 / TickMs * 100.0, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * Slots);
}
BENCHMARK(BM_ScanAlone1023Slots24Routes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace granary

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return granary::unhealthyRoutes ? 1 : 0;
}
