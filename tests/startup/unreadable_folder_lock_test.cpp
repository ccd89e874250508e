// One station per folder for a copy that may enter its folder but not read
// it, and so cannot lock the folder: whatever became of `granary.lock` (a
// symbolic link or a second name of another file stands there, or it was
// removed while the station runs), such a copy never runs beside the
// folder's station, nor a station beside such a copy; where it can find no
// lock of its own it says so and does not start.
#include "demo_station_process.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace granary {
namespace {

constexpr uid_t Nobody = 65534;

// Runs in the started program: it becomes nobody, who may enter and write
// the folder (mode 0733) but not read it.
void BecomeNobody()
{
    ::setgroups(0, nullptr);
    if (::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0)
        ::_exit(111);
}

// The folder's mode for the length of a scope.
class FolderMode
{
public:
    FolderMode(const QString& folder, mode_t mode)
        : name_(QFile::encodeName(folder))
    {
        struct stat st = {};
        set_ = ::stat(name_.constData(), &st) == 0 && ::chmod(name_.constData(), mode) == 0;
        before_ = st.st_mode & 07777;
    }
    ~FolderMode()
    {
        if (set_)
            ::chmod(name_.constData(), before_);
    }
    FolderMode(const FolderMode&) = delete;
    FolderMode& operator=(const FolderMode&) = delete;
    bool Set() const { return set_; }

private:
    QByteArray name_;
    mode_t before_ = 0;
    bool set_ = false;
};

// How the copy that cannot read the folder ended: `ended` false when it ran
// on until the bound and was killed.
struct CopyEnd
{
    bool ended = false;
    bool started = true;
    int exitCode = -1;
    QString printed;
};

CopyEnd RunUnreadingCopy(const test::TempStation& dir)
{
    CopyEnd end;
    FolderMode unreadable(dir.Path(), 0733);
    if (!unreadable.Set()) {
        ADD_FAILURE() << "the folder's mode cannot be set";
        return end;
    }
    test::StationProcess copy;
    copy.Start(dir.Path(), true, BecomeNobody);
    end.ended = copy.WaitForEnd();
    end.started = copy.process.error() != QProcess::FailedToStart;
    end.exitCode = copy.process.exitStatus() == QProcess::NormalExit ? copy.process.exitCode() : -1;
    end.printed = QString::fromLocal8Bit(copy.process.readAllStandardError());
    return end;
}

// Runs only where the test may start the program as another account.
class UnreadableFolderLock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "another account is needed for a copy that cannot read the folder";
        if (!QFileInfo(QStringLiteral(GRANARY_BINARY)).permission(QFile::ExeOther))
            GTEST_SKIP() << "nobody may not run the program of this build folder";
    }
};

