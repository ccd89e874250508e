// The filtration plant's two filters: the stage lists read at start-up by
// name into fixed slots, the selection rules between the filters, the
// machines a selection switches, their line colours and the stage clocks.
#include "sites/ob_tavelunka_f.h"
#include "sites/site_hooks.h"
#include "sites/site_station.h"
#include "support/log_capture.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteCommand;
using test::SiteCommands;
using test::SiteStation;

// One block of the list file, nine lines long: the number first, the name second and the machines,
// parted by blanks, sixth. Tests join blocks in the order the loader is to meet them.
QStringList Block(const QString& name, const QString& motors, const QString& number = QStringLiteral("1"))
{
    return { number, name, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), motors,
        QStringLiteral("ФЛТ"), QString(), QString() };
}

struct Filtration : SiteStation
{
    bool Start(const QStringList& list = {})
    {
        // The list must be on disk before the station starts, because it is read during the start;
        // with an empty list no file is written.
        if (!list.isEmpty() && !folder.WriteLines(QStringLiteral("DATA/Daderivavu__CosinePhi.lst"), list))
            return false;
        if (!SiteStation::Start(QStringLiteral("daderivavu")))
            return false;
        RecordCommands();
        return true;
    }
    FiltrationSite& Site() { return plant->sites.ob_TavelunkaF; }
    // Filters count from 1 here and in Label, but from 0 in FilterStation, StageEntry,
    // LastOpCaption and GetFilterStage.
    void Select(int filter, int stage) { Site().FilterMenuClick(*plant, filter, stage); }
    qint32 LineColor(int number) const
    {
        // Lines are numbered from 1 in the tests and from 0 in the layout. The first segment of
        // the line answers for it, and -1 means that the line is not drawn.
        for (const MimicLineSegment& segment : plant->mimic.Layout->Segments)
            if (segment.Line == number - 1)
                return segment.Color;
        return -1;
    }
    QString Label(int filter) { return plant->mainWindow.RouteLabel(filter).Caption; }
};

TEST(FiltrationList, NamesFixTheirSlots)
{
    Filtration f;
    QStringList list;
    list << Block(QStringLiteral("1_вкл_намыв"), QStringLiteral("10 11"));
    // The x is no number and is dropped alone; 21 and 20 stay in the order written.
    list << Block(QStringLiteral("2_выкл_сушка"), QStringLiteral("21 x 20"));
    list << Block(QStringLiteral("2_выкл_прочее"), QStringLiteral("20"));  // no stage keyword: the next slot
    list << Block(QStringLiteral("1_вкл_слив"), QStringLiteral("11"), QStringLiteral("нет"));  // skipped
    list << Block(QStringLiteral("1_вкл_сушка"), QStringLiteral("10"), QStringLiteral("5"));
    ASSERT_TRUE(f.Start(list));
    const FiltrationSite& site = f.Site();
    // Filter 1's switch-on lists sit at twice their stage number: stage 2 in slot 4, stage 5 in
    // slot 10.
    EXPECT_EQ(site.Entry(4).Name, QStringLiteral("1_вкл_намыв"));
    EXPECT_EQ(site.Entry(4).Motors, (std::vector<qint16> { 10, 11 }));
    EXPECT_EQ(site.Entry(25).Motors, (std::vector<qint16> { 21, 20 }));
    // This block took slot 25, so the one after it, without a stage keyword, goes to 26.
    EXPECT_EQ(site.Entry(26).Name, QStringLiteral("2_выкл_прочее"));
    // A block whose number cannot be read leaves its slot empty, yet the block after it is still
    // loaded.
    EXPECT_TRUE(site.Entry(8).Name.isEmpty());
    EXPECT_EQ(site.Entry(10).Number, 5);
    // Not the four blocks loaded, nor the highest slot filled, 26: the count is one more than slot
    // 10, which the last block took.
    EXPECT_EQ(site.CosinePhiCount(), 11);
}

