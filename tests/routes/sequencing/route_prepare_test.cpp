// The preparation of a route: a diverter flap two routes share, flaps and
// gates moved by hand, the composition points a preparation spends, and the
// switched-off end of a preparation that no route toolbar waits for.
#include "alarms/alarm_bells.h"
#include "commands/start_signal.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/building/route_build_state.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_prepare.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Base = 1024;
constexpr int Belt = 7;
constexpr int Flap = 9;
constexpr int Gate = 10;
constexpr int Route3 = 2;  // route index of route 3

struct PreparePlant : PlantFixture
{
    PreparePlant()
    {
        AddRoutes(3);
        clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
        AddItem(Belt, ElementMode::Machine, PictureKind::Conveyor).Chan[0].Controller = 1;
        EquipRecord& flap = AddItem(Flap, ElementMode::Flap, PictureKind::Flap);
        flap.TimeParam = 10;
        flap.TechNum = QStringLiteral("КЛ9").leftJustified(16);
        EquipRecord& gate = AddItem(Gate, ElementMode::Gate, PictureKind::Gate);
        gate.TechNum = QStringLiteral("З10").leftJustified(16);
        // In flow order: the belt feeds the flap, set to its first outlet.
        Route().Equipment.Count = 2;
        Route().Equipment.Items[0] = Belt;
        Route().Equipment.Items[1] = Flap + Base;
        ctx = std::make_unique<PlantContext>(Context());
        ctx->programFolder = folder.Path();
    }
    RouteRecord& Route(int r = Route3) { return tables.Routes[size_t(r)]; }
    EquipStateRecord& St(int i) { return tables.EquipState[size_t(i)]; }
    // The preparation's start and its command phase.
    void PrepareAndCommand()
    {
        mainWindow.FailureMsg.clear();
        BeginPrepareRoute(*ctx, Route3);
        PrepareRouteStep(*ctx, Route3 + 1);
    }
    QString Failure() const { return mainWindow.FailureMsg.section(QLatin1Char('['), 0, 0); }

    TempStation folder;
    std::unique_ptr<PlantContext> ctx;
};

