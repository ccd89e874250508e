// The system sound player: found on PATH, run with an argument list; without
// one the station stays silent and says so once.
#include "support/event_wait.h"
#include "support/log_capture.h"
#include "util/sound_service.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// PATH replaced for one test.
class PathOverride
{
public:
    explicit PathOverride(const QString& path) : saved_(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

TEST(SystemSoundPlayer, WithoutAPlayerLogsOnceAndGoesOn)
{
    QTemporaryDir empty;
    PathOverride path(empty.path());
    LogCapture log("granary.sound");
    SystemSoundPlayer player;
    EXPECT_TRUE(player.Program().isEmpty());
    player.Play(QStringLiteral("/data/тревога.wav"));
    player.Play(QStringLiteral("/data/тревога.wav"));
    EXPECT_EQ(log.Lines().size(), 1);
}

// The file name reaches the player as one argument, whatever it holds: a
// shell would split it or run what follows the semicolon.
TEST(SystemSoundPlayer, PassesTheFileAsOneArgument)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    const QString script = dir.filePath(QStringLiteral("aplay"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written aside and renamed: the file is whole once it is there.
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                .arg(out)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathOverride path(dir.path() + QStringLiteral(":/usr/bin:/bin"));
    SystemSoundPlayer player;
    ASSERT_EQ(player.Program(), script);
    const QString file = dir.filePath(QStringLiteral("тревога; touch x.wav"));
    player.Play(file);
    QFile result(out);
    const QDeadlineTimer deadline(EventWaitMs);
    while (!result.exists() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()), QStringLiteral("1|") + file + QLatin1Char('|'));
}

}  // namespace
}  // namespace granary::test