TEST(FiltrationList, DamagedBlocksStopTheLoadAndLongListsAreNamed)
{
    QStringList longList;
    // Two machines more than the 64 a selection switches; the entry keeps all 66, and the log
    // names the two left over.
    for (int k = 0; k < 66; ++k)
        longList << QStringLiteral("10");
    {
        // The capture has to exist before Start, as the list is read and its messages are logged
        // there.
        test::LogCapture log("granary.sites.filter");
        Filtration f;
        ASSERT_TRUE(f.Start(Block(QStringLiteral("1_вкл_заполнение"), longList.join(QLatin1Char(' ')))
            + Block(QStringLiteral("короткое"), QStringLiteral("11"))
            + Block(QStringLiteral("1_вкл_намыв"), QStringLiteral("11"))));
        EXPECT_EQ(f.Site().Entry(2).Motors.size(), 66u);
        EXPECT_TRUE(f.Site().Entry(4).Motors.empty()) << "loading stopped at the two-part name";
        ASSERT_EQ(log.Lines().size(), 2);
        EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("not switched: 10 10"))) << qPrintable(log.Lines()[0]);
        EXPECT_TRUE(log.Lines()[1].contains(QStringLiteral("block 2"))) << qPrintable(log.Lines()[1]);
        // A selection switches the first 64 of them.
        f.s->settings.WorkMode = false;
        SiteCommands().clear();
        f.Select(1, 1);
        EXPECT_EQ(SiteCommands().size(), 64u);
    }
    // Both numbers lie outside qint16, -32768 to 32767. Unlike a word that is no number, they cost
    // the whole entry: even the valid 11 before them is not kept.
    for (const QString& bad : { QStringLiteral("40000"), QStringLiteral("-40000") }) {
        Filtration f;
        ASSERT_TRUE(f.Start(Block(QStringLiteral("1_вкл_заполнение"), QStringLiteral("10"))
            + Block(QStringLiteral("1_вкл_намыв"), QStringLiteral("11 ") + bad)));
        EXPECT_EQ(f.Site().Entry(2).Motors, (std::vector<qint16> { 10 })) << "entries before the stop stay";
        EXPECT_TRUE(f.Site().Entry(4).Motors.empty());
    }
}

TEST(FiltrationCycle, TheOtherFiltersStageLimitsTheChoice)
{
    Filtration f;
    ASSERT_TRUE(f.Start());
    FiltrationSite& site = f.Site();
    // Brings filter 2 to stage 3, the state that limits filter 1 in the checks below.
    for (int stage : { 1, 2, 3 })
        f.Select(2, stage);
    ASSERT_EQ(site.FilterStation(1).Stage, 3);
    EXPECT_FALSE(site.GetFilterStage(0, 3));
    f.Select(1, 3);
    EXPECT_FALSE(site.FilterStation(0).Active) << "a refused selection does nothing";
    // Stage 4 is open to filter 1 although it has been through no earlier stage. The station
    // changes at once, while the menus need the ticks below.
    f.Select(1, 4);
    EXPECT_EQ(site.FilterStation(0).Stage, 4);
    f.Tick();  // the menus are refreshed with the clocks
    f.Tick();
    f.Tick();
    for (int stage : { 1, 2, 4 })
        EXPECT_FALSE(site.StageEntry(1, stage).Enabled) << stage;
    EXPECT_TRUE(site.StageEntry(1, 0).Enabled);
    EXPECT_TRUE(site.StageEntry(1, 3).Checked);
    // Three refusals: filter 2 cannot go back to stage 1 now, index 2 is no filter, and the stages
    // end at 5.
    EXPECT_FALSE(site.GetFilterStage(1, 1));
    EXPECT_FALSE(site.GetFilterStage(2, 1));
    EXPECT_FALSE(site.GetFilterStage(0, 6));
}

TEST(FiltrationCycle, WaitingResumesTheCycleAfterTheStageLeft)
{
    Filtration f;
    ASSERT_TRUE(f.Start());
    FiltrationSite& site = f.Site();
    EXPECT_EQ(site.LastOpCaption(0), QStringLiteral("предп.операция"));
    f.Select(1, 1);
    f.Select(1, 2);
    EXPECT_EQ(site.LastOpCaption(0), QStringLiteral("ЗАПОЛНЕНИЕ"));
    // Stage 0 is waiting. The stage just left, 2, becomes the last operation, and the one after
    // it, 3, the next.
    f.Select(1, 0);
    EXPECT_EQ(site.LastOpCaption(0), QStringLiteral("НАМЫВ"));
    EXPECT_EQ(site.FilterStation(0).NextStage, 3);
    // Called directly, so the menus are up to date without a tick; while waiting, only waiting
    // itself and the next stage can be chosen.
    site.RefreshFilterMenus();
    for (int stage = 0; stage < 6; ++stage)
        EXPECT_EQ(site.StageEntry(0, stage).Enabled, stage == 0 || stage == 3) << stage;
    // After drying the cycle starts again with filling.
    for (int stage : { 3, 4, 5, 0 })
        f.Select(1, stage);
    EXPECT_EQ(site.FilterStation(0).NextStage, 1);
}

