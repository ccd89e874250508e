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
#include <gtest/gtest.h>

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

TEST(AtomicFile, AReplacementKeepsTheFilesPermissionsAndALinkStaysALink)
{
    TempStation dir;
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("real.xml"), "old"));
    const QString real = dir.FilePath(QStringLiteral("real.xml"));
    const QString link = dir.FilePath(QStringLiteral("link.xml"));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions before = QFile::permissions(real);
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(ReplaceFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("real.xml")), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(real), before);
    EXPECT_FALSE(before & QFile::ReadOther);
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
    EXPECT_EQ(Entries(dir), QStringList { QStringLiteral("log") });
    ASSERT_TRUE(WriteFileParts(path, { { 60, "z" }, { 0, "y" } }));
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("log")), "y" + Bytes(49, 'a') + Bytes(10, '\0') + "z");
    ASSERT_TRUE(AppendToFile(path, "!"));
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("log")).right(2), QByteArray("z!"));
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