TEST(Preparation, ADiverterFlapHeldByAnotherRouteWaitsForItsHandOver)
{
    struct Case
    {
        const char* name;
        int holder;  // route index that holds the flap, -1 none
        qint16 heldPos;  // position code of the holder
        qint16 waitBefore;  // wait flag left from before
        qint16 wanted, held, wait, joint;  // expected position codes, wait flag, route's Joint
    };
    const Case cases[] = {
        { "a free flap becomes the route's", -1, 0, 0, 0, Flap + Base, 0, 0 },
        { "a free flap waits no more", -1, 0, 1, 0, Flap + Base, 0, 0 },
        { "the route's own mark holds nothing", Route3, Flap + 2 * Base, 0, 0, Flap + Base, 0, 0 },
        { "held elsewhere at the other outlet", 0, Flap + 2 * Base, 0, Flap + Base, Flap + 2 * Base, 1, 1 },
        { "held elsewhere at the same outlet", 1, Flap + Base, 0, Flap + Base, Flap + Base, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreparePlant p;
        p.St(Flap).RouteWait = c.waitBefore;
        if (c.holder >= 0) {
            p.St(Flap).RouteMarks[size_t(c.holder)] = c.heldPos;
            p.St(Flap).SensorWarn2 = c.heldPos;
        }
        p.PrepareAndCommand();
        EXPECT_EQ(p.St(Flap).SensorWarn, c.wanted);
        EXPECT_EQ(p.St(Flap).SensorWarn2, c.held);
        EXPECT_EQ(p.St(Flap).RouteWait, c.wait);
        EXPECT_EQ(p.Route().Joint, c.joint);
        ASSERT_EQ(p.Route().Flaps.Count, 1);
        EXPECT_EQ(p.Route().Flaps.Items[0], Flap + Base);
    }
}

TEST(Preparation, AFlapOrGateMovedByHandIsCommandedOncePerSettingByTheOperator)
{
    struct Case
    {
        const char* name;
        int item;
        qint16 code;
        const char* check;
    };
    const Case cases[] = {
        { "manual flap", Flap, Flap + Base, "ПРОВЕРЬТЕ ПОЛОЖЕНИЕ РУЧНОГО ПЕРЕКИДНОГО КЛАПАНА КЛ9" },
        { "manual gate", Gate, Gate, "ПРОВЕРЬТЕ ПОЛОЖЕНИЕ РУЧНОЙ ЗАДВИЖКИ З10" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreparePlant p;
        p.tables.Equip[size_t(c.item)].LocalControl = 1;
        p.Route().Equipment.Items[1] = c.code;
        p.PrepareAndCommand();
        EXPECT_EQ(p.Failure(), QString::fromUtf8(c.check));
        EXPECT_EQ(p.St(c.item).RunState, 0);

        // The operator set it for the route: one preparation commands it
        // (a flap moved by hand takes its position at once) and asks nothing.
        p.St(c.item).ManualSet = 1;
        p.PrepareAndCommand();
        EXPECT_EQ(p.Failure(), QString());
        EXPECT_EQ(p.St(c.item).ManualSet, 0);
        if (c.item == Flap) {
            EXPECT_EQ(p.St(Flap).RunState, 1);
        }

        // The next preparation asks again.
        p.PrepareAndCommand();
        EXPECT_EQ(p.Failure(), QString::fromUtf8(c.check));
    }

    // A confirmed manual flap that waits for its hand-over spends the
    // confirmation but stays where the other route holds it.
    PreparePlant p;
    p.tables.Equip[Flap].LocalControl = 1;
    p.St(Flap).ManualSet = 1;
    p.St(Flap).RunState = 2;
    p.St(Flap).RouteMarks[0] = Flap + 2 * Base;
    p.St(Flap).SensorWarn2 = Flap + 2 * Base;
    p.PrepareAndCommand();
    EXPECT_EQ(p.Failure(), QString());
    EXPECT_EQ(p.St(Flap).ManualSet, 0);
    EXPECT_EQ(p.St(Flap).RunState, 2);
}

TEST(Preparation, APreparationSpendsTheCompositionPointsEvenWhenRefused)
{
    PreparePlant p;
    for (const bool refused : { true, false }) {
        SCOPED_TRACE(refused ? "refused" : "started");
        p.St(Belt).InRepair = refused ? 1 : 0;
        p.routeBuild.RouteStartPoint = Belt;
        p.routeBuild.RouteEndPoint = Flap;
        BeginPrepareRoute(*p.ctx, Route3);
        EXPECT_EQ(p.routeBuild.RouteStartPoint, 0);
        EXPECT_EQ(p.routeBuild.RouteEndPoint, 0);
        EXPECT_EQ(p.Route().PrepareDelay, refused ? 0 : Route3 + 1);
    }
}

TEST(Preparation, WithNoRouteOpenOnTheToolbarAPreparedRouteIsSwitchedOffAndUnselected)
{
    for (const bool window : { true, false }) {
        SCOPED_TRACE(window ? "main window" : "headless");
        PreparePlant p;
        QList<int> unselected;
        if (window)
            p.routeCycle.UnselectRoute = [&](int n) { unselected.append(n); };
        p.routeCycle.RemoteRouteFlag = 0;
        p.routeBuild.SelRouteNum = Route3 + 1;
        p.routeBuild.SelRouteFlag = 1;
        p.routeBuild.SelRouteEdit = Route3 + 1;
        p.Route().Status = 1;
        p.Route().Selected = 1;
        p.St(Belt).RouteState = 3;
        BeginPrepareRoute(*p.ctx, Route3);
        PrepareRouteStep(*p.ctx, Route3 + 1);
        RoutePrepared(*p.ctx, Route3 + 1);

        EXPECT_EQ(unselected, window ? QList<int> { 3 } : QList<int> {});
        EXPECT_EQ(p.routeCycle.CurRouteNum, 3);
        EXPECT_EQ(p.Route().Status, 0);
        EXPECT_EQ(p.Route().Selected, 0);
        EXPECT_EQ(p.St(Belt).RouteState, 0);
        EXPECT_EQ(p.routeBuild.SelRouteNum, 0);
        EXPECT_EQ(p.routeBuild.SelRouteEdit, 0);
        EXPECT_EQ(p.Route().PrepareDelay, 0);
        EXPECT_EQ(p.Route().Label.trimmed(), QStringLiteral("M3:ВЫКЛ"));
        EXPECT_EQ(p.mainWindow.RouteLabel(3).ToolTipText, QStringLiteral("МАРШРУТ ВЫКЛЮЧЕН!"));
    }
}

// A preparation made ready switches off its own warning: the bell list and
// the start signal. Another route's start still sounds both to its own end.
TEST(Preparation, ReadyLeavesAnotherRoutesStartSignalAndBellSounding)
{
    for (const bool route1Starts : { true, false }) {
        SCOPED_TRACE(route1Starts ? "route 1 starts" : "route 1 works");
        PreparePlant p;
        p.settings.BellPresent = true;
        p.bells.MultiBell = true;
        p.bells.BellFrameOn = QByteArray::fromHex("0a020004610102");
        p.bells.BellFrameOff = QByteArray::fromHex("0a020004600102");
        p.bells.BellCollTable[0] = { 0x80, 1, 2, 3 };
        p.bells.StartSignalSerial = true;
        p.bells.StartSignalTable[0] = { 0x80, 1, 2, 4 };
        const auto sounds
            = [&p](int channel) { return (p.images.InputWords(0, 1) & p.settings.BitMasks[size_t(channel - 1)]) != 0; };
        // Route 1 has begun its start: its bell and its start signal sound.
        p.Route(0).Status = 3;
        StartRouteBell(*p.ctx, 0, 10000);
        StartSignalOn(*p.ctx);
        ASSERT_TRUE(sounds(3) && sounds(4));
        if (!route1Starts)
            p.Route(0).Status = 4;
        p.routeCycle.RemoteRouteFlag = -1;
        BeginPrepareRoute(*p.ctx, Route3);
        PrepareRouteStep(*p.ctx, Route3 + 1);
        RoutePrepared(*p.ctx, Route3 + 1);
        ASSERT_EQ(p.Route().Status, 2);
        EXPECT_EQ(sounds(3), route1Starts) << "the bell list";
        EXPECT_EQ(sounds(4), route1Starts) << "the start signal";
    }
}

}  // namespace
}  // namespace granary::test
