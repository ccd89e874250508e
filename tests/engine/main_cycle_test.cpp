// The timers of the main cycle: tick arithmetic, blink phase, route countdowns,
// and the per-minute and hourly work.
#include "engine/engine.h"
#include "model/plan_file.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "util/cp1251.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary {
namespace {

class MainCycleTest : public ::testing::Test
{
protected:
    MainCycleTest() { test::TestApp(); }

    test::PlantFixture plant { 31 };
};

// Counts route-cycle ticks and the cycle time each one saw.
class CountingProcessors : public ElementProcessors
{
public:
    explicit CountingProcessors(const CycleState& cycle)
        : cycle_(cycle)
    {
    }
    void ProcessMotor(PlantContext&, int) override { seen.push_back(cycle_.CycleTimeMs); }
    std::vector<qint32> seen;

private:
    const CycleState& cycle_;
};

TEST_F(MainCycleTest, TickArithmeticAndBlinkPeriod)
{
    struct Case
    {
        const char* name;
        bool workMode;
        int intervalMs;
        qint32 speedFactor;
        qint32 cycleTimeMs;
        std::vector<int> blinkTicks;  // 1-based ticks on which the blink phase turns, of the first 12
    };
    const Case cases[] = {
        { "work 100 ms", true, 100, 5, 100, { 6, 12 } },
        { "demo 200 ms x5", false, 200, 5, 1000, { 3, 6, 9, 12 } },
        { "demo 250 ms x1", false, 250, 1, 250, { 3, 6, 9, 12 } },
        { "work 500 ms", true, 500, 1, 500, { 2, 4, 6, 8, 10, 12 } },
    };
    for (const Case& c : cases) {
        test::PlantFixture p { 3 };
        p.settings.WorkMode = c.workMode;
        p.settings.SpeedFactor = c.speedFactor;
        p.AddItem(1, 1, 15);
        Engine engine(p.Context());
        CountingProcessors counting(p.cycle);
        engine.SetProcessors(counting);
        engine.SetTimer1Interval(c.intervalMs);
        std::vector<int> blinks;
        for (int tick = 1; tick <= 12; ++tick) {
            const bool before = engine.BlinkPhase();
            engine.Timer1_Timer();
            if (engine.BlinkPhase() != before)
                blinks.push_back(tick);
        }
        EXPECT_EQ(blinks, c.blinkTicks) << c.name;
        EXPECT_EQ(counting.seen, std::vector<qint32>(12, c.cycleTimeMs)) << c.name;
        EXPECT_TRUE(engine.Timer2Enabled()) << c.name;
    }
}

TEST_F(MainCycleTest, NoRouteCycleBeforeStartUpIsDone)
{
    plant.AddItem(1, 1, 15);
    CountingProcessors counting(plant.cycle);
    Engine engine(plant.Context());
    engine.SetProcessors(counting);
    engine.SetTimer1Interval(100);

    plant.cycle.CycleEnabled = false;
    engine.Timer1_Timer();
    plant.cycle.CycleEnabled = true;
    plant.cycle.PlanLoaded = false;
    engine.Timer1_Timer();
    EXPECT_TRUE(counting.seen.empty());
    EXPECT_FALSE(engine.Timer2Enabled());

    plant.cycle.PlanLoaded = true;
    engine.Timer1_Timer();
    EXPECT_EQ(counting.seen.size(), 1u);
    EXPECT_TRUE(engine.Timer2Enabled());
}

TEST_F(MainCycleTest, StartAndStopAsTheStartUpDoes)
{
    plant.settings.MainTickMs = 250;
    plant.cycle.CycleEnabled = false;
    Engine engine(plant.Context());
    engine.Start();
    EXPECT_TRUE(engine.Timer1Enabled());
    EXPECT_EQ(engine.Timer1Interval(), 250);
    EXPECT_TRUE(plant.cycle.CycleEnabled);
    EXPECT_FALSE(engine.Timer2Enabled()) << "waits for the first route-cycle tick";

    engine.StopTimers();
    EXPECT_FALSE(engine.Timer1Enabled());
    EXPECT_FALSE(plant.cycle.CycleEnabled);

    plant.settings.MainTickMs = 0;
    engine.Start();
    EXPECT_FALSE(engine.Timer1Enabled()) << "no tick, no main timer";
}

TEST_F(MainCycleTest, RouteCountdowns)
{
    plant.AddRoutes(3);
    plant.AddItem(5, 3, 21);
    plant.AddItem(6, 3, 21);
    plant.tables.EquipState[5].SensorWarn = 0x80;
    plant.tables.EquipState[6].SensorWarn2 = 7;
    auto& routes = plant.tables.Routes;
    // Route 1: preparation of 250 ms of countdown left, and a joint display ending.
    routes[0].PrepareDelay = 10;
    routes[0].TimerPrepare = 250;
    routes[0].Joint = 2;
    routes[0].JointTimer = 150;
    routes[0].Flaps.Count = 2;
    routes[0].Flaps.Items[0] = 5 + 1024;  // flap 5 at position 1
    routes[0].Flaps.Items[1] = 6;
    routes[0].Equipment.Count = 1;
    routes[0].Equipment.Items[0] = 6 + 1024;  // a two-way flap is drawn only with its position
    // Route 2: a mill route with a step countdown that the mill sequences own.
    routes[1].Kind = 1;
    routes[1].Timer = 500;
    routes[1].PrepareDelay = 5;
    routes[1].TimerPrepare = 100;
    // Route 3: a step countdown.
    routes[2].Timer = 250;

    Engine engine(plant.Context());
    engine.SetTimer1Interval(100);
    plant.settings.WorkMode = true;
    for (int tick = 0; tick < 4; ++tick)
        engine.Timer1_Timer();

    // The preparation step ran on the third tick and ended the preparation,
    // its countdown with it.
    EXPECT_EQ(routes[0].PrepareDelay, 0);
    EXPECT_EQ(routes[0].TimerPrepare, 0);
    // The joint display ended once: redrawn in state 7, flap warnings swapped once.
    EXPECT_EQ(routes[0].Joint, 0);
    EXPECT_EQ(routes[0].LineList.LineMode, 7);
    EXPECT_EQ(plant.mimic.Element(6)->PictureState, 7);
    EXPECT_EQ(plant.tables.EquipState[5].SensorWarn, 0);
    EXPECT_EQ(plant.tables.EquipState[5].SensorWarn2, 0x80);
    EXPECT_EQ(plant.tables.EquipState[6].SensorWarn, 7);
    // The mill route's step countdown is not touched by the cycle; its
    // preparation, with nothing to set, is found done by the supervision and
    // ended, its countdown with it.
    EXPECT_EQ(routes[1].Timer, 500);
    EXPECT_EQ(routes[1].PrepareDelay, 0);
    EXPECT_EQ(routes[1].TimerPrepare, 0);
    // The step countdown runs out and stays at 0.
    EXPECT_EQ(routes[2].Timer, 0);
}

TEST_F(MainCycleTest, BlinkRecoloursRouteLabels)
{
    plant.AddRoutes(3);
    auto& routes = plant.tables.Routes;
    routes[0].Status = 4;
    routes[1].FlagPanel = 2;
    routes[2].Kind = 1;
    routes[2].Status = 4;
    plant.mainWindow.RouteLabel(1).BackColor = VbRed;
    plant.mainWindow.RouteLabel(2).BackColor = VbRed;
    plant.mainWindow.RouteLabel(3).BackColor = VbRed;
    plant.routeCycle.RouteRedrawPending = true;
    routes[0].Equipment.Count = 1;
    routes[0].Equipment.Items[0] = 4;
    Engine engine(plant.Context());

    engine.BlinkRouteLabels();
    EXPECT_EQ(plant.mainWindow.RouteLabel(1).BackColor, VbRgb(0, 255, 0));
    EXPECT_EQ(plant.mainWindow.RouteLabel(2).BackColor, VbRgb(128, 128, 128));
    EXPECT_EQ(plant.mainWindow.RouteLabel(3).BackColor, VbRed) << "mill routes keep their label";
    EXPECT_FALSE(plant.mainWindow.RouteLabel(2).Enabled);
    EXPECT_EQ(plant.mimic.Element(4)->PictureState, 7) << "running route redrawn";
    EXPECT_FALSE(plant.routeCycle.RouteRedrawPending);

    engine.BlinkRouteLabels();
    EXPECT_FALSE(plant.mainWindow.RouteLabel(2).Enabled) << "blinks at half the blink rate";
    engine.BlinkRouteLabels();
    EXPECT_TRUE(plant.mainWindow.RouteLabel(2).Enabled);
}

TEST_F(MainCycleTest, BlinkWithoutRoutesSkipsEveryOtherPhase)
{
    plant.routeCycle.RouteRedrawPending = true;
    Engine engine(plant.Context());
    engine.BlinkRouteLabels();  // phase on: ends before the redraw
    EXPECT_TRUE(plant.routeCycle.RouteRedrawPending);
    engine.BlinkRouteLabels();
    EXPECT_FALSE(plant.routeCycle.RouteRedrawPending);
}

TEST_F(MainCycleTest, BellTimerShowsTheClock)
{
    plant.clock.SetNow(QDateTime(QDate(2024, 3, 1), QTime(7, 5, 9)));
    Engine engine(plant.Context());
    engine.Timer_Bell_Timer();
    EXPECT_EQ(plant.mainWindow.lblTime, QStringLiteral("07:05:09"));
}

class MinuteWorkTest : public MainCycleTest
{
protected:
    MinuteWorkTest()
    {
        plant.settings.DataPath = folder.Path() + QLatin1Char('/');
        plant.settings.ProjectName = QStringLiteral("elev");
        plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
        plant.settings.ProjectBase = plant.settings.DataPath + QStringLiteral("elev");
        plant.AddItem(30, 1, 15).Name = QStringLiteral("Нория 30").leftJustified(32);
        plant.tables.Equip[30].AuxParams[2] = 41;
        plant.tables.Equip[30].TimeParam = 12;
        PlanHeaderRecord header;
        header.PlanPresent = 1;
        header.CapacityCode = 511;
        EXPECT_TRUE(WritePlanFile(PlanPath(), header, plant.tables.Equip));
    }

