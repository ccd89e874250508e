// Plan reference copies: the numbered copies of the equipment table and the
// restart of the run hours of slots whose element changed.
#include "engine/plan_reference_copies.h"

#include "engine/run_hours.h"
#include "model/tables.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "util/ole_date.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// The two moments differ in both date and time, so a slot's SinceDate shows whether it was set at
// creation or by a later restart.
const QDateTime FirstStart(QDate(2024, 3, 1), QTime(8, 0, 0));
const QDateTime SecondStart(QDate(2024, 3, 2), QTime(9, 30, 0));

// Three equipment slots in a temporary station folder, with the first two named. Tests change the
// tables in memory and call Start again, which stands for restarting the program on the same
// files.
struct RefPlant
{
    RefPlant()
    {
        dir.MakeDir(QStringLiteral("DATA"));
        t.EquipCount = 3;
        // Slots count from 1, so three slots need four records. Record 0 stays blank but still
        // takes its place in the copy file.
        t.Equip.assign(4, EquipRecord {});
        t.EquipState.assign(4, EquipStateRecord {});
        Name(1, "Нория 1");
        Name(2, "Конвейер 2");
    }
    void Name(int i, const char* name)
    {
        t.Equip[size_t(i)].InUse = 1;
        // Names have a fixed width of 32 characters, the width at which the copy and the run-hours
        // file store them.
        t.Equip[size_t(i)].Name = QString::fromUtf8(name).leftJustified(32);
    }
    // One start-up: the run-hours file is read and compared with the copies.
    void Start(const QDateTime& now) { ReadTimeOfWork(t, hours, Base(), dir.Path(), now); }
    QString Base() const { return dir.FilePath(QStringLiteral("DATA/elev")); }
    QString Refs() const { return dir.FilePath(QStringLiteral("ARCH_WT/REF")); }
    bool HasCopy(int n) const { return dir.Exists(QStringLiteral("ARCH_WT/REF/%1.pln11").arg(n)); }

    test::TempStation dir;
    Tables t;
    // RefIndex in here carries the number of the current copy from one Start to the next.
    RunHoursState hours;
};

TEST(PlanReferenceCopies, FirstComparisonWritesCopyOneAndTouchesNothing)
{
    RefPlant p;
    p.Start(FirstStart);  // creates the run-hours file
    EXPECT_FALSE(p.HasCopy(1));
    p.t.RunHours[1].CounterTotal = 500;
    // Start reads the counters back from disk, so the 500 has to be in the file for the check
    // below to mean anything.
    WriteRunHoursFile(p.Base() + QStringLiteral(".tow"), p.t.RunHours, false);

    p.Start(SecondStart);
    EXPECT_EQ(p.hours.RefIndex, 1);
    const QByteArray copy = p.dir.ReadBytes(QStringLiteral("ARCH_WT/REF/1.pln11"));
    // Records 0 to 3 at 636 bytes each give 2544 bytes. Slot 2 therefore begins at byte 1272, and
    // its name fills the first 32 bytes there.
    ASSERT_EQ(copy.size(), 4 * 636);
    EXPECT_EQ(copy.mid(2 * 636, 32), ToCp1251(QStringLiteral("Конвейер 2").leftJustified(32)));
    EXPECT_EQ(p.t.RunHours[1].CounterTotal, 500);
    EXPECT_EQ(p.t.RunHours[1].SinceDate, ToOleDate(FirstStart));

    p.Start(SecondStart.addDays(1));  // unchanged plan: same copy
    EXPECT_EQ(p.hours.RefIndex, 1);
    EXPECT_FALSE(p.HasCopy(2));
}

TEST(PlanReferenceCopies, RenamedSlotRestartsAndTheNextCopyIsWritten)
{
    RefPlant p;
    p.Start(FirstStart);
    // The first start only creates the run-hours file; it takes the second one to write copy 1.
    p.Start(FirstStart);
    ASSERT_EQ(p.hours.RefIndex, 1);
    // Non-zero counters and the old date make each reset visible after the restart.
    p.t.RunHours[1] = { QStringLiteral("Нория 1").leftJustified(32), ToOleDate(FirstStart), 900, 30, 0 };
    p.t.RunHours[2].CounterTotal = 77;
    QByteArray tow = p.dir.ReadBytes(QStringLiteral("DATA/elev.tow"));
    // Slot 1 begins at byte 52 of the file, so these bytes lie before it and have to survive both
    // the write below and the restart.
    tow.replace(0, 4, "keep");  // record 1 belongs to nobody
    p.dir.WriteBytes(QStringLiteral("DATA/elev.tow"), tow);
    WriteRunHoursFile(p.Base() + QStringLiteral(".tow"), p.t.RunHours, false);

    // The leading blanks must not reach the run-hours record, which is expected to hold the
    // trimmed name padded again to 32.
    p.Name(1, "  Нория 2");
    p.Start(SecondStart);
    EXPECT_EQ(p.hours.RefIndex, 2);
    EXPECT_TRUE(p.HasCopy(2));
    const RunHoursRecord& r = p.t.RunHours[1];
    EXPECT_EQ(r.Name, QStringLiteral("Нория 2").leftJustified(32));
    EXPECT_EQ(r.SinceDate, ToOleDate(SecondStart));
    EXPECT_EQ(r.CounterTotal, 0);
    EXPECT_EQ(r.CounterDay, 0);
    EXPECT_EQ(p.t.RunHours[2].CounterTotal, 77);  // unchanged slot keeps its counters

    const QByteArray stored = p.dir.ReadBytes(QStringLiteral("DATA/elev.tow"));
    EXPECT_EQ(stored.left(4), QByteArray("keep"));
    EXPECT_EQ(stored.mid(52, 32), ToCp1251(QStringLiteral("Нория 2").leftJustified(32)));
    // Zeros on disk show that the restart was saved as well as made in memory.
    EXPECT_EQ(stored.mid(52 + 40, 8), QByteArray(8, '\0'));

    p.Start(SecondStart);  // the new copy now matches
    EXPECT_EQ(p.hours.RefIndex, 2);
    EXPECT_FALSE(p.HasCopy(3));
}

