// The writes another station's turn keeps off their file: each one that is
// not written in the end is told with the reason of its last try, whatever
// was told of the file before, and the failure line stays until what waited
// is written; no more than a bound wait, and what goes past it is told lost.
#include "util/waiting_writes.h"

#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/other_processes.h"
#include "support/temp_station.h"
#include "util/atomic_file.h"
#include "util/file_write_report.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <time.h>

namespace granary::test {
namespace {

// Another station in its turn on `path` (stopped there), until it goes.
std::unique_ptr<ProcessHolds> TurnHeld(const QString& path)
{
    return std::make_unique<ProcessHolds>(ProcessHolds::Same, [path] {
        // Kept for the holder's life.
        const auto* turn = new FileWriteLock(path);
        return !turn->Busy();
    });
}

// Tries the waiting writes on the station's tick until `done`; false when
// it has not come by `bound`.
template <typename Done>
bool TicksUntil(Done done, std::chrono::seconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        RetryWaitingWrites();
        const struct timespec tick = { 0, long(std::chrono::nanoseconds(WaitingWritesTick).count()) };
        ::nanosleep(&tick, nullptr);
    }
    return true;
}

// Lines that waited past the notice, and then meet a full disk once the
// turn is let go: each is told not written, with its reason, on standard
// error and the failure line, and the line is not cleared; the file keeps
// what it held. Once a line goes through again the fault is over.
TEST(WaitingWrites, AWriteThatWaitedPastTheNoticeAndThenFailsIsTold)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("log"));
    ASSERT_TRUE(AppendToFile(path, "before\n"));
    FileWriteNotices notices;
    QStringList shown;
    notices.showFailure = [&](const QString& text) {
        if (!shown.contains(text))
            shown << text;
    };
    notices.clearFailure = [&](const QString& text) { shown.removeAll(text); };
    const ScopedFileWriteReport installed(notices);
    LogCapture told("granary.files");

    auto holder = TurnHeld(path);
    ASSERT_TRUE(holder->Holding());
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(AppendToFile(path, QByteArray::number(i) + '\n'));
    // The notice of the wait, after ten seconds.
    ASSERT_TRUE(TicksUntil([&] { return notices.Failing(path); }, std::chrono::seconds(120)));
    ASSERT_TRUE(told.Lines().join(QLatin1Char('\n')).contains(QStringLiteral("not written yet (held by")));
    {
        FileSizeLimit full(QFile(path).size());
        ASSERT_TRUE(full.Active());
        holder.reset();
        EXPECT_TRUE(FinishWaitingWrites(std::chrono::seconds(60)));
    }
    const QString lines = told.Lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(path + QStringLiteral(": not written (File too large)"))) << qPrintable(lines);
    EXPECT_TRUE(notices.Failing(path));
    EXPECT_EQ(shown, QStringList { FileWriteFailedText(path) });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("before\n"));
    file.close();

    ASSERT_TRUE(AppendToFile(path, "after\n"));
    EXPECT_FALSE(notices.Failing(path));
    EXPECT_TRUE(shown.isEmpty());
}

// Writes that waited past the notice, of which the first goes through and
// the next is held again: the failure line stays until all are written, and
// the new hold is told again once it has lasted as long.
TEST(WaitingWrites, AFileHeldAgainAfterSomeWaitingWritesWentThroughIsToldAgain)
{
    const QString key = QStringLiteral("/station/ARJ/log");
    FileWriteNotices notices;
    QStringList shown;
    notices.showFailure = [&](const QString& text) {
        if (!shown.contains(text))
            shown << text;
    };
    notices.clearFailure = [&](const QString& text) { shown.removeAll(text); };
    const ScopedFileWriteReport installed(notices);
    LogCapture told("granary.files");
    const auto waits = [&] { return told.Lines().filter(QStringLiteral("not written yet")).size(); };

    // The file is free for the writes up to `free`, as the file functions
    // tell it.
    int free = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(WriteInOrder(key, [&free, key, i] {
            if (i >= free)
                return WriteTry::Busy;
            ReportWritten(key);
            return WriteTry::Done;
        }));
    }
    ASSERT_TRUE(TicksUntil([&] { return waits() == 1; }, std::chrono::seconds(120)));
    EXPECT_EQ(shown, QStringList { FileWriteFailedText(key) });

    free = 1;
    RetryWaitingWrites();
    EXPECT_TRUE(notices.Failing(key));
    EXPECT_EQ(shown, QStringList { FileWriteFailedText(key) });
    ASSERT_TRUE(TicksUntil([&] { return waits() == 2; }, std::chrono::seconds(120)));
    EXPECT_TRUE(told.Lines().last().contains(QStringLiteral("2 kept to be written"))) << qPrintable(told.Lines().last());

    free = 3;
    EXPECT_TRUE(FinishWaitingWrites(std::chrono::seconds(10)));
    EXPECT_FALSE(notices.Failing(key));
    EXPECT_TRUE(shown.isEmpty());
}