    QString PlanPath() const { return folder.FilePath(QStringLiteral("elev.pln11")); }
    QString HistoryPath() const { return folder.FilePath(QStringLiteral("HistStatus.dt")); }
    void At(int h, int m, int s, int ms = 0) { plant.clock.SetNow(QDateTime(QDate(2024, 5, 6), QTime(h, m, s, ms))); }

    test::TempStation folder;
};

TEST_F(MinuteWorkTest, StatusHistoryOncePerMinute)
{
    Engine engine(plant.Context());
    At(10, 14, 59, 700);
    engine.Timer2_Timer();
    EXPECT_FALSE(QFile::exists(HistoryPath()));

    At(10, 15, 0, 100);
    engine.Timer2_Timer();
    ASSERT_TRUE(QFile::exists(HistoryPath()));
    // Every slot 0..EquipCount, the route blocks and the time of the save.
    EXPECT_EQ(QFile(HistoryPath()).size(),
        (plant.tables.EquipCount + 1) * EquipStatePackedSize + plant.tables.RouteCount * 1594 + 8);

    // A second tick in the same second does not save again.
    QFile::remove(HistoryPath());
    At(10, 15, 0, 900);
    engine.Timer2_Timer();
    EXPECT_FALSE(QFile::exists(HistoryPath()));

    At(10, 16, 0, 300);
    engine.Timer2_Timer();
    EXPECT_TRUE(QFile::exists(HistoryPath()));
}

TEST_F(MinuteWorkTest, HourCounterRaisedOnceAndOnlyItsBytesWritten)
{
    QFile planFile(PlanPath());
    ASSERT_TRUE(planFile.open(QIODevice::ReadOnly));
    const QByteArray original = planFile.readAll();
    planFile.close();

    // Unsaved changes of the slot stay in memory and out of the file.
    plant.tables.Equip[30].TimeParam = 99;
    plant.tables.Equip[30].Name = QStringLiteral("Изменено").leftJustified(32);

    Engine engine(plant.Context());
    At(11, 0, 0, 50);
    engine.Timer2_Timer();
    At(11, 0, 0, 850);
    engine.Timer2_Timer();

    EXPECT_EQ(plant.tables.Equip[30].AuxParams[2], 42);
    EXPECT_EQ(plant.tables.Equip[30].TimeParam, 99);
    EXPECT_EQ(plant.tables.Equip[30].Name, QStringLiteral("Изменено").leftJustified(32));

    ASSERT_TRUE(planFile.open(QIODevice::ReadOnly));
    const QByteArray after = planFile.readAll();
    ASSERT_EQ(after.size(), original.size());
    int changed = 0;
    for (qsizetype k = 0; k < after.size(); ++k) {
        if (after[k] != original[k]) {
            ++changed;
            EXPECT_TRUE(k == 30 * 636 + 190 || k == 30 * 636 + 191) << "byte " << k;
        }
    }
    EXPECT_EQ(changed, 1);
    const auto stored = ReadEquipRecord(PlanPath(), 30);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->AuxParams[2], 42);
    EXPECT_EQ(stored->TimeParam, 12);