TEST(FiltrationCycle, StageClockShowsEvenSeconds)
{
    Filtration f;
    ASSERT_TRUE(f.Start());
    f.Select(1, 3);
    // The label is written by the selection itself, before any tick, and in another form than the
    // running clock.
    EXPECT_EQ(f.Label(1), QStringLiteral("ФИЛЬТРАЦИЯ\n00:00:00"));
    EXPECT_EQ(f.plant->mainWindow.RouteLabel(1).BackColor, VbRgb(0, 255, 255));
    const QDateTime start = f.Site().FilterStation(0).StartTime;
    // Moves the clock to a time counted from the stage's start and ticks once. The order of the
    // calls matters, since an odd second leaves the label of the call before.
    const auto at = [&](qint64 seconds) {
        f.clock.SetNow(start.addSecs(seconds));
        TickFilterCycle(*f.plant);
        return f.Label(1);
    };
    // 3724 s is 1 h, 2 min and 4 s; 3725 is odd and changes nothing, 3726 shows 06.
    EXPECT_EQ(at(3724), QStringLiteral("ФИЛЬТРАЦИЯ\n01ч 02м 04с"));
    EXPECT_EQ(at(3725), QStringLiteral("ФИЛЬТРАЦИЯ\n01ч 02м 04с"));
    EXPECT_EQ(at(3726), QStringLiteral("ФИЛЬТРАЦИЯ\n01ч 02м 06с"));
    // Hours run on past 99 and do not turn into days.
    EXPECT_EQ(at(100 * 3600 + 8), QStringLiteral("ФИЛЬТРАЦИЯ\n100ч 00м 08с"));
    // The short name is filled up with blanks to 10 characters, the length of ФИЛЬТРАЦИЯ.
    EXPECT_EQ(FiltrationSite::StageClockText(QStringLiteral("СЛИВ"), 62), QStringLiteral("СЛИВ      \n00ч 01м 02с"));
    EXPECT_TRUE(f.Label(2).isEmpty()) << "an idle filter keeps its label";
}

TEST(FiltrationCycle, SelectionSwitchesItsListsAndBrightensTheirLines)
{
    Filtration f;
    // Machine 600 gets no command, and its place in the list does not keep the off-list from being
    // switched.
    ASSERT_TRUE(f.Start(Block(QStringLiteral("1_вкл_заполнение"), QStringLiteral("10 600"))
        + Block(QStringLiteral("1_выкл_заполнение"), QStringLiteral("11"))
        + Block(QStringLiteral("2_выкл_сушка"), QStringLiteral("20 21"))));
    f.s->settings.WorkMode = true;
    SiteCommands().clear();
    f.Select(1, 1);
    // The on-list goes first, with 255 and 5000, then the off-list with 0 and 3000. With WorkMode
    // set they are recorded as switch, without it as demo.
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "switch", 10, 255, 5000 }, { "switch", 11, 0, 3000 } }));
    EXPECT_EQ(f.LineColor(1), VbRgb(200, 0, 255)) << "zero stays, the rest + 100 up to 255";
    EXPECT_EQ(f.LineColor(2), VbRgb(200, 160, 0)) << "the off-list keeps its own colour";

    // An empty on-list only switches off.
    f.s->settings.WorkMode = false;
    SiteCommands().clear();
    f.Select(2, 5);
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "demo", 20, 0, 3000 }, { "demo", 21, 0, 3000 } }));
    EXPECT_EQ(f.LineColor(3), VbRgb(180, 180, 180));
    EXPECT_EQ(f.LineColor(4), VbRgb(0, 0, 0));
}

}  // namespace
}  // namespace granary