// A file held for good keeps no more than the bound waiting; a write past
// it is not kept, its caller hears so, and it is told lost, once when the
// bound turns writes away and with their count once the file is written.
TEST(WaitingWrites, NoMoreThanTheBoundWaitAndWhatGoesPastItIsToldLost)
{
    TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("log"));
    ASSERT_TRUE(AppendToFile(path, "before\n"));
    struct Lost : FileWriteReport
    {
        QStringList lost;
        void WriteFailed(const QString&, const QString&) override { }
        void WriteDamaged(const QString&, const QString&) override { }
        void WriteLost(const QString& file, const QString& why) override { lost << file + QStringLiteral(": ") + why; }
        void Written(const QString&) override { }
    } report;
    const ScopedFileWriteReport installed(report);

    auto holder = TurnHeld(path);
    ASSERT_TRUE(holder->Holding());
    QByteArray expected("before\n");
    int kept = 0;
    for (int i = 0; i < MostWaitingWrites; ++i) {
        const QByteArray line = QByteArray::number(i) + '\n';
        kept += AppendToFile(path, line) ? 1 : 0;
        expected += line;
    }
    EXPECT_EQ(kept, MostWaitingWrites);
    EXPECT_TRUE(report.lost.isEmpty());
    EXPECT_FALSE(AppendToFile(path, "past the bound\n"));
    EXPECT_FALSE(AppendToFile(path, "past the bound\n"));
    ASSERT_EQ(report.lost.size(), 1);
    holder.reset();
    EXPECT_TRUE(FinishWaitingWrites(std::chrono::seconds(120)));
    ASSERT_EQ(report.lost.size(), 2);
    EXPECT_TRUE(report.lost.last().contains(QStringLiteral("2 more than could wait were lost")))
        << qPrintable(report.lost.last());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == expected) << "the lines kept are not all in, in order";
}

// A tick counter that moves a millisecond on each time it is read: a slice
// of the waiting writes then holds a slice's milliseconds of writes,
// however fast the machine writes.
class SteppingClock : public Clock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 TickMs() const override { return tick_++; }

private:
    mutable qint64 tick_ = 0;
};

QList<QByteArray> LinesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast();
    return lines;
}

// Lines that waited through a long turn go out a slice a tick once it is
// let go, in their order, each tick beginning with the file after the one
// the last ended in; a new line of the file tries a slice of what waits
// before it and waits behind the rest. Nothing is lost, and the program's
// end still writes all that waits at once.
TEST(WaitingWrites, WhatWaitedThroughALongTurnGoesOutASliceATickInOrder)
{
    TempStation dir;
    const QString log = dir.FilePath(QStringLiteral("log"));
    const QString archive = dir.FilePath(QStringLiteral("archive"));
    const SteppingClock clock;
    const ScopedWaitingWritesClock slices(clock);
    // What a slice may write: its milliseconds, and the write under way as
    // it runs out.
    const qsizetype slice = WaitingWritesSlice.count() + 1;
    constexpr int waiting = 2000;

    for (const bool ending : { false, true }) {
        SCOPED_TRACE(ending ? "the program ends once the turns are let go" : "ticks once the turns are let go");
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("log"), QByteArray()));
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("archive"), QByteArray()));
        QList<QByteArray> expected;
        {
            auto logTurn = TurnHeld(log);
            auto archiveTurn = TurnHeld(archive);
            ASSERT_TRUE(logTurn->Holding() && archiveTurn->Holding());
            for (int i = 0; i < waiting; ++i) {
                expected << "line " + QByteArray::number(i);
                ASSERT_TRUE(AppendToFile(log, expected.last() + '\n'));
            }
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(AppendToFile(archive, "record " + QByteArray::number(i) + '\n'));
            RetryWaitingWrites();
            ASSERT_TRUE(LinesOf(log).isEmpty() && LinesOf(archive).isEmpty());
        }
        if (ending) {
            EXPECT_TRUE(FinishWaitingWrites(EndWaitForWrites));
            EXPECT_EQ(LinesOf(log), expected);
            EXPECT_EQ(LinesOf(archive).size(), 3);
            continue;
        }

        RetryWaitingWrites();
        QList<QByteArray> written = LinesOf(log);
        EXPECT_GE(written.size(), 1);
        EXPECT_LE(written.size(), slice);
        EXPECT_EQ(written, expected.mid(0, written.size()));
        EXPECT_TRUE(LinesOf(archive).isEmpty());
        // The archive's records, behind the log in the list, are not kept
        // waiting for the rest of the log's.
        RetryWaitingWrites();
        EXPECT_EQ(LinesOf(archive), (QList<QByteArray> { "record 0", "record 1", "record 2" }));

        qsizetype before = LinesOf(log).size();
        ASSERT_TRUE(AppendToFile(log, "new\n"));
        written = LinesOf(log);
        EXPECT_GT(written.size(), before);
        EXPECT_LE(written.size(), before + slice);
        EXPECT_EQ(written, expected.mid(0, written.size()));
        expected << "new";

        for (int tick = 0; written.size() < expected.size() && tick < waiting; ++tick) {
            before = written.size();
            RetryWaitingWrites();
            written = LinesOf(log);
            ASSERT_GT(written.size(), before) << "a tick wrote nothing";
            ASSERT_LE(written.size(), before + slice) << "a tick wrote more than a slice";
        }
        EXPECT_EQ(written, expected);
    }
}

}  // namespace
}  // namespace granary::test
