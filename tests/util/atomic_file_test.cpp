// The checked file writes against a real failure: a file-size limit makes
// every write past it fail as a full disk does.
#include "util/atomic_file.h"

#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/temp_station.h"
#include "util/file_write_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <chrono>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary {
namespace {

using test::FileSizeLimit;
using test::LogCapture;
using test::TempStation;

constexpr rlim_t Limit = 64;

QByteArray Bytes(int size, char fill)
{
    return QByteArray(size, fill);
}

QStringList Entries(const TempStation& dir)
{
    return QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicFile, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile)
{
    TempStation dir;
    const QByteArray old = Bytes(40, 'o');
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("kept.ini"), old));
    {
        FileSizeLimit full(Limit);
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(ReplaceFileAtomically(dir.FilePath(QStringLiteral("kept.ini")), Bytes(200, 'n')));
        EXPECT_FALSE(ReplaceFileAtomically(dir.FilePath(QStringLiteral("new.ini")), Bytes(200, 'n')));
    }
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("kept.ini")), old);
    EXPECT_EQ(Entries(dir), QStringList { QStringLiteral("kept.ini") });
}

// A group other than the process's own that it may give a file: any group for
// root, else one of its supplementary groups; 0 when there is none.
gid_t OtherGroup()
{
    if (::geteuid() == 0)
        return 4242;
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i) {
        if (groups[i] != ::getegid())
            return groups[i];
    }
    return 0;
}

// The file at the end of a chain of links is replaced, keeping its
// permissions, owner and group; every link of the chain stays a link.
TEST(AtomicFile, AReplacementKeepsTheFilesPermissionsOwnerAndAChainOfLinks)
{
    TempStation dir;
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("real/real.xml"), "old"));
    ASSERT_TRUE(dir.MakeDir(QStringLiteral("links")));
    const QString real = dir.FilePath(QStringLiteral("real/real.xml"));
    const QString middle = dir.FilePath(QStringLiteral("links/middle.xml"));
    const QString link = dir.FilePath(QStringLiteral("link.xml"));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const gid_t group = OtherGroup();
    const uid_t owner = ::geteuid() == 0 ? 4242 : ::geteuid();
    if (group != 0) {
        ASSERT_EQ(::chown(QFile::encodeName(real).constData(), owner, group), 0);
    }
    const QFile::Permissions before = QFile::permissions(real);
    // Relative links, each taken from its own folder.
    ASSERT_EQ(::symlink("../real/real.xml", QFile::encodeName(middle).constData()), 0);
    ASSERT_EQ(::symlink("links/middle.xml", QFile::encodeName(link).constData()), 0);

    ASSERT_TRUE(ReplaceFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(middle).isSymLink());
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("real/real.xml")), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(real), before);
    EXPECT_FALSE(before & QFile::ReadOther);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    if (group == 0)
        GTEST_SKIP() << "the process may give a file no other group";
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
}

// A file that already holds the bytes is not written at all: a full disk does
// not stop it, the same file stays, and it counts as written.
TEST(AtomicFile, AReplacementWithTheBytesTheFileHoldsWritesNothing)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("same.xml"));
    const QByteArray bytes = Bytes(200, 's');
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("same.xml"), bytes));
    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    FileWriteNotices notices;
    ScopedFileWriteReport installed(notices);
    {
        FileSizeLimit full(Limit);
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(ReplaceFileAtomically(path, Bytes(200, 't')));
        EXPECT_TRUE(notices.Failing(path));
        EXPECT_TRUE(ReplaceFileAtomically(path, bytes));
        EXPECT_FALSE(notices.Failing(path));
    }
    struct stat after = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("same.xml")), bytes);
}

// An append or an in-place change that the disk stops half way is taken
// back: the bytes that did fit are cut off, the bytes written over come back.
TEST(AtomicFile, AFailedAppendOrChangeInPlaceLeavesTheFileByteForByte)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("log"));
    const QByteArray old = Bytes(50, 'a');
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("log"), old));
    {
        FileSizeLimit full(Limit);
        ASSERT_TRUE(full.Active());
        // 14 of the 30 bytes fit below the limit.
        EXPECT_FALSE(AppendToFile(path, Bytes(30, 'b')));
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("log")), old);
        // The first part is written over bytes there were, the second fails.
        EXPECT_FALSE(WriteFileParts(path, { { 0, Bytes(2, 'c') }, { 48, Bytes(30, 'd') } }));
        EXPECT_EQ(dir.ReadBytes(QStringLiteral("log")), old);
        EXPECT_FALSE(AppendToFile(dir.FilePath(QStringLiteral("new")), Bytes(100, 'e')));
    }
    // The file made for the failed append is gone; the stations' file of
    // turns, which the appends took, stays for the next one.
    EXPECT_EQ(Entries(dir), (QStringList { QStringLiteral(".granary-turns"), QStringLiteral("log") }));
    ASSERT_TRUE(WriteFileParts(path, { { 60, "z" }, { 0, "y" } }));
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("log")), "y" + Bytes(49, 'a') + Bytes(10, '\0') + "z");
    ASSERT_TRUE(AppendToFile(path, "!"));
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("log")).right(2), QByteArray("z!"));
}

