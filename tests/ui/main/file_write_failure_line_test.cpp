// The failure line of the demonstration main window when a file cannot be
// written: it names the file while the fault lasts, and no longer once a
// write of that file goes through again. A line naming another file, or
// another failure, stays as it is.
#include "alarms/failure_messages.h"
#include "model/main_window_display.h"
#include "support/demo_main_window.h"
#include "support/file_size_limit.h"
#include "ui/main/status_area.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/file_write_report.h"

#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include <string>

namespace granary::test {
namespace {

class FileWriteFailureLine : public DemoRouteWindowTest
{
protected:
    // What the failure line shows; empty while it is hidden.
    std::string Line() const
    {
        const QLabel* line = window->Status()->labFailureMsg();
        return line->isHidden() ? std::string() : line->text().toStdString();
    }
    // Runs the main cycle and the second timer until the clock has passed
    // the next full minute, when the station rewrites the status history.
    void TickPastTheMinute()
    {
        const QTime now = clock.Now().time();
        const QDateTime next = QDateTime(clock.Now().date(), QTime(now.hour(), now.minute())).addSecs(60);
        while (clock.Now() <= next) {
            Tick();
            station->runtime.engine.Timer2_Timer();
        }
    }
};

TEST_F(FileWriteFailureLine, TheLineNamingAFileGoesOnceTheFileIsWrittenAgain)
{
    InstallStatusArea();
    const QString history
        = FindFileCaseInsensitive(JoinPath(plant->settings.DataPath, QStringLiteral("HistStatus.dt")));
    const QString routeOn = folder.FilePath(QStringLiteral("RouteOn.txt"));
    const QByteArray longer(200, 'x');
    TickPastTheMinute();
    ASSERT_GT(QFileInfo(history).size(), 64);
    ASSERT_EQ(Line(), MainWindowDisplay::FailureLineDesignCaption().toStdString());

    // The disk is full over a minute's turn: the status history is not
    // written, and the line says so.
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.Active());
        TickPastTheMinute();
    }
    EXPECT_EQ(Line(), FileWriteFailedText(history).toStdString());
    EXPECT_TRUE(plant->journal.FailureFlash);
    // Room again: the next minute writes it, and the line no longer says so.
    TickPastTheMinute();
    EXPECT_EQ(Line(), std::string());
    EXPECT_FALSE(plant->journal.FailureFlash);

    // Two files fail, the second last: the first one written again leaves the
    // line naming the second; the second one written again takes it away.
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.Active());
        TickPastTheMinute();
        EXPECT_FALSE(ReplaceFileAtomically(routeOn, longer));
    }
    EXPECT_EQ(Line(), FileWriteFailedText(routeOn).toStdString());
    TickPastTheMinute();
    EXPECT_EQ(Line(), FileWriteFailedText(routeOn).toStdString());
    ASSERT_TRUE(ReplaceFileAtomically(routeOn, longer));
    EXPECT_EQ(Line(), std::string());

    // Another failure after the file's: the file written again leaves it.
    const QString trip = QStringLiteral("Авария АС! Нория 1");
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.Active());
        TickPastTheMinute();
    }
    ASSERT_EQ(Line(), FileWriteFailedText(history).toStdString());
    ShowFailureMsg(*plant, trip);
    TickPastTheMinute();
    EXPECT_EQ(Line(), trip.toStdString());
    EXPECT_TRUE(plant->journal.FailureFlash);
}

}  // namespace
}  // namespace granary::test
