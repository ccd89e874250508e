// The demonstration's main window left alone: the mimic is painted for what
// a tick of the main cycle changed, never again and again in between (the
// frame inputs over the mimic follow each paint, and must not cause the next).
#include "support/demo_main_window.h"

#include "support/event_wait.h"
#include "ui/main/mimic_canvas.h"

#include <QElapsedTimer>
#include <QTest>

namespace granary::test {
namespace {

using MimicIdle = DemoMainWindowTest;

TEST_F(MimicIdle, AnIdleWindowPaintsTheMimicAtMostOncePerTick)
{
    OpenDemoMainWindow();
    ASSERT_FALSE(HasFatalFailure());
    const int tickMs = station->runtime.engine.Timer1Interval();
    ASSERT_GT(tickMs, 0);
    // The first tick gives the regulator's spinner its value: a frame input
    // written after each paint would from then on repaint the mimic forever.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !station->runtime.cycle.FirstCycle; }, EventWaitMs));
    const MimicCanvas* canvas = window->Canvas();
    const int before = canvas->PaintCount();
    QElapsedTimer elapsed;
    elapsed.start();
    // A fixed time, as what is shown is an absence: no paint beyond one per
    // tick of the main cycle within it.
    QTest::qWait(2000);
    const qint64 ticks = elapsed.elapsed() / tickMs + 1;
    EXPECT_LE(canvas->PaintCount() - before, ticks);
}

}  // namespace
}  // namespace granary::test
