#include "util/program_end.h"

#include "support/recording_program_end.h"
#include "support/test_app.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(ProgramEnd, ProcessEndQuitsARunningLoopAfterTheClosers)
{
    QApplication* app = test::TestApp();
    ProcessProgramEnd end;
    int closed = 0;
    end.AddCloser([&] { ++closed; });
    end.AddCloser([&] { closed += 10; });
    bool returned = false;
    QTimer::singleShot(0, [&] {
        end.End(3);
        returned = true;  // End() comes back; the loop ends afterwards
        end.End(4);  // a second call does nothing
    });
    EXPECT_EQ(app->exec(), 3);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(end.Ended());
    EXPECT_EQ(closed, 11);
}

TEST(ProgramEnd, ProcessEndWithoutALoopExitsTheProcess)
{
    // Re-run the test in a fresh process: the application object of other tests may hold threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ProcessProgramEnd end;
            end.AddCloser([] { std::fputs("closed\n", stderr); });
            end.End(7);
        },
        testing::ExitedWithCode(7), "closed");
}

TEST(ProgramEnd, RecordingEndRunsClosersOnce)
{
    test::RecordingProgramEnd end;
    int closed = 0;
    end.AddCloser([&] { ++closed; });
    EXPECT_FALSE(end.Ended());
    EXPECT_EQ(end.ExitCode(), std::nullopt);
    end.End(2);
    end.End(5);
    EXPECT_TRUE(end.Ended());
    EXPECT_EQ(end.Calls(), 2);
    EXPECT_EQ(end.ExitCode(), std::optional<int>(2));
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace granary
