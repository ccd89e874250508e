// Starting outside programs without waiting on the station's thread, and the
// work-time log line.
#include "util/process_start.h"

#include "support/event_wait.h"
#include "support/test_app.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(RunAndWait, AProgramEndingWithThreeReportsThreeWhileTheEventLoopRuns)
{
    // The program's end is reported through the event loop, which needs an application object.
    test::TestApp();
    QObject owner;
    // Neither the 3 expected nor the -1 of a crash, so a callback that never ran can't pass for
    // either.
    int exitCode = -100;
    bool finished = false;
    ASSERT_TRUE(RunAndWait(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3") },
        [&](qint16 code) {
            exitCode = code;
            finished = true;
        },
        &owner));
    // The call came back at once; timers keep firing while the program runs.
    EXPECT_FALSE(finished);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    // Runs the event loop while it waits, which lets both the timer and the callback fire.
    QTRY_VERIFY_WITH_TIMEOUT(finished, test::EventWaitMs);
    EXPECT_EQ(exitCode, 3);
    // 0.3 s at 20 ms gives about 15 ticks; asking for more than 3 leaves room for a busy machine.
    EXPECT_GT(ticks, 3);
}

TEST(RunAndWait, AMissingProgramFailsAtOnceAndACrashReportsMinusOne)
{
    test::TestApp();
    bool called = false;
    // A failed start is told by the return value alone, so the caller has to act on false.
    EXPECT_FALSE(RunAndWait(QStringLiteral("/nonexistent/viewer"), {}, [&](qint16) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(ReportedExitCode(true, 0), -1);
    // 40000 is above the 32767 a qint16 holds: it becomes -1 rather than wrapping to -25536.
    EXPECT_EQ(ReportedExitCode(false, 40000), -1);
    EXPECT_EQ(ReportedExitCode(false, -32768), -32768);
    EXPECT_EQ(ReportedExitCode(false, 255), 255);
}

TEST(LogWorkTime, PreparesTheLineAndCreatesAnEmptyLogOnly)
{
    QTemporaryDir dir;
    const QString line
        = LogWorkTime(dir.path(), QStringLiteral("  Нория 1  "), QStringLiteral("Off"), QStringLiteral("01.02.2026 10:00:00"));
    // The name is trimmed, the time goes before the state, and the line ends in a backslash and an
    // n, not a line break.
    EXPECT_EQ(line, QStringLiteral("Нория 1;01.02.2026 10:00:00;Off;\\n"));
    QFile log(dir.path() + QStringLiteral("/TimeWork.txt"));
    ASSERT_TRUE(log.exists());
    // The line is only returned to the caller; the log gets none of it.
    EXPECT_EQ(log.size(), 0);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("kept");
    log.close();
    LogWorkTime(dir.path(), QStringLiteral("x"), QStringLiteral("Off"), QString());
    // The 4 bytes of "kept" remain: an existing log is neither emptied nor added to.
    EXPECT_EQ(log.size(), 4);
}

}  // namespace
}  // namespace granary
