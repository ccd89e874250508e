// Stations that share an archive folder write the counted day files in
// turn: every record of each keeps a place of its own, the count takes in
// all of them, and the viewers read them all, also when one station stops in
// its turn. Another program's lock on a day file keeps no record out and
// holds no station up, and a continuation begun while several
// stations write is said in the daily log once, with what made it.
#include "alarms/archive_view.h"
#include "alarms/daily_log.h"
#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"
#include "support/log_capture.h"
#include "support/other_processes.h"
#include "support/plant_fixture.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace granary::test {
namespace {

// However busy the machine, the writes of a test end well within this.
constexpr std::chrono::seconds Bound(120);

// The read locks another program takes on a whole day file.
const struct ReadLock
{
    const char* name;
    int command;
} ReadLocks[] = {
    { "a read lock of the process", F_SETLK },
    { "a read lock of an open file", F_OFD_SETLK },
};

EquipEventRecord Event(int process, int number)
{
    EquipEventRecord r;
    r.Equip = qint16(process + 1);
    r.Event = 0x4000;
    r.Value1 = qint16(number);
    r.Flag = quint8(process);
    return r;
}

// Each process's events, by its number, in the order the files hold them;
// a record of no process's is counted in `foreign`.
std::vector<std::vector<int>> EventsByProcess(const std::vector<QByteArray>& records, int processes, int& foreign)
{
    std::vector<std::vector<int>> by(static_cast<size_t>(processes));
    foreign = 0;
    for (const QByteArray& bytes : records) {
        const EquipEventRecord r = UnpackEquipEvent(bytes);
        const int p = r.Equip - 1;
        if (p < 0 || p >= processes || r.Event != 0x4000 || r.Flag != p)
            ++foreign;
        else
            by[size_t(p)].push_back(r.Value1);
    }
    return by;
}

// The events of `processes` processes, `each` of each, are all in `records`,
// each process's in its order, and nothing else is.
void ExpectEveryEvent(const std::vector<QByteArray>& records, int processes, int each)
{
    int foreign = 0;
    const std::vector<std::vector<int>> by = EventsByProcess(records, processes, foreign);
    EXPECT_EQ(foreign, 0);
    std::vector<int> expected(static_cast<size_t>(each));
    for (int i = 0; i < each; ++i)
        expected[size_t(i)] = i;
    for (int p = 0; p < processes; ++p)
        EXPECT_EQ(by[size_t(p)], expected) << "process " << p;
}

TEST(DayArchiveLock, TwoProcessesAddingToOneDayFileKeepEveryRecordAndItsCount)
{
    constexpr int Processes = 2;
    const struct
    {
        const char* name;
        int each;  // events each process adds
        int limit;  // records a file takes
    } cases[] = {
        // As the station writes its equipment events: one day file.
        { "the day file", 5000, EquipEventCapacity },
        // Files that fill while both write: each goes on in the next.
        { "continuation files", 1500, 700 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlantFixture plant;
        QTemporaryDir dir;
        plant.settings.ArchivePath = dir.path() + QStringLiteral("/ARJ/");
        plant.settings.LogPath = dir.path() + QStringLiteral("/ARJ/");
        ASSERT_TRUE(QDir().mkpath(plant.settings.ArchivePath));
        const QDateTime now = plant.clock.Now();
        const QString dayName = EquipEventArchiveName(now.date());
        const QString folder = plant.settings.ArchivePath;

        const bool ok = InProcesses(
            Processes,
            [&](int p) {
                PlantContext ctx = plant.Context();
                bool all = true;
                for (int i = 0; i < c.each; ++i) {
                    if (c.limit == EquipEventCapacity) {
                        const EquipEventRecord r = Event(p, i);
                        ArchEquipEvent(ctx, r.Equip, r.Event, r.Value1, r.Value2, r.Value3, r.Flag);
                        continue;
                    }
                    all = AppendDayRecord(folder, dayName, EquipEventRecordSize, c.limit, plant.settings.LogPath,
                              now, PackEquipEvent(Event(p, i)))
                        && all;
                }
                return all;
            },
            Bound)
                            .value_or(false);
        EXPECT_TRUE(ok) << "a process did not end, or a record was reported lost";

        // The archive viewer's reader walks the day file and its continuations.
        ExpectEveryEvent(ReadDayArchive(folder, dayName, EquipEventRecordSize).records, Processes, c.each);
        // Every file full but the last, and no file holds more than its count.
        const int files = (Processes * c.each + c.limit - 1) / c.limit;
        for (int n = 1; n <= files; ++n) {
            SCOPED_TRACE(n);
            const QString path = folder + DayContinuationName(dayName, n);
            const int count = n < files ? c.limit : Processes * c.each - (files - 1) * c.limit;
            EXPECT_EQ(DayFileCount(path, EquipEventRecordSize), count);
            EXPECT_EQ(QFile(path).size(), qint64(count + 1) * EquipEventRecordSize);
        }
        EXPECT_FALSE(QFile::exists(folder + DayContinuationName(dayName, files + 1)));
        // The history viewer reads the day file's own events.
        EXPECT_EQ(ReadEquipEvents(folder + dayName).size(), size_t(std::min(c.limit, Processes * c.each)));
    }
}

// Another program holds a lock on the day file all the while (a backup, a
// file share's client): the record is written all the same, and the writer
// does not wait for the lock to go.
TEST(DayArchiveLock, AnotherProgramsLockKeepsNoRecordOut)
{
    for (const ReadLock& c : ReadLocks) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("01&02&2024"));
        ASSERT_TRUE(AppendCountedRecord(path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(Event(0, 0))));
        std::optional<ForeignLock> lock(std::in_place, path, c.command, F_RDLCK);
        ASSERT_TRUE(lock->Held());
        const bool ok = InProcesses(
            1,
            [&](int) {
                bool all = true;
                for (int i = 1; i <= 10; ++i)
                    all = AppendCountedRecord(
                              path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(Event(0, i)))
                        && all;
                return all;
            },
            Bound)
                            .value_or(false);
        lock.reset();
        EXPECT_TRUE(ok) << "the records waited for the other program's lock, or were lost";
        const std::vector<EquipEventRecord> events = ReadEquipEvents(path);
        ASSERT_EQ(events.size(), 11u);
        for (int i = 0; i <= 10; ++i)
            EXPECT_EQ(events[size_t(i)].Value1, i);
    }
}