    // The next hour raises it again.
    At(12, 0, 0, 400);
    engine.Timer2_Timer();
    EXPECT_EQ(ReadEquipRecord(PlanPath(), 30)->AuxParams[2], 43);
}

TEST_F(MinuteWorkTest, HourCounterWithoutPlanFileStaysInMemory)
{
    QFile::remove(PlanPath());
    Engine engine(plant.Context());
    At(13, 0, 0);
    engine.Timer2_Timer();
    EXPECT_EQ(plant.tables.Equip[30].AuxParams[2], 42);
    EXPECT_FALSE(QFile::exists(PlanPath()));
}

TEST_F(MinuteWorkTest, TextBoardMessageDoesNotSwallowTheMinute)
{
    plant.settings.ProjectName = QStringLiteral("dorv2");
    plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
    std::vector<QString> board;
    // Without the board's character table the text travels in cp1251, after
    // the 14-byte header and before the blanks around the time.
    plant.displayBoard.sendBoardPacket = [&](const QByteArray& packet) {
        board.push_back(FromCp1251(packet.mid(14)).section(QStringLiteral("       "), 0, 0));
        return true;
    };
    plant.mainWindow.FailureMsg = QStringLiteral("АВАРИЯ");
    plant.mainWindow.FailureMsgShown = 1;
    plant.mainWindow.DisplayMsgPending = true;
    Engine engine(plant.Context());

    At(10, 20, 0, 200);
    engine.Timer2_Timer();
    EXPECT_EQ(board, std::vector<QString> { QStringLiteral("АВАРИЯ") }) << "sent once, no refresh on top";
    EXPECT_FALSE(plant.mainWindow.DisplayMsgPending);
    EXPECT_TRUE(QFile::exists(HistoryPath()));

    // A received text replaces the message and goes to the board; at second 30
    // the board is refreshed as well.
    plant.displayBoard.DisplayTextReceived = true;
    plant.displayBoard.DisplayTextIn = QStringLiteral("ТЕКСТ");
    At(10, 20, 30);
    engine.Timer2_Timer();
    EXPECT_EQ(board.size(), 3u);
    EXPECT_EQ(plant.mainWindow.FailureMsg, QStringLiteral("ТЕКСТ"));
}

}  // namespace
}  // namespace granary