TEST(PlanReferenceCopies, WhichChangesRestartASlot)
{
    struct Case
    {
        const char* name;
        const char* newName;  // nullptr: the slot is emptied
        qint16 inUse;
        bool restarted;
    } cases[] = {
        { "renamed while in use", "Нория 3", 1, true },
        { "only blanks differ", "Нория 1   ", 1, false },
        { "renamed while not in use", "Нория 3", 0, false },
        { "emptied", nullptr, 0, true },
    };
    for (const Case& c : cases) {
        RefPlant p;
        p.Start(FirstStart);
        p.Start(FirstStart);
        p.t.RunHours[1].CounterTotal = 10;
        EquipRecord& eq = p.t.Equip[1];
        // Every named case also gets two leading blanks, so the comparison has to ignore blanks at
        // both ends.
        eq.Name = c.newName ? QStringLiteral("  ") + QString::fromUtf8(c.newName) : ZeroText(32);
        eq.InUse = c.inUse;
        // The result is true when no slot had to restart, hence the negated expectation.
        const bool same = CompareRefFile(p.t, p.Refs(), 1, p.Base() + QStringLiteral(".tow"), SecondStart);
        EXPECT_EQ(same, !c.restarted) << c.name;
        EXPECT_EQ(p.t.RunHours[1].CounterTotal, c.restarted ? 0 : 10) << c.name;
    }

    // A copy written for a smaller table reads as empty slots there: a named
    // slot in use beyond it restarts.
    RefPlant p;
    p.Start(FirstStart);
    // 1272 bytes cover records 0 and 1 only, which puts slot 2 past the end of the copy.
    p.dir.WriteBytes(QStringLiteral("ARCH_WT/REF/1.pln11"), QByteArray(2 * 636, '\0'));
    p.t.RunHours[2].CounterTotal = 10;
    EXPECT_FALSE(CompareRefFile(p.t, p.Refs(), 1, p.Base() + QStringLiteral(".tow"), SecondStart));
    EXPECT_EQ(p.t.RunHours[2].CounterTotal, 0);
}

// Names are compared as numbers, not as text: 07 counts as 7, and 40000 beats 9 and does not fit
// in 16 bits. Other file names are ignored, and -1 means that no numbered copy exists.
TEST(PlanReferenceCopies, NewestCopyNumber)
{
    struct Case
    {
        QStringList files;
        qint32 newest;
    } cases[] = {
        { { "1.pln11", "2.pln11", "old.pln11" }, 2 },
        { { "07.pln11", "3.pln11" }, 7 },
        { { "40000.pln11", "9.pln11" }, 40000 },
        { { "old.pln11", "x.txt" }, -1 },
        { {}, -1 },
    };
    for (const Case& c : cases) {
        test::TempStation dir;
        // Made even for the empty list, so that case covers an empty folder and not an absent one.
        dir.MakeDir(QStringLiteral("REF"));
        for (const QString& f : c.files)
            dir.WriteBytes(QStringLiteral("REF/") + f, "x");
        EXPECT_EQ(FindLastRefFile(dir.FilePath(QStringLiteral("REF"))), c.newest) << c.files.join(' ').toStdString();
    }
}

TEST(PlanReferenceCopies, HighestNumberIsNotExceeded)
{
    RefPlant p;
    p.Start(FirstStart);
    // 2147483647 is the largest qint32, so a next number would overflow. The index has to stay
    // where it is.
    p.dir.WriteBytes(QStringLiteral("ARCH_WT/REF/2147483647.pln11"), QByteArray());
    p.t.RunHours[1].CounterTotal = 10;
    SinchronizeOfNames(p.t, p.hours.RefIndex, p.Base() + QStringLiteral(".tow"), p.dir.Path(), SecondStart);
    EXPECT_EQ(p.hours.RefIndex, 2147483647);
    EXPECT_EQ(p.t.RunHours[1].CounterTotal, 0);  // the empty copy differs: restarted all the same
}

}  // namespace
}  // namespace granary
