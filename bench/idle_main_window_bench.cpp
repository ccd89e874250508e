// The demonstration station with its main window on the offscreen platform,
// started as the program starts it and left alone for 10 s: the share of a
// core the process takes (its CPU time over the wall time, cpu_pct) and the
// mimic's paints per tick of the main cycle (paints_per_tick). Idle, the
// station should cost next to nothing and the mimic should not be painted
// at all. Beside it the same window with one change of the mimic per tick
// (the selection frame stepping between two elements): one paint per change.
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "plant/plant_context.h"
#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "startup/station.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_canvas.h"
#include "util/clock.h"
#include "util/dialog_service.h"
#include "util/program_end.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>

namespace granary {
namespace {

constexpr int IdleMs = 10000;

QApplication* App()
{
    static int argc = 1;
    static char name[] = "idle_main_window_bench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return &app;
}

// The demonstration starts without a message; any message is answered with
// its default button and spoils nothing here.
class QuietDialogs : public DialogService
{
public:
    DialogResult MsgBox(const QString&, DialogButtons buttons, DialogIcon, const QString&) override
    {
        return DefaultAnswer(buttons);
    }
    void Notify(const QString&, DialogIcon, const QString&) override { }
};

class StayingEnd : public ProgramEnd
{
public:
    void End(int) override { ended = true; }
    bool Ended() const override { return ended; }
    bool ended = false;
};

double ProcessCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The demonstration station written to a temporary folder, logged in and its
// main window shown, as the program does it.
struct DemoStation
{
    bool Open(QString* error)
    {
        App();
        QFile file(QStringLiteral(GRANARY_DEMO_DESCRIPTION));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("no demo/elevator.txt");
            return false;
        }
        StationProject project;
        if (!ReadProjectDescription(QString::fromUtf8(file.readAll()), project, error)
            || !WriteStationFolder(dir.path(), project, error))
            return false;
        station = std::make_unique<Station>(dir.path(), dialogs, clock, end);
        StartupWindows windows = MainWindowSteps(*station, end, window);
        frmInputPassw login(*station, std::move(windows));
        if (!login.Form_Load() || !window || end.ended) {
            *error = QStringLiteral("the demonstration did not start");
            return false;
        }
        return true;
    }

    QTemporaryDir dir;
    QuietDialogs dialogs;
    SystemClock clock;
    StayingEnd end;
    std::unique_ptr<Station> station;
    std::unique_ptr<frmGeneral1> window;
};

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the window for IdleMs, `each tick` called once per tick of the main
// cycle when given, and reports the counters.
void RunWindow(benchmark::State& state, const std::function<void(DemoStation&)>& eachTick)
{
    DemoStation demo;
    QString error;
    if (!demo.Open(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const int tickMs = demo.station->runtime.engine.Timer1Interval();
    if (tickMs <= 0) {
        state.SkipWithError("the main cycle does not run");
        return;
    }
    // The first showing and the start-up's first ticks settle.
    Wait(2000);
    QTimer changes;
    changes.setInterval(tickMs);
    if (eachTick)
        QObject::connect(&changes, &QTimer::timeout, [&demo, &eachTick] { eachTick(demo); });
    MimicCanvas* canvas = demo.window->Canvas();
    for (auto _ : state) {
        const int paints = canvas->PaintCount();
        const double cpu = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        changes.start();
        Wait(IdleMs);
        changes.stop();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double ticks = seconds * 1000.0 / tickMs;
        state.counters["cpu_pct"] = (ProcessCpuSeconds() - cpu) / seconds * 100.0;
        state.counters["paints"] = canvas->PaintCount() - paints;
        state.counters["paints_per_tick"] = (canvas->PaintCount() - paints) / ticks;
    }
}

void BM_IdleDemoMainWindow(benchmark::State& state)
{
    RunWindow(state, {});
}
BENCHMARK(BM_IdleDemoMainWindow)->Iterations(1)->Unit(benchmark::kSecond);

void BM_DemoMainWindowOneChangePerTick(benchmark::State& state)
{
    // The selection frame around the first element, then the second, and so
    // on: each step changes two small areas of the mimic.
    int step = 0;
    RunWindow(state, [&step](DemoStation& demo) {
        MimicDisplay& display = demo.station->runtime.mimic;
        const MimicElementRecord* e = demo.station->runtime.elements.Element(1 + step++ % 2);
        if (!e)
            return;
        display.Marks.Selection = { true, e->Twips };
        display.MarkLinesChanged();
    });
}
BENCHMARK(BM_DemoMainWindowOneChangePerTick)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace granary