// Another program (an office viewer, a backup, a file server for its
// clients) keeps a read lock on the day file while two stations add their
// records to it: each record is reported written and kept, the count takes
// in all of them, and the writers end while the lock still stands.
TEST(DayArchiveLock, AReadersLockKeepsNoRecordOfTwoStationsOut)
{
    constexpr int Processes = 2;
    constexpr int Each = 400;
    for (const ReadLock& c : ReadLocks) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/ARJ/");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString dayName = QStringLiteral("09&12&2026");
        const QString path = folder + dayName;
        // The reader opened the day file as the day's first look made it.
        ASSERT_TRUE(WriteFileParts(path, { { 0, QByteArray(EquipEventRecordSize, '\0') } }));
        const ForeignLock reader(path, c.command, F_RDLCK);
        ASSERT_TRUE(reader.Held());
        const std::optional<bool> ended = InProcesses(
            Processes,
            [&](int p) {
                bool all = true;
                for (int i = 0; i < Each; ++i)
                    all = AppendCountedRecord(
                              path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(Event(p, i)))
                        && all;
                return all;
            },
            Bound);
        ASSERT_TRUE(ended.has_value()) << "the writers waited for the reader's lock to go";
        EXPECT_TRUE(*ended) << "a record was reported lost";
        EXPECT_EQ(DayFileCount(path, EquipEventRecordSize), Processes * Each);
        EXPECT_EQ(QFile(path).size(), qint64(Processes * Each + 1) * EquipEventRecordSize);
        ExpectEveryEvent(ReadDayArchive(folder, dayName, EquipEventRecordSize).records, Processes, Each);
    }
}

