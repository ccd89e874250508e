// The plain text log of the process devices and the database log.
#include "alarms/log_file.h"
#include "support/settable_clock.h"
#include "util/cp1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// A file that can't be opened reads as "<missing>", so a comparison fails with a visible reason
// and a log never created is not mistaken for an empty one.
QString Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? FromCp1251(file.readAll()) : QStringLiteral("<missing>");
}

TEST(LogFile, BlankSeparatorsNeverDouble)
{
    QTemporaryDir dir;
    SettableClock clock(QDateTime(QDate(2026, 12, 9), QTime(8, 1, 2)));
    CLogFile log(clock);
    log.WriteLn(QStringLiteral("раньше"));  // before Init: nothing, no file
    EXPECT_FALSE(log.isInitialized());
    ASSERT_TRUE(log.Init(dir.path() + QStringLiteral("/logs/"), QStringLiteral("обмен.log")));
    EXPECT_EQ(log.LogFilePath(), dir.path() + QStringLiteral("/logs/обмен.log"));
    EXPECT_TRUE(log.isInitialized());

    log.WriteLn(QStringLiteral("один"), false, true);
    // Line "один" asked for a blank after it and "два" asks for one before it, yet one blank
    // stands between them: the log remembers that its last line was blank.
    log.WriteLn(QStringLiteral("два"), true, false);  // the blank line after "один" serves
    log.WriteEmptyLn(false);
    log.WriteEmptyLn(false);  // already blank: nothing
    log.WriteEmptyLn(true);   // forced: a second one
    const QString stamp = QStringLiteral("[09.12.2026 08:01:02] ");
    EXPECT_EQ(Read(log.LogFilePath()),
        stamp + QStringLiteral("один\r\n\r\n") + stamp + QStringLiteral("два\r\n\r\n\r\n"));
}

TEST(LogFile, InitRefusesAMissingParentAndAPathName)
{
    QTemporaryDir dir;
    SettableClock clock;
    CLogFile log(clock);
    // Two folder levels are absent here, while the test above had only "logs" absent and Init
    // succeeded. The refusal must also leave no half-made "no" behind.
    EXPECT_FALSE(log.Init(dir.path() + QStringLiteral("/no/such"), QStringLiteral("a.log")));
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/no")).exists());
    EXPECT_FALSE(log.Init(dir.path(), QStringLiteral("../a.log")));
    EXPECT_FALSE(log.isInitialized());
    // Neither refused call may leave a path behind.
    EXPECT_TRUE(log.LogFilePath().isEmpty());
}

}  // namespace
}  // namespace granary::test
