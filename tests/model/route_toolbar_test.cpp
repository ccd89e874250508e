// The workplace toolbar read from the project's toolbar file.
#include "startup/project_writer.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/temp_station.h"
#include "model/route_toolbar.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

struct ToolbarFile
{
    bool Load(int routes, const QString& project = QStringLiteral("elev"), qint16 perLine = 12)
    {
        QByteArray data;
        // The file is simply the packed records one after another, so the place in the array
        // decides which route a record belongs to.
        for (const ToolbarRecord& r : records)
            data += PackToolbarRecord(r);
        // EXPECT, not ASSERT, because this function returns bool and ASSERT compiles only where a
        // plain return does.
        EXPECT_TRUE(dir.WriteBytes(QStringLiteral("elev.tol"), data));
        return LoadToolbar(dir.FilePath(QStringLiteral("elev")), project, routes, perLine, toolbars, dialogs, end);
    }

    test::TempStation dir;
    std::array<ToolbarRecord, ToolbarRecords> records {};
    RouteToolbars toolbars;
    test::ScriptedDialogService dialogs;
    test::RecordingProgramEnd end;
};

TEST(RouteToolbar, WorkplacesOfTheConfiguredRoutes)
{
    ToolbarFile f;
    f.records[0].Name = QStringLiteral("  Приёмка  ");
    f.records[0].Picture = 7;
    f.records[0].AltPictures = 1;
    f.records[0].AddBranchOn = 1;
    f.records[1].SkipRepairCheck = 1;
    f.records[2].Picture = 0;
    f.records[3].Name = QStringLiteral("не показан");
    // Three routes, two buttons per line: record 3 is read but lies beyond the last route.
    ASSERT_TRUE(f.Load(3, QStringLiteral("elev"), 2));
    const auto& w = f.toolbars.Workplaces;
    // With AltPictures set, the stored picture 7 comes out as 32. A stored 0 means no choice and
    // gives the route's own number, so index 2 shows picture 3.
    EXPECT_EQ(w[0].Picture, 32);
    EXPECT_EQ(w[0].StartToolTip, QStringLiteral("Приёмка"));
    EXPECT_EQ(w[0].StopToolTip, QStringLiteral("НЕМЕДЛЕННЫЙ СТОП: Приёмка"));
    EXPECT_EQ(w[2].Picture, 3);
    EXPECT_TRUE(w[2].Visible && w[2].Enabled);
    EXPECT_FALSE(w[3].Visible);
    EXPECT_EQ(f.toolbars.Toolbars[3].Name.trimmed(), QStringLiteral("не показан"));  // read, not shown
    // Record 1 sets the second flag; the entries not listed are value-initialised to false.
    EXPECT_EQ(f.toolbars.NoRepairCheck, (std::array<bool, 24> { false, true }));
    EXPECT_TRUE(f.toolbars.AddBranchEnabled);
    EXPECT_EQ(f.toolbars.Toolbar2Widenings, 2);
    EXPECT_EQ(f.dialogs.Count(), 0);
}

TEST(RouteToolbar, OnePlantShowsNoWorkplaceButtons)
{
    ToolbarFile f;
    ASSERT_TRUE(f.Load(3, QStringLiteral("dorv3")));
    // Same records and route count as a normal project; the project name alone hides the buttons.
    // The widenings are still counted: 3 here with twelve per line, against 2 above with two per
    // line.
    EXPECT_FALSE(f.toolbars.Workplaces[0].Visible);
    EXPECT_EQ(f.toolbars.Toolbar2Widenings, 3);
}

TEST(RouteToolbar, ShortFileReadsAsEmptyRecords)
{
    ToolbarFile f;
    f.records[0].RouteKind = 1;
    const QByteArray one = PackToolbarRecord(f.records[0]);
    // Cuts the file inside the first record, so RouteKind and the other 23 routes have no bytes at
    // all. The load still succeeds, and route 24 falls back to its own number as picture.
    ASSERT_TRUE(f.dir.WriteBytes(QStringLiteral("elev.tol"), one.left(60)));
    ASSERT_TRUE(LoadToolbar(
        f.dir.FilePath(QStringLiteral("elev")), QStringLiteral("elev"), 24, 12, f.toolbars, f.dialogs, f.end));
    EXPECT_EQ(f.toolbars.Toolbars[0].RouteKind, 0);  // past the 60 bytes the file holds
    EXPECT_EQ(f.toolbars.Workplaces[23].Picture, 24);
}

}  // namespace
}  // namespace granary