TEST_F(UnreadableFolderLock, ACopyThatCannotReadTheFolderNeverRunsBesideItsStation)
{
    test::TempStation outside;
    ASSERT_TRUE(outside.WriteBytes(QStringLiteral("other.txt"), "another program's file\n"));
    const QByteArray otherFile = QFile::encodeName(outside.FilePath(QStringLiteral("other.txt")));

    const struct
    {
        const char* name;
        bool beforeStart;  // made before the station starts, else while it runs
        std::function<bool(const QByteArray& lockPath)> make;
        const char* standing;  // as the copy alone names it; none where nothing stands
    } cases[] = {
        { "a symbolic link", true,
            [&](const QByteArray& lockPath) { return ::symlink(otherFile.constData(), lockPath.constData()) == 0; },
            "a symbolic link" },
        { "a second name of another file", true,
            [&](const QByteArray& lockPath) { return ::link(otherFile.constData(), lockPath.constData()) == 0; },
            "a file with another name too" },
        { "removed while the station runs", false,
            [](const QByteArray& lockPath) { return ::unlink(lockPath.constData()) == 0; }, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStation dir;
        QString error;
        ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.146"), &error)) << qPrintable(error);
        const QString lockPath = dir.FilePath(QStringLiteral("granary.lock"));
        const QByteArray lockName = QFile::encodeName(lockPath);
        if (c.beforeStart) {
            ASSERT_TRUE(c.make(lockName));
        }
        test::StationProcess station;
        station.Start(dir.Path(), true);
        ASSERT_TRUE(station.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << station.process.readAllStandardError().toStdString();
        if (!c.beforeStart) {
            ASSERT_TRUE(c.make(lockName));
        }

        // Beside the station, the copy is a second copy: it ends at once,
        // silently, and leaves the lock file's path as it found it.
        const CopyEnd beside = RunUnreadingCopy(dir);
        ASSERT_TRUE(beside.started);
        EXPECT_TRUE(beside.ended) << "the copy runs beside the station";
        EXPECT_EQ(beside.exitCode, 0);
        EXPECT_TRUE(beside.printed.isEmpty()) << qPrintable(beside.printed);
        EXPECT_EQ(station.process.state(), QProcess::Running);
        struct stat st = {};
        EXPECT_EQ(::lstat(lockName.constData(), &st) == 0, c.standing != nullptr);
        station.process.terminate();
        ASSERT_TRUE(station.WaitForEnd());
        EXPECT_EQ(station.process.exitCode(), 0);
        EXPECT_EQ(test::FirstScans(dir), 1);
        if (!c.standing)
            continue;

        // Alone, it finds no lock another station would find: it says so
        // and does not start.
        const CopyEnd alone = RunUnreadingCopy(dir);
        EXPECT_TRUE(alone.ended) << "the copy runs without a lock";
        EXPECT_EQ(alone.exitCode, 1);
        EXPECT_TRUE(alone.printed.contains(QStringLiteral("granary: cannot open the folder %1 (Permission denied); "
                                                          "cannot open the lock file %2 (%3 stands there; it is "
                                                          "left alone); the station does not start")
                                               .arg(dir.Path(), lockPath, QString::fromLatin1(c.standing))))
            << qPrintable(alone.printed);
        EXPECT_EQ(test::FirstScans(dir), 1);
        ASSERT_EQ(::lstat(lockName.constData(), &st), 0) << "removed";
        EXPECT_EQ(S_ISLNK(st.st_mode), QLatin1String(c.standing) == QLatin1String("a symbolic link"));
        EXPECT_EQ(outside.ReadBytes(QStringLiteral("other.txt")), "another program's file\n");
    }
}

TEST_F(UnreadableFolderLock, AStationWhoseCopyCannotReadTheFolderKeepsItWithoutItsLockFile)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.147"), &error)) << qPrintable(error);
    // Nobody's station: its files are nobody's, the folder is not.
    for (QDirIterator it(dir.Path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
             QDirIterator::Subdirectories);
         it.hasNext();)
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), Nobody, Nobody), 0);
    const QByteArray lockName = QFile::encodeName(dir.FilePath(QStringLiteral("granary.lock")));
    {
        FolderMode unreadable(dir.Path(), 0733);
        ASSERT_TRUE(unreadable.Set());
        // Alone, it makes and locks its lock file and runs, as it always did.
        test::StationProcess first;
        first.Start(dir.Path(), true, BecomeNobody);
        ASSERT_TRUE(first.WaitWhileRunning([&] { return test::FirstScans(dir) == 1; }))
            << "the station did not start: " << first.process.readAllStandardError().toStdString();
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("granary.lock")), QByteArray::number(first.process.processId()) + "\n");
        ASSERT_EQ(::unlink(lockName.constData()), 0);

        // A station that reads the folder is the second copy all the same.
        test::StationProcess second;
        second.Start(dir.Path(), true);
        ASSERT_TRUE(second.WaitForEnd()) << "the station runs beside nobody's";
        EXPECT_EQ(second.process.exitCode(), 0);
        EXPECT_TRUE(second.process.readAllStandardError().isEmpty());
        EXPECT_FALSE(dir.Exists(QStringLiteral("granary.lock")));
        EXPECT_EQ(first.process.state(), QProcess::Running);
        first.process.terminate();
        ASSERT_TRUE(first.WaitForEnd());
        EXPECT_EQ(first.process.exitCode(), 0);
    }
    EXPECT_EQ(test::FirstScans(dir), 1);
}

}  // namespace
}  // namespace granary