// Two stations keep their logs in one shared folder: each append lands whole
// at the end the other left, none is lost, and the file is made once although
// both find it missing.
TEST(AtomicFile, TwoProcessesAppendingToOneFileKeepEveryLineWhole)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("shared.log"));
    constexpr int Lines = 10000;
    // Both start at once when the pipe closes.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            ::close(start[1]);
            char c;
            while (::read(start[0], &c, 1) < 0 && errno == EINTR) { }
            bool ok = true;
            for (int i = 0; i < Lines; ++i) {
                // Lines of many lengths, so a cut one shows.
                const QByteArray line = QByteArray::number(p) + ' ' + QByteArray::number(i) + ' '
                    + QByteArray(i % 37, char('a' + p)) + "\r\n";
                ok = AppendToFile(path, line) && ok;
            }
            // It ends as the station does: lines that waited for the other's
            // turn go out first.
            ok = FinishWaitingWrites(std::chrono::seconds(60)) && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an append reported failed";
    }

    const QList<QByteArray> lines = dir.ReadBytes(QStringLiteral("shared.log")).split('\n');
    ASSERT_TRUE(lines.last().isEmpty()) << "the last line is cut";
    std::vector<int> next(2, 0);
    int bad = 0;
    for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^([01]) (\\d+) ([ab]*)\r$")).match(QString::fromLatin1(lines[k]));
        const int p = m.hasMatch() ? m.captured(1).toInt() : -1;
        // Each process's lines follow one another in its own order.
        if (p < 0 || m.captured(2).toInt() != next[size_t(p)] || m.captured(3) != QString(next[size_t(p)] % 37, QChar('a' + p))) {
            if (++bad <= 3)
                ADD_FAILURE() << "line " << k << ": " << lines[k].toStdString();
            continue;
        }
        ++next[size_t(p)];
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(next, (std::vector<int> { Lines, Lines }));
}

// A file retried every scan is told once, not once a scan; once it has been
// written again, a new failure is told again. Each file is told on its own.
TEST(AtomicFile, AFailingFileIsReportedOncePerFailureSpan)
{
    TempStation dir;
    const QString a = dir.FilePath(QStringLiteral("a.tow"));
    const QString b = dir.FilePath(QStringLiteral("b.dt"));
    FileWriteNotices notices;
    QStringList failureLine;
    notices.showFailure = [&](const QString& text) { failureLine << text; };
    ScopedFileWriteReport installed(notices);
    LogCapture log("granary.files");
    {
        FileSizeLimit full(Limit);
        ASSERT_TRUE(full.Active());
        for (int scan = 0; scan < 5; ++scan) {
            ReplaceFileAtomically(a, Bytes(100, 'x'));
            AppendToFile(b, Bytes(100, 'x'));
        }
    }
    EXPECT_EQ(failureLine, (QStringList { FileWriteFailedText(a), FileWriteFailedText(b) }));
    ASSERT_EQ(log.Lines().size(), 2);
    EXPECT_TRUE(log.Lines().at(0).startsWith(a + QStringLiteral(": not written (File too large)")))
        << log.Lines().at(0).toStdString();
    EXPECT_TRUE(notices.Failing(a));

    ASSERT_TRUE(ReplaceFileAtomically(a, Bytes(100, 'x')));
    EXPECT_FALSE(notices.Failing(a));
    {
        FileSizeLimit full(Limit);
        ASSERT_TRUE(full.Active());
        ReplaceFileAtomically(a, Bytes(200, 'y'));
        AppendToFile(b, Bytes(100, 'x'));
    }
    EXPECT_EQ(failureLine.size(), 3);
    EXPECT_EQ(failureLine.last(), FileWriteFailedText(a));
    EXPECT_EQ(log.Lines().size(), 3);
}

// Installations may end in any order; the newest living one hears.
TEST(AtomicFile, TheNewestLivingReportHears)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("missing/x"));
    FileWriteNotices first;
    FileWriteNotices second;
    auto outer = std::make_unique<ScopedFileWriteReport>(first);
    {
        ScopedFileWriteReport inner(second);
        outer.reset();
        EXPECT_FALSE(ReplaceFileAtomically(path, "x"));
        EXPECT_TRUE(second.Failing(path));
        EXPECT_FALSE(first.Failing(path));
    }
    EXPECT_FALSE(ReplaceFileAtomically(path, "x"));
}

}  // namespace
}  // namespace granary
