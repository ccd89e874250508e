// Start-up of a station with a full plan of 1023 slots (every element family,
// mimic lines between neighbours) up to and including the first tick of the
// main timer after it was switched on: the station folder read from disk, the
// plant model and mimic built, the controller list, the archive entry, and
// the first scan of every slot.
#include "startup/proc_polling.h"
#include "startup/project_writer.h"
#include "startup/station.h"
#include "util/clock.h"
#include "util/dialog_service.h"
#include "util/program_end.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace granary {
namespace {

constexpr int Slots = 1023;

// A station that starts cleanly shows no message; any message spoils the figure.
class CountingDialogs : public DialogService
{
public:
    DialogResult MsgBox(const QString& text, DialogButtons buttons, DialogIcon, const QString&) override
    {
        last = text;
        ++count;
        return DefaultAnswer(buttons);
    }
    void Notify(const QString& text, DialogIcon, const QString&) override
    {
        last = text;
        ++count;
    }
    int count = 0;
    QString last;
};

class StayingEnd : public ProgramEnd
{
public:
    void End(int) override { ended = true; }
    bool Ended() const override { return ended; }
    bool ended = false;
};

QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "startup_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

void BM_StartupToFirstTick1023Slots(benchmark::State& state)
{
    App();
    QTemporaryDir dir;
    StationProject project = MinimalStationProject(QStringLiteral("bench"));
    AddGeneratedPlant(project, Slots);
    QString error;
    if (!dir.isValid() || !WriteStationFolder(dir.path(), project, &error)) {
        state.SkipWithError(qPrintable(QStringLiteral("station folder: ") + error));
        return;
    }
    SystemClock clock;
    for (auto _ : state) {
        CountingDialogs dialogs;
        StayingEnd end;
        Station station(dir.path(), dialogs, clock, end);
        frmProcPolling polling(station);
        const bool started = polling.Form_Load();
        station.runtime.engine.Timer1_Timer();
        if (!started || end.ended || dialogs.count > 0 || station.runtime.cycle.FirstCycle) {
            state.SkipWithError(qPrintable(QStringLiteral("start-up did not reach the first scan: ") + dialogs.last));
            return;
        }
        benchmark::DoNotOptimize(station.tables.EquipState.data());
    }
    state.SetItemsProcessed(state.iterations() * Slots);
}
BENCHMARK(BM_StartupToFirstTick1023Slots)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace granary
