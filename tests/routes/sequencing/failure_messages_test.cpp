// The failure line and the short message journal.
#include "routes/sequencing/failure_messages.h"
#include "model/main_window_display.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

TEST(AddJournalMsg, BoundedNewestFirst)
{
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    plant.settings.ShortLogFile_Num = 3;
    for (int k = 1; k <= 4; ++k)
        AddJournalMsg(ctx, QStringLiteral("сообщение %1").arg(k));
    // A reference, so the checks made after the limit is lowered read the list as it is then.
    const QStringList& journal = plant.journal.RecentAlarms;
    ASSERT_EQ(journal.size(), 3);
    EXPECT_EQ(journal[0], QStringLiteral("15.01.2024  10:00:00   сообщение 4"));
    // With a limit of 3 the fourth call pushes out message 1, which leaves 4, 3, 2 from front to
    // back.
    EXPECT_TRUE(journal[2].endsWith(QStringLiteral("сообщение 2")));

    // A limit below 1 still keeps the newest line.
    plant.settings.ShortLogFile_Num = 0;
    AddJournalMsg(ctx, QStringLiteral("последнее"));
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral("   последнее")));
}

TEST(AddJournalMsg, EleventhLineDropsTheOldestOfTen)
{
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    ASSERT_EQ(plant.settings.ShortLogFile_Num, 10);
    for (int k = 1; k <= 11; ++k) {
        // The second equals k, so the time in a journal line tells which call wrote it.
        plant.clock.SetNow(QDateTime(QDate(2024, 1, 15), QTime(10, 0, k)));
        AddJournalMsg(ctx, QStringLiteral("строка %1").arg(k));
    }
    const QStringList& journal = plant.journal.RecentAlarms;
    ASSERT_EQ(journal.size(), 10);
    EXPECT_EQ(journal.first(), QStringLiteral("15.01.2024  10:00:11   строка 11"));
    EXPECT_EQ(journal.last(), QStringLiteral("15.01.2024  10:00:02   строка 2"));
}

TEST(ShowFailureMsg, KeepsTheTextWithItsTime)
{
    for (const char* project : { "elev", "dorv2" }) {
        PlantFixture plant;
        plant.settings.ProjectName = QString::fromLatin1(project);
        // Site does not follow ProjectName by itself, so it is matched again after the name
        // changes.
        plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
        PlantContext ctx = plant.Context();
        ShowFailureMsg(ctx, QStringLiteral("АВАРИЯ"));
        EXPECT_EQ(plant.mainWindow.FailureMsg, QStringLiteral("АВАРИЯ[10:00:00]"));
        EXPECT_EQ(plant.mainWindow.FailureMsgShown, 1);
        EXPECT_TRUE(plant.journal.FailureFlash);
        // Only two sites copy the line to their text board.
        EXPECT_EQ(plant.mainWindow.DisplayMsgPending, QLatin1String(project) == QLatin1String("dorv2")) << project;
    }
}

TEST(ShowFailureMsg, TellsTheWindowOnlyWhenTheLineChanges)
{
    PlantFixture plant;
    PlantContext ctx = plant.Context();
    MainWindowDisplay& w = plant.mainWindow;
    int repaints = 0;
    w.OnFailureLineChange = [&] { ++repaints; };
    // A reaction that repeats its text every tick repaints the line once.
    for (int tick = 0; tick < 5; ++tick) {
        // The clock moves each tick, so the stored message differs by its bracketed time while the
        // caption stays equal; one repaint shows that the time does not count as a change.
        plant.clock.SetNow(QDateTime(QDate(2024, 1, 15), QTime(10, 0, tick)));
        ShowFailureMsg(ctx, QStringLiteral("Авария АС!"));
    }
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(w.FailureCaption, QStringLiteral("Авария АС!"));
    EXPECT_EQ(w.FailureMsg, QStringLiteral("Авария АС![10:00:04]"));
    ShowFailureMsg(ctx, QStringLiteral("Не набран номер конечного силоса!"));
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(w.FailureCaption, QStringLiteral("Не набран номер конечного силоса!"));
    // Acknowledged, the line goes once; the same text again brings it back.
    w.HideFailureLine();
    w.HideFailureLine();
    // Two text changes and the first hide make 3; hiding a hidden line adds nothing.
    EXPECT_EQ(repaints, 3);
    EXPECT_FALSE(w.FailureLineVisible);
    ShowFailureMsg(ctx, QStringLiteral("Не набран номер конечного силоса!"));
    EXPECT_EQ(repaints, 4);
    EXPECT_TRUE(w.FailureLineVisible);
}

}  // namespace
}  // namespace granary::test
