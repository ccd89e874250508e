// The bunker scale settings and the route purge time.
#include "commands/scale_set.h"
#include "model/blast_time_file.h"
#include "fieldbus/field_bus_images.h"
#include "model/site_profile.h"
#include "support/plant_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Exercises the scale settings logic and the purge time functions against an in-memory plant, with
// no window shown. A scale test builds a ScalePlant, writes raw fields into the bunker's equipment
// record, calls Load, and then checks the view or what a click stored in the record. The record
// has to be filled before Load, which takes the limits and defaults from it. The purge time test
// works in a temporary folder and checks the file's bytes together with the setting.
constexpr int Bunker = 6;

struct ScalePlant : PlantFixture
{
    explicit ScalePlant(const QString& project = QStringLiteral("Elevator"))
    {
        settings.ProjectName = project;
        settings.Site = MatchSiteProfile(project);
        EquipRecord& eq = AddItem(Bunker, 11, 0);
        // Controller 3 is index 2 in the bus and scale images, which is where the debug mass test
        // looks.
        eq.Chan[0].Controller = 3;
    }
    EquipRecord& Eq() { return tables.Equip[Bunker]; }
    // This initializer runs before the constructor body, so the context already exists when the
    // project, site and item are filled in.
    PlantContext ctx = Context();
};

TEST(ScaleSet, LimitsComeFromTheUpperLimitAndItsLowerOne)
{
    struct Case
    {
        qint16 param330, stopPause;
        int low, high;
    };
    // A zero upper limit gives 100 to 200 even with 170 in Param328; 900 with 300 gives 300 to
    // 900.
    const Case cases[] = { { 0, 0, 100, 200 }, { 0, 170, 100, 200 }, { 150, 100, 50, 150 }, { 900, 300, 300, 900 } };
    for (const Case& c : cases) {
        ScalePlant plant;
        plant.Eq().Param330 = c.param330;
        plant.Eq().Param328 = c.stopPause;
        ScaleSetLogic window(plant.ctx, Bunker);
        window.Load();
        const ScaleSetView& v = window.View();
        EXPECT_EQ(v.Row3.Min, c.low) << c.param330 << "/" << c.stopPause;
        EXPECT_EQ(v.Row3.Max, c.high) << c.param330;
        EXPECT_EQ(v.Row2.Max, c.high) << c.param330;
    }
}

TEST(ScaleSet, EmptyMassesTakeTheirDefaultsInMemory)
{
    ScalePlant plant;
    plant.Eq().Param330 = 900;
    ScaleSetLogic window(plant.ctx, Bunker);
    window.Load();
    // Load itself writes the defaults into the record; no click is needed.
    EXPECT_EQ(plant.Eq().Param326, 500);
    EXPECT_EQ(plant.Eq().Param324, 100);
    EXPECT_EQ(window.View().Row3.Value, 500);
    EXPECT_EQ(window.View().Row2.Value, 100);
}

TEST(ScaleSet, TensOfKilogramsRoundHalvesToEvenAndReachTheScanAtOnce)
{
    ScalePlant plant(QStringLiteral("tolmarek2"));
    plant.Eq().Param330 = 90;
    plant.Eq().Param324 = 50;
    plant.Eq().Flags = 8;
    ScaleSetLogic window(plant.ctx, Bunker);
    window.Load();
    EXPECT_EQ(window.View().Row2.Value, 500);
    EXPECT_TRUE(window.View().chkMass);
    // 855 is 85.5 tens, a tie that goes to the even 86, so the mass reads back as 860. The second
    // argument, the maximum, is stored unscaled as 700.
    ASSERT_TRUE(window.commSet_Click(QStringLiteral("855"), 700));
    EXPECT_EQ(plant.Eq().Param324, 86);
    EXPECT_EQ(plant.Eq().Param326, 700);
    EXPECT_EQ(plant.tables.EquipState[Bunker].Total, 860);
    ScaleSetLogic again(plant.ctx, Bunker);
    again.Load();
    EXPECT_EQ(again.View().Row2.Value, 860);
}

