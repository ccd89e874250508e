// The binary rule record file: commit and back-off of edits, export.
#include "interlocks/expr_file.h"
#include "model/tables.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Exercises the life of a rule record for item 3: written as new (status 1), made current by
// Commit (0), marked as superseded (-1) by a later write, and restored by Backoff. Write supplies
// fixed texts and varies the polish form, the delay and the name; the tests then read records back
// or inspect the file's bytes. The item's name is padded to 32 characters as in the tables, while
// the records are written with the bare name.
struct ExprFileTest : ::testing::Test
{
    ExprFileTest()
    {
        tables.Equip.assign(10, EquipRecord {});
        tables.Equip[3].Name = QStringLiteral("Нория 1").leftJustified(32);
        file.SetFile(dir.FilePath(QStringLiteral("elev.exp")));
        file.SetOutFile(dir.FilePath(QStringLiteral("elev_switchOff.lgc")));
    }
    bool Write(const char* polish, qint32 delay, const char* name = "Нория 1")
    {
        return file.WriteExpr(3, QString::fromUtf8(name), QStringLiteral("A"), QStringLiteral(" eqp(4) "),
            QStringLiteral("B"), QString::fromUtf8(polish), delay);
    }
    // ReadNextExpr passes over a superseded record, so that one is looked up separately by asking
    // ReadExpr to include such records, and its -1 is put in front.
    QList<qint16> Statuses()
    {
        QList<qint16> out;
        while (file.ReadNextExpr())
            out << file.iStatus;
        if (file.ReadExpr(3, true) && file.iStatus == -1)
            out.prepend(-1);
        return out;
    }

    test::TempStation dir;
    Tables tables;
    CExprFile file { tables };
};

TEST_F(ExprFileTest, DelayAndInternalPolishRoundTrip)
{
    ASSERT_TRUE(Write("p", 15));
    EXPECT_TRUE(dir.ReadBytes(QStringLiteral("elev.exp")).contains("/15/p"));
    ASSERT_TRUE(file.ReadExpr(3, false));
    EXPECT_EQ(file.lActivationTime, 15);
    EXPECT_EQ(file.strInternalPolish, QStringLiteral("p"));
    // Written with a blank on both sides and read back trimmed.
    EXPECT_EQ(file.strInternalExpr, QStringLiteral("eqp(4)"));
    EXPECT_EQ(file.iStatus, 1);
    // The padded table name and the bare record name count as equal, so the record is not old.
    EXPECT_FALSE(file.bOldRecord());
    EXPECT_FALSE(file.ReadExpr(4, true));
}

TEST_F(ExprFileTest, CommitAndBackoffOfASupersededRule)
{
    ASSERT_TRUE(Write("old", 1));
    ASSERT_TRUE(file.Commit());
    ASSERT_TRUE(Write("new1", 2));
    ASSERT_TRUE(Write("new2", 3, "Другое имя"));
    EXPECT_EQ(Statuses(), (QList<qint16> { -1, 1 }));  // the second write replaced the first new one

    // The export takes the new rule and leaves the superseded one out.
    ASSERT_TRUE(file.CreateOutFile());
    EXPECT_EQ(dir.ReadText(QStringLiteral("elev_switchOff.lgc")), QStringLiteral("n:3\r\ns:eqp(4)\r\nc:new2\r\nt:3\r\n"));

    // Back-off drops the uncommitted rule and returns the superseded one to status 0.
    ASSERT_TRUE(file.Backoff());
    ASSERT_TRUE(file.ReadExpr(3, false));
    EXPECT_EQ(file.strInternalPolish, QStringLiteral("old"));
    EXPECT_EQ(file.iStatus, 0);

    ASSERT_TRUE(Write("new3", 4, "Другое имя"));
    ASSERT_TRUE(file.Commit());
    // Superseded records are included in this search, so finding new3 shows that the commit
    // removed the old one.
    ASSERT_TRUE(file.ReadExpr(3, true));
    EXPECT_EQ(file.strInternalPolish, QStringLiteral("new3"));
    EXPECT_TRUE(file.bOldRecord());  // written under a name the item no longer has
    EXPECT_TRUE(file.DeleteRec(3));
    EXPECT_FALSE(file.ReadExpr(3, false));
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(dir.ReadBytes(QStringLiteral("elev.exp")).isEmpty());
}

TEST_F(ExprFileTest, TruncatedFileReadsAsFailure)
{
    ASSERT_TRUE(Write("p", 15));
    QByteArray bytes = dir.ReadBytes(QStringLiteral("elev.exp"));
    // One missing byte must fail the read instead of yielding a shortened rule.
    bytes.chop(1);
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.exp"), bytes));
    EXPECT_FALSE(file.ReadExpr(3, false));
}

}  // namespace
}  // namespace granary