// Three stations fill a day's small files one after another: each
// continuation is said once in the daily log, whichever station begins it.
TEST(DayArchiveLock, EachContinuationIsSaidOnceWhileSeveralStationsWrite)
{
    constexpr int Processes = 3;
    constexpr int Each = 200;
    constexpr int Limit = 10;
    PlantFixture plant;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/ARJ/");
    const QString logFolder = dir.path() + QStringLiteral("/LOG/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(logFolder));
    const QDateTime now = plant.clock.Now();
    const QString dayName = EquipEventArchiveName(now.date());
    const std::optional<bool> ended = InProcesses(
        Processes,
        [&](int p) {
            bool all = true;
            for (int i = 0; i < Each; ++i)
                all = AppendDayRecord(
                          folder, dayName, EquipEventRecordSize, Limit, logFolder, now, PackEquipEvent(Event(p, i)))
                    && all;
            return all;
        },
        Bound);
    ASSERT_TRUE(ended.has_value()) << "a writer did not end";
    EXPECT_TRUE(*ended) << "a record was reported lost";
    constexpr int Files = Processes * Each / Limit;
    ExpectEveryEvent(ReadDayArchive(folder, dayName, EquipEventRecordSize).records, Processes, Each);
    EXPECT_EQ(DayFileCount(folder + DayContinuationName(dayName, Files), EquipEventRecordSize), Limit);
    EXPECT_FALSE(QFile::exists(folder + DayContinuationName(dayName, Files + 1)));

    QFile log(logFolder + DailyLogName(now.date()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = FromCp1251(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The stations' lines may come in any order: each once is what counts.
    QStringList wrong;
    for (int n = 2; n <= Files; ++n) {
        const QString line = QStringLiteral("АРХИВ ") + DayContinuationName(dayName, n - 1)
            + QStringLiteral(" ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ ") + DayContinuationName(dayName, n);
        const qsizetype times = std::count_if(
            lines.begin(), lines.end(), [&](const QString& said) { return said.endsWith(QStringLiteral("  ") + line); });
        if (times != 1)
            wrong << DayContinuationName(dayName, n) + QStringLiteral(": ") + QString::number(times);
    }
    EXPECT_TRUE(wrong.isEmpty()) << "continuations not said once (file: times): "
                                 << qPrintable(wrong.join(QStringLiteral(", ")));
    EXPECT_EQ(lines.size(), Files - 1);
}

// An account of its own, in no group of the stations: one that may only
// read their files.
constexpr uid_t Reader = 65532;

// What a reader takes on `file`, as that account: an open file's read lock
// on the whole of it, and its flock lock (`flockKind`, LOCK_SH or LOCK_EX)
// where one is given.
std::function<bool()> ReadersLocks(const QByteArray& file, int flockKind = 0)
{
    return [file, flockKind] {
        if (!BecomeAccount(Reader, Reader))
            return false;
        const int fd = ::open(file.constData(), O_RDONLY);
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0
            && (flockKind == 0 || ::flock(fd, flockKind | LOCK_NB) == 0);
    };
}

// The lock a reader holds on the day file while the stations write it.
enum class ReadersLock
{
    None,
    OpenFileOnTheWhole,  // an open file's read lock on the whole file
    ClassicOnTheCount,  // the process's read lock on the count's two bytes
};

// A station stopped (by a signal, a debugger, a paused machine) in its turn
// on a day file, between the read of the count and its record's write, while
// another adds records: the other's records wait for the turn, none is
// written over, none reported written and lost, and once the stopped one
// goes on the file holds every record of both, with a count that takes them
// all in. So too where the stopped station is of another account that shares
// the folder through its group (the other made the turn file first), and
// where an account that may only read the day file holds a read lock on it:
// the turn file of whichever account made it serves the stations of every
// account that may write the folder, and where no turn file serves, each
// station reads the count again right before its write.
TEST(DayArchiveLock, AStationStoppedInItsTurnCostsNoRecordOfAnother)
{
    constexpr int Each = 20;
    // The accounts of the stations: the one stopped in its turn, the other,
    // and the one that wrote in the folder first (-1: the test's own).
    const struct
    {
        const char* name;
        uid_t stopped;
        uid_t other;
        uid_t first;
        ReadersLock reader = ReadersLock::None;
        bool noTurnFile = false;  // a folder of the test's stands at the turn file's name
    } cases[] = {
        { "both of one account", uid_t(-1), uid_t(-1), uid_t(-1) },
        { "the stopped one of another account sharing the folder's group", Nobody, uid_t(-1), uid_t(-1) },
        { "two accounts of one group, neither root, the other wrote there first", NobodysFellow, Nobody, Nobody },
        { "two accounts of one group, a reader's lock of an open file on the whole day file", NobodysFellow, Nobody,
            Nobody, ReadersLock::OpenFileOnTheWhole },
        { "two accounts of one group, a reader's classic lock on the count", NobodysFellow, Nobody, Nobody,
            ReadersLock::ClassicOnTheCount },
        { "the first of one group's accounts stopped, a reader's lock of an open file on the whole day file", Nobody,
            NobodysFellow, Nobody, ReadersLock::OpenFileOnTheWhole },
        { "both of one account, no turn file, a reader's lock of an open file on the whole day file", uid_t(-1),
            uid_t(-1), uid_t(-1), ReadersLock::OpenFileOnTheWhole, true },
        { "both of one account, no turn file, a reader's classic lock on the count", uid_t(-1), uid_t(-1), uid_t(-1),
            ReadersLock::ClassicOnTheCount, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool otherAccount = c.stopped != uid_t(-1);
        if ((otherAccount || c.reader != ReadersLock::None) && !MayBecomeNobody())
            GTEST_SKIP() << "no other account to run as";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("15&12&2026"));
        // A folder the group nogroup, nobody's, may write, handing its group
        // down to what is made in it.
        const gid_t group = Nobody;
        // Each station runs as its account, with the folder's group.
        const auto become = [group](uid_t account) {
            return account == uid_t(-1) || (account == Nobody ? BecomeNobody(group) : BecomeAccount(account, group));
        };
        if (otherAccount) {
            const QByteArray folder = QFile::encodeName(dir.path());
            ASSERT_EQ(::chown(folder.constData(), 0, group), 0);
            ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
            // A station wrote there first.
            const std::optional<bool> first = InProcesses(
                1,
                [&](int) {
                    ::umask(002);
                    return become(c.first) && AppendToFile(dir.filePath(QStringLiteral("log")), "first\n");
                },
                Bound);
            ASSERT_EQ(first, std::optional<bool>(true));
        }
        if (c.noTurnFile) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".granary-turns")));
        }
        std::optional<ProcessHolds> reader;
        if (c.reader != ReadersLock::None) {
            // The day file stands there, as the day's first look made it,
            // for the accounts of the folder to write and all to read.
            const QByteArray day = QFile::encodeName(path);
            ASSERT_TRUE(WriteFileParts(path, { { 0, QByteArray(EquipEventRecordSize, '\0') } }));
            ASSERT_EQ(::chmod(day.constData(), 0664), 0);
            if (!otherAccount) {
                ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
            }
            reader.emplace(ProcessHolds::Same, [&c, day] {
                if (!BecomeAccount(Reader, Reader))
                    return false;
                const int fd = ::open(day.constData(), O_RDONLY);
                struct flock lock = {};
                lock.l_type = F_RDLCK;
                lock.l_whence = SEEK_SET;
                if (c.reader == ReadersLock::ClassicOnTheCount)
                    lock.l_len = 2;
                return fd >= 0
                    && ::fcntl(fd, c.reader == ReadersLock::ClassicOnTheCount ? F_SETLK : F_OFD_SETLK, &lock) == 0;
            });
            ASSERT_TRUE(reader->Holding());
        }
        const auto add = [&](int p) {
            bool all = true;
            for (int i = 0; i < Each; ++i)
                all = AppendCountedRecord(path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(Event(p, i)))
                    && all;
            return all;
        };
        const pid_t stopped = ::fork();
        ASSERT_GE(stopped, 0);
        if (stopped == 0) {
            ::umask(002);
            if (!become(c.stopped))
                ::_exit(2);
            // Stops in the turn of its first record.
            bool once = false;
            SetCountedRecordProbe([&once] {
                if (!std::exchange(once, true))
                    ::raise(SIGSTOP);
            });
            const bool all = add(0);
            ::_exit(FinishWaitingWrites(Bound) && all ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
        ASSERT_TRUE(WIFSTOPPED(status)) << "exit " << WEXITSTATUS(status);
        int added[2];
        ASSERT_EQ(::pipe2(added, O_CLOEXEC), 0);
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            ::umask(002);
            if (!become(c.other))
                ::_exit(2);
            const bool all = add(1);
            [[maybe_unused]] const ssize_t n = ::write(added[1], "a", 1);
            ::_exit(FinishWaitingWrites(Bound) && all ? 0 : 1);
        }
        ::close(added[1]);
        // The other station has added its records while this one stood still.
        struct pollfd heard = { added[0], POLLIN, 0 };
        const bool otherAdded = ::poll(&heard, 1, int(std::chrono::milliseconds(Bound).count())) > 0;
        ::close(added[0]);
        ::kill(stopped, SIGCONT);
        int stoppedStatus = 0;
        int otherStatus = 0;
        ::waitpid(stopped, &stoppedStatus, 0);
        ::waitpid(other, &otherStatus, 0);
        EXPECT_TRUE(otherAdded);
        EXPECT_TRUE(WIFEXITED(stoppedStatus) && WEXITSTATUS(stoppedStatus) == 0)
            << "the stopped station lost a record";
        EXPECT_TRUE(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0) << "the other station lost a record";
        EXPECT_EQ(DayFileCount(path, EquipEventRecordSize), 2 * Each);
        EXPECT_EQ(QFile(path).size(), qint64(2 * Each + 1) * EquipEventRecordSize);
        const QFileInfo file(path);
        ExpectEveryEvent(ReadDayArchive(file.absolutePath(), file.fileName(), EquipEventRecordSize).records, 2, Each);
    }
}

// A continuation begun because the file before it is full says so; one begun
// because what stands at the day file's name is no file the station can
// write (a pipe, a device) says that, in the daily log and, with its reason,
// on standard error. Either way the record goes on in the continuation.
TEST(DayArchiveContinuation, SaysWhyTheRecordsGoOnInIt)
{
    constexpr int Limit = 3;
    const QString dayName = QStringLiteral("15_12_2026");
    const struct
    {
        const char* name;
        bool pipe;  // else a full day file
        QString line;
        bool toStandardError;
    } cases[] = {
        { "a full day file", false,
            QStringLiteral("АРХИВ 15_12_2026 ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ 15_12_2026.2"), false },
        { "a pipe at the day file's name", true,
            QStringLiteral("АРХИВ 15_12_2026 НЕДОСТУПЕН ДЛЯ ЗАПИСИ, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ 15_12_2026.2"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlantFixture plant;
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/ARJ/");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + dayName;
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        } else {
            for (int i = 0; i < Limit; ++i)
                ASSERT_TRUE(AppendCountedRecord(path, EquipEventRecordSize, Limit, PackEquipEvent(Event(0, i))));
        }
        const QDateTime now = plant.clock.Now();
        LogCapture files("granary.files");
        EXPECT_TRUE(AppendToDayArchive(folder, dayName, EquipEventRecordSize, Limit, folder, now,
            [&](const QString& to) {
                return AppendCountedRecord(to, EquipEventRecordSize, Limit, PackEquipEvent(Event(1, 0)));
            }));
        const std::vector<EquipEventRecord> carried = ReadEquipEvents(folder + DayContinuationName(dayName, 2));
        ASSERT_EQ(carried.size(), 1u);
        EXPECT_EQ(carried[0].Equip, 2);
        QFile logFile(folder + DailyLogName(now.date()));
        ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
        const QStringList log = FromCp1251(logFile.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].endsWith(QStringLiteral("  ") + c.line)) << qPrintable(log[0]);
        if (c.toStandardError) {
            ASSERT_EQ(files.Lines().size(), 1);
            EXPECT_TRUE(files.Lines()[0].startsWith(path + QStringLiteral(": not written (")))
                << qPrintable(files.Lines()[0]);
            EXPECT_TRUE(files.Lines()[0].endsWith(
                QStringLiteral("; its records go on in ") + folder + DayContinuationName(dayName, 2)))
                << qPrintable(files.Lines()[0]);
        } else {
            EXPECT_TRUE(files.Lines().isEmpty()) << qPrintable(files.Lines().join(QLatin1Char('\n')));
        }
    }
}


// Where no turn file serves and a reader holds a shared flock on the day
// file and a read lock of its on the last bytes a lock can name (past every
// record), a station stopped between its look at the count and its record's
// write reads the count again before it writes, so it puts no record over
// those the other added meanwhile. Every record of both is to be kept, with
// a count that takes them all in.
TEST(DayArchiveLock, AReadersLockOnTheLastBytesWithASharedFlockCostsNoRecord)
{
    if (!MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    constexpr int Each = 20;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("15&12&2026"));
    const QByteArray day = QFile::encodeName(path);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // No turn file serves: a folder of the test's stands at its name.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".granary-turns")));
    ASSERT_TRUE(WriteFileParts(path, { { 0, QByteArray(EquipEventRecordSize, '\0') } }));
    ASSERT_EQ(::chmod(day.constData(), 0644), 0);
    const ProcessHolds reader(ProcessHolds::Same, [day] {
        if (!BecomeAccount(Reader, Reader))
            return false;
        const int fd = ::open(day.constData(), O_RDONLY);
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = std::numeric_limits<off_t>::max() - 2;
        lock.l_len = 2;
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    });
    ASSERT_TRUE(reader.Holding());
    const auto add = [&](int p) {
        bool all = true;
        for (int i = 0; i < Each; ++i)
            all = AppendCountedRecord(path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(Event(p, i)))
                && all;
        return all;
    };
    const pid_t stopped = ::fork();
    ASSERT_GE(stopped, 0);
    if (stopped == 0) {
        bool once = false;
        SetCountedRecordProbe([&once] {
            if (!std::exchange(once, true))
                ::raise(SIGSTOP);
        });
        const bool all = add(0);
        ::_exit(FinishWaitingWrites(Bound) && all ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status)) << "exit " << WEXITSTATUS(status);
    int added[2];
    ASSERT_EQ(::pipe2(added, O_CLOEXEC), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const bool all = add(1);
        [[maybe_unused]] const ssize_t n = ::write(added[1], "a", 1);
        ::_exit(FinishWaitingWrites(Bound) && all ? 0 : 1);
    }
    ::close(added[1]);
    struct pollfd heard = { added[0], POLLIN, 0 };
    const bool otherAdded = ::poll(&heard, 1, int(std::chrono::milliseconds(Bound).count())) > 0;
    ::close(added[0]);
    ::kill(stopped, SIGCONT);
    int stoppedStatus = 0;
    int otherStatus = 0;
    ::waitpid(stopped, &stoppedStatus, 0);
    ::waitpid(other, &otherStatus, 0);
    EXPECT_TRUE(otherAdded);
    const bool told = !(WIFEXITED(stoppedStatus) && WEXITSTATUS(stoppedStatus) == 0)
        || !(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0);
    const int count = DayFileCount(path, EquipEventRecordSize);
    EXPECT_EQ(count, 2 * Each) << (told ? "records lost, told" : "records written over in silence");
    EXPECT_EQ(QFile(path).size(), qint64(2 * Each + 1) * EquipEventRecordSize);
    const QFileInfo file(path);
    ExpectEveryEvent(ReadDayArchive(file.absolutePath(), file.fileName(), EquipEventRecordSize).records, 2, Each);
}


// Where the stations write without their turns (no turn file serves, and a
// reader holds a read lock on the whole day file and a shared flock), a
// station stopped within its record's write (a debugger, a paused machine:
// here held by a tracer at the write's system call) writes its record and
// the count it read once it goes on. At most one record of the other's may
// take that place; every other record the other added meanwhile is kept,
// with a count that takes it in.
TEST(DayArchiveLock, AStationStoppedWithinItsWriteCostsTheOtherAtMostOneRecord)
{
    if (!MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    constexpr int Each = 20;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("15&12&2026"));
    const QByteArray day = QFile::encodeName(path);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".granary-turns")));
    ASSERT_TRUE(WriteFileParts(path, { { 0, QByteArray(EquipEventRecordSize, '\0') } }));
    ASSERT_EQ(::chmod(day.constData(), 0644), 0);
    const ProcessHolds reader(ProcessHolds::Same, ReadersLocks(day, LOCK_SH));
    ASSERT_TRUE(reader.Holding());
    const auto add = [&](int p) {
        bool all = true;
        for (int i = 0; i < Each; ++i)
            all = AppendCountedRecord(path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(Event(p, i)))
                && all;
        return all;
    };
    const pid_t stopped = ::fork();
    ASSERT_GE(stopped, 0);
    if (stopped == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(3);
        ::raise(SIGSTOP);
        const bool all = add(0);
        ::_exit(FinishWaitingWrites(Bound) && all ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(stopped, &status, 0), stopped);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no tracing here";
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(::ptrace(PTRACE_SETOPTIONS, stopped, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL), 0);
    // Held at the entry of its first positioned write: its first record's.
    bool atWrite = false;
    bool entry = true;
    while (!atWrite) {
        ASSERT_EQ(::ptrace(PTRACE_SYSCALL, stopped, nullptr, nullptr), 0);
        ASSERT_EQ(::waitpid(stopped, &status, 0), stopped);
        ASSERT_TRUE(WIFSTOPPED(status)) << "ended before its write";
        if (WSTOPSIG(status) != (SIGTRAP | 0x80))
            continue;
        struct user_regs_struct regs = {};
        ASSERT_EQ(::ptrace(PTRACE_GETREGS, stopped, nullptr, &regs), 0);
        atWrite = entry && regs.orig_rax == SYS_pwrite64;
        entry = !entry;
    }
    int added[2];
    ASSERT_EQ(::pipe2(added, O_CLOEXEC), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const bool all = add(1);
        [[maybe_unused]] const ssize_t n = ::write(added[1], "a", 1);
        ::_exit(FinishWaitingWrites(Bound) && all ? 0 : 1);
    }
    ::close(added[1]);
    struct pollfd heard = { added[0], POLLIN, 0 };
    const bool otherAdded = ::poll(&heard, 1, int(std::chrono::milliseconds(Bound).count())) > 0;
    ::close(added[0]);
    ::ptrace(PTRACE_DETACH, stopped, nullptr, nullptr);
    int stoppedStatus = 0;
    int otherStatus = 0;
    ::waitpid(stopped, &stoppedStatus, 0);
    ::waitpid(other, &otherStatus, 0);
    EXPECT_TRUE(otherAdded);
    const bool told = !(WIFEXITED(stoppedStatus) && WEXITSTATUS(stoppedStatus) == 0)
        || !(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0);
    const QFileInfo file(path);
    int foreign = 0;
    const std::vector<std::vector<int>> by
        = EventsByProcess(ReadDayArchive(file.absolutePath(), file.fileName(), EquipEventRecordSize).records, 2,
            foreign);
    EXPECT_EQ(by[0].size(), size_t(Each));
    EXPECT_GE(by[1].size(), size_t(Each - 1)) << (told ? "records lost, told" : "records written over in silence");
    EXPECT_GE(DayFileCount(path, EquipEventRecordSize), 2 * Each - 1);
}