TEST(ScaleSet, ARefusedCompletionMassIsCorrectedAndNothingStored)
{
    struct Case
    {
        const char* text;
        const char* shown;
    };
    // Above the limit shows 900, below it shows 100, and text that is no number brings back the
    // stored 300.
    const Case cases[] = { { "5000", "900" }, { "20", "100" }, { "много", "300" } };
    for (const Case& c : cases) {
        ScalePlant plant;
        plant.Eq().Param330 = 900;
        plant.Eq().Param324 = 300;
        ScaleSetLogic window(plant.ctx, Bunker);
        window.Load();
        EXPECT_FALSE(window.commSet_Click(QString::fromUtf8(c.text), 600)) << c.text;
        EXPECT_EQ(window.View().Row2.Text, QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(plant.Eq().Param324, 300) << c.text;
        EXPECT_EQ(plant.Eq().Param326, 600) << c.text << ": the maximum is taken first";
    }
}

TEST(ScaleSet, AnM2000TaskStaysBetweenItsLowestAndHighest)
{
    struct Case
    {
        const char* text;
        float stored;
    };
    // Unlike the completion mass, a task out of range is clamped and stored: 9000 becomes 5000 and
    // 100 becomes 150. Text without a number keeps 1234.
    const Case cases[] = { { "9000", 5000 }, { "150", 150 }, { "2500,7", 2500 }, { "100", 150 }, { "x", 1234 } };
    for (const Case& c : cases) {
        ScalePlant plant;
        EquipRecord& eq = plant.Eq();
        eq.LocalControl = 3;
        eq.RepairMark = 5000;
        eq.ScaleParam = 150;
        eq.SystemNum = 50;
        eq.Scale = 1234;
        ScaleSetLogic window(plant.ctx, Bunker);
        window.Load();
        EXPECT_FALSE(window.View().Row3.Visible);
        EXPECT_EQ(window.View().Row2.Value, 1234);
        EXPECT_EQ(window.View().txtDiscrett, QStringLiteral("50"));
        window.commSet_Click(QString::fromLatin1(c.text), 0);
        EXPECT_EQ(eq.Scale, c.stored) << c.text;
    }
}

TEST(ScaleSet, TheDebugMassIsANewTerminalReadingInDemonstration)
{
    ScalePlant plant;
    ScaleSetLogic window(plant.ctx, Bunker);
    window.Load();
    EXPECT_TRUE(window.View().DebugVisible);
    window.cmdDebugMass_Click(QStringLiteral("1250"));
    EXPECT_TRUE(plant.busImages.AswikState.At(2));
    EXPECT_EQ(plant.busImages.AswikText.At(2), QStringLiteral("1250"));
    EXPECT_EQ(plant.busImages.AswikWeight.At(2), 1250.0);
    EXPECT_EQ(plant.tables.Images.ScaleData.At(2, 0, 5).toDouble(), 1250.0);
    window.cmdDebugMass_Click(QStringLiteral("abc"));
    // Unreadable text counts as zero and replaces the earlier 1250 instead of leaving it.
    EXPECT_EQ(window.View().txtDebugMass, QStringLiteral("0"));
    EXPECT_EQ(plant.busImages.AswikWeight.At(2), 0.0);
}

TEST(TimeOfBlast, TheWindowWritesTheFileAndTheTimeAtOnce)
{
    // A leading space takes the place of the sign, so 30 and -5 both fill three characters before
    // the closing space.
    EXPECT_EQ(TimeOfBlastLine(30), QByteArray(" 30 \r\n"));
    EXPECT_EQ(TimeOfBlastLine(-5), QByteArray("-5 \r\n"));

    ScalePlant plant;
    QTemporaryDir dir;
    // The time file lies in DATA below the program folder, so the folder must exist before the
    // first write.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DATA")));
    plant.ctx.programFolder = dir.path();
    // No file: the spinner starts at 10 and the time stays as it was.
    EXPECT_EQ(LoadBlastWindow(plant.ctx, 70), 10);
    EXPECT_EQ(plant.settings.blast.BlastSeconds, 0);

    ASSERT_TRUE(SetTimeOfBlast(plant.ctx, 60));
    EXPECT_EQ(plant.settings.blast.BlastSeconds, 60);
    QFile file(dir.path() + QStringLiteral("/DATA/TimeOfBlast.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(" 60 \r\n"));
    file.close();
    // The file's 60 wins over the 10 passed in.
    EXPECT_EQ(LoadBlastWindow(plant.ctx, 10), 60);

    // A time the spinner cannot show is still the purge time.
    ASSERT_TRUE(SetTimeOfBlast(plant.ctx, 200));
    EXPECT_EQ(LoadBlastWindow(plant.ctx, 30), 30);
    EXPECT_EQ(plant.settings.blast.BlastSeconds, 200);
}

}  // namespace
}  // namespace granary::test