// An account that may only read the station's files (not write them, nor
// their folder) holds no write of the station: where no turn file serves,
// its exclusive flock beside its read lock on the whole file is no station's
// turn, and the line is written all the same.
TEST(DayArchiveLock, AMereReadersExclusiveFlockBesideItsReadLockHoldsNoWrite)
{
    if (!MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".granary-turns")));
    const QString log = dir.filePath(QStringLiteral("log"));
    ASSERT_TRUE(AppendToFile(log, "first\n"));
    const QByteArray name = QFile::encodeName(log);
    ASSERT_EQ(::chmod(name.constData(), 0644), 0);
    const ProcessHolds reader(ProcessHolds::Same, ReadersLocks(name, LOCK_EX));
    ASSERT_TRUE(reader.Holding());
    EXPECT_TRUE(AppendToFile(log, "second\n"));
    EXPECT_TRUE(FinishWaitingWrites(std::chrono::milliseconds(Bound))) << "a mere reader's locks hold the write";
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "first\nsecond\n");
}


// A mere reader (an account that may only read the station's files) keeps
// the daily log and the day archives locked every way a reader can (a read
// lock of its open file on the whole of each, and each one's exclusive
// flock) while it holds thousands of record locks of its own. Every line
// and event the station writes lands at once, while the reader still holds
// all of it, none waits or is told lost, and nothing is said of the
// reader's locks: they are no business of the station's, with the turn file
// the station made or where none serves.
TEST(DayArchiveLock, AMereReadersLocksOnTheDailyLogAndTheDayArchivesHoldNoWrite)
{
    if (!MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    constexpr int Limit = 5;
    constexpr int Events = 8;  // the day file and its first continuation
    // Its own locks, on files of their own: the kernel keeps each file's
    // locks in a list of its own.
    constexpr int OwnFiles = 40;
    constexpr int OwnLocks = 500;  // each
    const struct
    {
        const char* name;
        bool noTurnFile;  // a folder of the test's stands at the turn file's name
    } cases[] = {
        { "the turn file the station makes", false },
        { "no turn file serves", true },
    };
    QTemporaryDir readers;
    ASSERT_TRUE(readers.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(readers.path()).constData(), 0755), 0);
    QList<QByteArray> owns;
    for (int f = 0; f < OwnFiles; ++f) {
        owns << QFile::encodeName(readers.filePath(QStringLiteral("readers.%1").arg(f)));
        ASSERT_TRUE(WriteFileParts(QFile::decodeName(owns.back()), { { 0, "its own\n" } }));
        ASSERT_EQ(::chmod(owns.back().constData(), 0644), 0);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        if (c.noTurnFile) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".granary-turns")));
        }
        const QString folder = dir.path() + QLatin1Char('/');
        const QDateTime now(QDate(2026, 12, 15), QTime(6, 0));
        const QString dayName = EquipEventArchiveName(now.date());
        const QString logPath = folder + DailyLogName(now.date());
        const QString continuation = folder + DayContinuationName(dayName, 2);
        // The files stand there as the day's first looks made them, for all
        // to read.
        ASSERT_TRUE(WriteFileParts(folder + dayName, { { 0, QByteArray(EquipEventRecordSize, '\0') } }));
        ASSERT_TRUE(WriteFileParts(continuation, {}));
        ASSERT_TRUE(WriteFileParts(logPath, {}));
        const QList<QByteArray> locked
            = { QFile::encodeName(logPath), QFile::encodeName(folder + dayName), QFile::encodeName(continuation) };
        for (const QByteArray& name : locked)
            ASSERT_EQ(::chmod(name.constData(), 0644), 0);
        ProcessHolds reader(ProcessHolds::Same, [locked, owns] {
            if (!BecomeAccount(Reader, Reader))
                return false;
            struct flock lock = {};
            lock.l_type = F_RDLCK;
            lock.l_whence = SEEK_SET;
            for (const QByteArray& name : locked) {
                const int fd = ::open(name.constData(), O_RDONLY);
                if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                    return false;
            }
            // Apart, so that none merges with the next.
            lock.l_len = 1;
            for (const QByteArray& name : owns) {
                const int mine = ::open(name.constData(), O_RDONLY);
                for (int k = 0; k < OwnLocks; ++k) {
                    lock.l_start = 2 * k;
                    if (mine < 0 || ::fcntl(mine, F_OFD_SETLK, &lock) != 0)
                        return false;
                }
            }
            return true;
        });
        ASSERT_TRUE(reader.Holding());

        LogCapture told("granary.files");
        bool all = true;
        for (int i = 0; i < Events; ++i) {
            AppendLogLine(folder, now, QStringLiteral("СТРОКА %1").arg(i), 1);
            all = AppendDayRecord(folder, dayName, EquipEventRecordSize, Limit, folder, now,
                      PackEquipEvent(Event(0, i)))
                && all;
        }
        EXPECT_TRUE(all) << "an event was told lost";
        // Written now, while the reader holds every lock it took.
        ExpectEveryEvent(ReadDayArchive(folder, dayName, EquipEventRecordSize).records, 1, Events);
        EXPECT_EQ(DayFileCount(folder + dayName, EquipEventRecordSize), Limit);
        EXPECT_EQ(DayFileCount(continuation, EquipEventRecordSize), Events - Limit);
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = FromCp1251(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), Events + 1) << qPrintable(lines.join(QLatin1Char('\n')));
        int line = 0;
        // Each line before its event; the event that begins the
        // continuation says so.
        for (int i = 0; i < Events; ++i) {
            EXPECT_TRUE(lines[line++].endsWith(QStringLiteral("  СТРОКА %1").arg(i))) << i;
            if (i == Limit) {
                EXPECT_TRUE(lines[line++].endsWith(QStringLiteral("  АРХИВ ") + dayName
                    + QStringLiteral(" ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ ") + DayContinuationName(dayName, 2)));
            }
        }
        for (const QString& said : told.Lines()) {
            for (const QByteArray& name : locked)
                EXPECT_FALSE(said.contains(QFile::decodeName(name))) << qPrintable(said);
        }
        EXPECT_TRUE(FinishWaitingWrites(std::chrono::milliseconds(Bound)));
        EXPECT_TRUE(reader.Release()) << "the reader let go before the writes";
    }
}

// Two accounts' stations that may both write a folder, and a reader's read
// lock on the whole day file: a turn file one of them may not open (the
// first station's own in a folder all may write, the files kept apart by its
// sticky bit, as /tmp; an earlier release's, for its account alone, in a
// folder its group may write) leaves the other without a turn, so they have
// no common turn. One stopped in its turn costs the other no record: every
// record of both is to be kept with its count.
TEST(DayArchiveLock, TwoAccountsWithoutACommonTurnFileShareATurnBesideAReadersLock)
{
    if (!MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    constexpr int Each = 20;
    const struct
    {
        const char* name;
        mode_t folderMode;
        bool earlierTurnFile;  // else the other account's station makes it
        uid_t stopped;
        uid_t other;  // -1: the test's own account, root
        gid_t group;  // the folder's, and the accounts' own
    } cases[] = {
        { "a sticky folder of root's group all may write, the turn file nobody's station made, the stopped one "
          "of a group of its own",
            01777, false, NobodysFellow, Nobody, 0 },
        { "a folder of root and nobody's group, an earlier release's root turn file 0600", 02775, true,
            NobodysFellow, uid_t(-1), Nobody },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        ASSERT_EQ(::chown(folder.constData(), 0, c.group), 0);
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
        const QString path = dir.filePath(QStringLiteral("15&12&2026"));
        const QByteArray day = QFile::encodeName(path);
        const auto become = [&c](uid_t account) {
            return account == uid_t(-1)
                || (account == Nobody ? BecomeNobody() : BecomeAccount(account, c.group == 0 ? account : c.group));
        };
        if (c.earlierTurnFile) {
            const QByteArray turns = folder + "/.granary-turns";
            const int fd = ::open(turns.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
            ASSERT_EQ(::chmod(turns.constData(), 0600), 0);
        } else {
            const std::optional<bool> first = InProcesses(
                1,
                [&](int) { return become(c.other) && AppendToFile(dir.filePath(QStringLiteral("log")), "first\n"); },
                Bound);
            ASSERT_EQ(first, std::optional<bool>(true));
        }
        ASSERT_TRUE(WriteFileParts(path, { { 0, QByteArray(EquipEventRecordSize, '\0') } }));
        ASSERT_EQ(::chown(day.constData(), 0, c.group), 0);
        ASSERT_EQ(::chmod(day.constData(), c.folderMode == 01777 ? 0666 : 0664), 0);
        const ProcessHolds reader(ProcessHolds::Same, ReadersLocks(day));
        ASSERT_TRUE(reader.Holding());
        const auto add = [&](int p) {
            bool all = true;
            for (int i = 0; i < Each; ++i)
                all = AppendCountedRecord(path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(Event(p, i)))
                    && all;
            return all;
        };
        const pid_t stopped = ::fork();
        ASSERT_GE(stopped, 0);
        if (stopped == 0) {
            ::umask(002);
            if (!become(c.stopped))
                ::_exit(2);
            bool once = false;
            SetCountedRecordProbe([&once] {
                if (!std::exchange(once, true))
                    ::raise(SIGSTOP);
            });
            const bool all = add(0);
            ::_exit(FinishWaitingWrites(Bound) && all ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
        ASSERT_TRUE(WIFSTOPPED(status)) << "exit " << WEXITSTATUS(status);
        int added[2];
        ASSERT_EQ(::pipe2(added, O_CLOEXEC), 0);
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            ::umask(002);
            if (!become(c.other))
                ::_exit(2);
            const bool all = add(1);
            [[maybe_unused]] const ssize_t n = ::write(added[1], "a", 1);
            ::_exit(FinishWaitingWrites(Bound) && all ? 0 : 1);
        }
        ::close(added[1]);
        struct pollfd heard = { added[0], POLLIN, 0 };
        const bool otherAdded = ::poll(&heard, 1, int(std::chrono::milliseconds(Bound).count())) > 0;
        ::close(added[0]);
        ::kill(stopped, SIGCONT);
        int stoppedStatus = 0;
        int otherStatus = 0;
        ::waitpid(stopped, &stoppedStatus, 0);
        ::waitpid(other, &otherStatus, 0);
        EXPECT_TRUE(otherAdded);
        const bool told = !(WIFEXITED(stoppedStatus) && WEXITSTATUS(stoppedStatus) == 0)
            || !(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0);
        EXPECT_EQ(DayFileCount(path, EquipEventRecordSize), 2 * Each)
            << (told ? "records lost, told" : "records written over in silence");
        EXPECT_EQ(QFile(path).size(), qint64(2 * Each + 1) * EquipEventRecordSize);
        const QFileInfo file(path);
        ExpectEveryEvent(ReadDayArchive(file.absolutePath(), file.fileName(), EquipEventRecordSize).records, 2, Each);
    }
}

// A process traced from one system-call stop to the next.
struct Traced
{
    pid_t pid;
    bool entry = true;  // the next stop is a call's entry

    // Runs it until a stop where `at` holds (given the registers and whether
    // it is an entry); false when it ended first.
    bool RunUntil(const std::function<bool(const struct user_regs_struct&, bool entry)>& at)
    {
        for (;;) {
            int status = 0;
            if (::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0 || ::waitpid(pid, &status, 0) != pid
                || !WIFSTOPPED(status))
                return false;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80))
                continue;
            struct user_regs_struct regs = {};
            if (::ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0)
                return false;
            const bool wasEntry = std::exchange(entry, !entry);
            if (at(regs, wasEntry))
                return true;
        }
    }
};

// Forks a process that runs `work` traced from its start (stopped until the
// tracer lets it go), as the account `become` makes it; -1 when it cannot.
pid_t ForkTraced(const std::function<bool()>& become, const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::umask(0);
    if (!become() || ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
        ::_exit(120);
    ::raise(SIGSTOP);
    ::_exit(work());
}

// Where two stations write a day file without a turn every station waits
// for (one of them may not open the turn file of the other's account, or
// none serves), one reads the count while the other has written its record
// and not yet its count: that record is under way, not past the count, and nothing is told
// of it; the record goes after it, and the count takes both in. A record
// whose count never comes (its station killed between the two) is past the
// count: it is counted and told once.
TEST(DayArchiveLock, ARecordWhoseCountIsUnderWayIsNotToldPastTheCount)
{
    if (!MayBecomeNobody())
        GTEST_SKIP() << "no other account to run as";
    const struct
    {
        const char* name;
        bool twoAccounts;  // else one account, no turn file, the reader's shared flock beside its lock
        bool killed;  // the first station is killed before its count
    } cases[] = {
        { "two accounts, one without a turn, beside a reader's lock", true, false },
        { "one account without a turn file beside a reader's lock and shared flock", false, false },
        { "two accounts, one without a turn, the first killed before its count", true, true },
        { "one account without a turn file, the first killed before its count", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        const QString path = dir.filePath(QStringLiteral("15&12&2026"));
        const QByteArray day = QFile::encodeName(path);
        std::function<bool()> becomeFirst = [] { return true; };
        std::function<bool()> becomeOther = [] { return true; };
        if (c.twoAccounts) {
            // A folder all may write, its files kept apart as in /tmp: the
            // turn file nobody's station made is nobody's alone.
            ASSERT_EQ(::chown(folder.constData(), 0, 0), 0);
            ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
            becomeFirst = [] { return BecomeAccount(NobodysFellow, NobodysFellow); };
            becomeOther = [] { return BecomeNobody(); };
            const std::optional<bool> first = InProcesses(
                1, [&](int) { return BecomeNobody() && AppendToFile(dir.filePath(QStringLiteral("log")), "first\n"); },
                Bound);
            ASSERT_EQ(first, std::optional<bool>(true));
        } else {
            ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".granary-turns")));
        }
        ASSERT_TRUE(WriteFileParts(path, { { 0, QByteArray(EquipEventRecordSize, '\0') } }));
        ASSERT_EQ(::chmod(day.constData(), 0666), 0);
        const ProcessHolds reader(ProcessHolds::Same, ReadersLocks(day, c.twoAccounts ? 0 : LOCK_SH));
        ASSERT_TRUE(reader.Holding());
        // Each station adds one record; the other says how often it told of
        // records past the count.
        const auto add = [&](int p) {
            return AppendCountedRecord(path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(Event(p, 0)))
                && FinishWaitingWrites(Bound);
        };
        Traced first { ForkTraced(becomeFirst, [&] { return add(0) ? 0 : 100; }) };
        Traced other { ForkTraced(becomeOther, [&] {
            LogCapture told("granary.files");
            const bool all = add(1);
            const int past = int(std::count_if(told.Lines().begin(), told.Lines().end(),
                [](const QString& line) { return line.contains(QStringLiteral("whole records past its count")); }));
            return (all ? 0 : 100) + past;
        }) };
        ASSERT_GT(first.pid, 0);
        ASSERT_GT(other.pid, 0);
        for (const pid_t pid : { first.pid, other.pid }) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 120)
                GTEST_SKIP() << "no tracing here";
            ASSERT_TRUE(WIFSTOPPED(status)) << "exit " << WEXITSTATUS(status);
            ASSERT_EQ(::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL), 0);
        }
        // The first has written its record and is about to write its count:
        // its second positioned write.
        int writes = 0;
        ASSERT_TRUE(first.RunUntil([&](const struct user_regs_struct& regs, bool entry) {
            return entry && regs.orig_rax == SYS_pwrite64 && ++writes == 2;
        }));
        // The other has read the count: its first read of the day file.
        const QByteArray fdOf = "/proc/" + QByteArray::number(other.pid) + "/fd/";
        ASSERT_TRUE(other.RunUntil([&](const struct user_regs_struct& regs, bool entry) {
            if (entry || regs.orig_rax != SYS_read)
                return false;
            char target[4096];
            const ssize_t n
                = ::readlink((fdOf + QByteArray::number(qulonglong(regs.rdi))).constData(), target, sizeof target);
            return n > 0 && QByteArray(target, n) == day;
        }));
        int firstStatus = 0;
        if (c.killed) {
            ::kill(first.pid, SIGKILL);
        } else {
            ASSERT_EQ(::ptrace(PTRACE_DETACH, first.pid, nullptr, nullptr), 0);
        }
        ASSERT_EQ(::waitpid(first.pid, &firstStatus, 0), first.pid);
        ASSERT_EQ(::ptrace(PTRACE_DETACH, other.pid, nullptr, nullptr), 0);
        int otherStatus = 0;
        ASSERT_EQ(::waitpid(other.pid, &otherStatus, 0), other.pid);
        if (!c.killed) {
            EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
        }
        ASSERT_TRUE(WIFEXITED(otherStatus));
        EXPECT_LT(WEXITSTATUS(otherStatus), 100) << "the other station lost its record";
        EXPECT_EQ(WEXITSTATUS(otherStatus) % 100, c.killed ? 1 : 0) << "times records past the count were told";
        EXPECT_EQ(DayFileCount(path, EquipEventRecordSize), 2);
        EXPECT_EQ(QFile(path).size(), qint64(3) * EquipEventRecordSize);
        const QFileInfo file(path);
        ExpectEveryEvent(ReadDayArchive(file.absolutePath(), file.fileName(), EquipEventRecordSize).records, 2, 1);
    }
}

}  // namespace
}  // namespace granary::test
