// Route preparation on the demonstration main window: two routes sharing the
// diverter flap under elevator 1 (one through the separator, one past it)
// hand the flap over with the route toolbar's rebuild; a preparation spends
// the points that composed its route; a preparation that ends with no route
// open on the toolbar switches the route off and cancels its selection; a
// working route is composed again and restarted by its rebuild.
#include "model/equip_kinds.h"
#include "model/site_profile.h"
#include "routes/building/route_build_state.h"
#include "routes/sequencing/route_cycle.h"
#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/main/general_window.h"
#include "ui/main/main_commands.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/operator/send_question_ui.h"
#include "support/test_app.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace granary {
namespace {

// Items of the demonstration elevator.
constexpr int Pit = 1;
constexpr int Flap1 = 4;  // diverter flap under elevator 1: outlet 1 the separator, outlet 2 past it
constexpr int Separator = 5;
constexpr int Fan = 6;  // the aspiration fan of both elevators and the separator
constexpr int Belt2 = 7;
constexpr int Silo1 = 18;
constexpr int Silo2 = 19;
constexpr int Silo6 = 23;
constexpr int Silo7 = 24;
constexpr int Silo6Gate = 31;
constexpr int Belt3 = 34;
constexpr int Belt4 = 35;
constexpr int Platform = 66;  // unloading platform 1 with its barcode reader

class DemoPreparation : public test::DemoRouteWindowTest
{
protected:
    void SetUp() override
    {
        DemoRouteWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        base = station->tables.EquipCodeBase;
    }

    RouteRecord& Route(int n) { return station->tables.Routes[size_t(n - 1)]; }
    EquipStateRecord& St(int i) { return station->tables.EquipState[size_t(i)]; }
    qint16 Run(int i) { return St(i).RunState; }
    QString Failure() const { return plant->mainWindow.FailureMsg; }

    // Composes route n from its two points on the mimic and types the end
    // silo's number as the silo box does.
    void Compose(int n, int start, int end, const QString& endSilo)
    {
        OpenRoute(n);
        Press("tbr1Select");
        Pick(start);
        Pick(end);
        ASSERT_EQ(Route(n).Selected, 1) << qPrintable(Failure());
        Route(n).NumEndTerminal = endSilo.leftJustified(32);
    }
    void PrepareUntilEnd(int n)
    {
        Press("tbr1Prepare");
        ASSERT_EQ(Route(n).PrepareDelay, n) << qPrintable(Failure());
        for (int k = 0; k < 600 && Route(n).PrepareDelay > 0; ++k)
            Tick();
        ASSERT_EQ(Route(n).PrepareDelay, 0);
    }
    // Route 1 from the intake pit to silo 1, its only variant, composed and
    // prepared by its workplace; the end silo's number typed in its box.
    void PrepareRoute1FromItsWorkplace()
    {
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(1).Selected, 1) << qPrintable(Failure());
        TypeSiloNumber(Silo1, QStringLiteral("1"));
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 600 && Route(1).PrepareDelay > 0; ++k)
            Tick();
        ASSERT_EQ(Route(1).Status, 2) << qPrintable(Route(1).Label) << qPrintable(Failure());
    }
    // Route 3 from silo 6 through the separator to silo 1 (its second
    // variant) joins elevator 1 and wants flap 1 on its first outlet:
    // workplace 1 let go, workplace 3 pressed, the route composed from its
    // points over working route 1, the silo numbers typed, and prepared.
    void PrepareRoute3ThroughTheSeparator()
    {
        PressWorkplace(1, 1);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        Press("tbr1Select");
        ASSERT_FALSE(HasFatalFailure());
        Pick(Silo6);
        Pick(Silo1);
        ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
        TypeSiloNumber(Silo6, QStringLiteral("6"));
        ASSERT_FALSE(HasFatalFailure());
        TypeSiloNumber(Silo1, QStringLiteral("1"));
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilEnd(3);
    }
    // The start, confirmed with its destination's crop, run until the route works.
    void StartUntilWorking(int n)
    {
        OpenRoute(n);
        ConfirmStart();
        for (int k = 0; k < 2000 && Route(n).Status != 4; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label) << qPrintable(Failure());
    }
    // The rebuild of running route n on the route toolbar.
    void Rebuild(int n)
    {
        OpenRoute(n);
        bar->Toolbar1().Button(QStringLiteral("tbr1Rebuild"))->Value = 1;
        bar->Toolbar1().Toolbar1_ButtonClick(QStringLiteral("tbr1Rebuild"));
    }
    void TickUntilHandedOver(int taker)
    {
        for (int k = 0; k < 200 && Route(taker).Joint == 2; ++k)
            Tick();
        // A few more ticks: neither route may find the flap out of its place.
        for (int k = 0; k < 20; ++k)
            Tick();
    }

    // F7 on the element, as the operator puts a machine in repair or takes
    // it out.
    void ToggleRepairOf(int i)
    {
        Pick(i);
        QTest::keyClick(window->picClient(), Qt::Key_F7);
    }
    void ToRepair(int i)
    {
        ToggleRepairOf(i);
        ASSERT_EQ(St(i).InRepair, 1);
    }
    QString RepairRefusal() const
    {
        return QStringLiteral("ЗАПУСК МАРШРУТА 1 НЕВОЗМОЖЕН! В РЕМОНТЕ УСТРОЙСТВО Конвейер 2");
    }

    int base = 0;
};

// Route 3 has a second variant, from silo 6 through the separator to silo 1,
// which shares elevator 1 and its diverter flap with route 1. The first
// value of the joint feed lets a route be composed over a working one
// without the question whether to join it.
class DemoSharedFlap : public DemoPreparation
{
protected:
    QString Description() const override
    {
        QString text = test::DemoDescription();
        const QString jointFeed = QStringLiteral("control \"[СОВМЕСТНАЯ_ПОДАЧА_В_ОДИН_СИЛОС]\" ");
        text.replace(jointFeed + QStringLiteral("\"0;1;0;\""), jointFeed + QStringLiteral("\"1;1;0;\""));
        return text + QStringLiteral("\nroute 3 items=23,31,34,3,4:1,5,7,8,9:1,10:1,11,12,18\n");
    }
    void SetUp() override
    {
        DemoPreparation::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(station->settings.JointFeedCreate, 1);
    }
};

TEST_F(DemoSharedFlap, TwoRoutesHandTheirSharedDiverterFlapOverOnTheRebuild)
{
    // The plant whose routes share diverter flaps this way.
    station->settings.Site = SiteProfile(SiteId::Gurtelev);

    // Route 1 from the intake pit to silo 1 takes flap 1 past the separator.
    PrepareRoute1FromItsWorkplace();
    ASSERT_FALSE(HasFatalFailure());
    StartUntilWorking(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(Flap1), 2);
    EXPECT_EQ(St(Flap1).SensorWarn2, Flap1 + 2 * base);
    EXPECT_EQ(Route(1).Joint, 0);

    PrepareRoute3ThroughTheSeparator();
    ASSERT_FALSE(HasFatalFailure());
    RouteRecord& r3 = Route(3);
    // The flap waits for its hand-over: not moved from under route 1, and no
    // preparation failure for it.
    EXPECT_EQ(r3.Status, 2) << qPrintable(r3.Label) << qPrintable(Failure());
    EXPECT_EQ(r3.Label.trimmed(), QStringLiteral("M3:ГОТОВ"));
    EXPECT_EQ(Run(Flap1), 2);
    EXPECT_EQ(St(Flap1).SensorWarn, Flap1 + base);
    EXPECT_EQ(St(Flap1).RouteWait, 1);
    EXPECT_EQ(r3.Joint, 1);
    StartUntilWorking(3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Run(Flap1), 2);
    EXPECT_EQ(Route(1).Status, 4);

    // The rebuild of route 3 takes the flap over: route 1 waits in its turn.
    Rebuild(3);
    ASSERT_EQ(r3.Flaps.Count, 1);
    EXPECT_EQ(r3.Flaps.Items[0], Flap1 + base);
    EXPECT_EQ(r3.Flaps.Head, 0);
    EXPECT_EQ(r3.Joint, 2);
    EXPECT_EQ(Route(1).Joint, 3);
    EXPECT_EQ(r3.JointTimer, 10 * 1000 + 1200);
    TickUntilHandedOver(3);
    EXPECT_EQ(r3.Joint, 0);
    EXPECT_EQ(Route(1).Joint, 1);
    EXPECT_EQ(Run(Flap1), 1);
    EXPECT_EQ(St(Flap1).SensorWarn2, Flap1 + base);
    EXPECT_EQ(St(Flap1).SensorWarn, Flap1 + 2 * base);
    EXPECT_EQ(Route(1).Status, 4) << qPrintable(Failure());
    EXPECT_EQ(r3.Status, 4) << qPrintable(Failure());

    // And back to route 1 on its own rebuild.
    Rebuild(1);
    EXPECT_EQ(Route(1).Joint, 2);
    EXPECT_EQ(r3.Joint, 3);
    TickUntilHandedOver(1);
    EXPECT_EQ(Route(1).Joint, 0);
    EXPECT_EQ(r3.Joint, 1);
    EXPECT_EQ(Run(Flap1), 2);
    EXPECT_EQ(St(Flap1).SensorWarn2, Flap1 + 2 * base);
    EXPECT_EQ(Route(1).Status, 4) << qPrintable(Failure());
    EXPECT_EQ(r3.Status, 4) << qPrintable(Failure());
}

TEST_F(DemoSharedFlap, ARouteHeldFlapIsNotPulledFromUnderAWorkingRouteWithoutHandOver)
{
    // Route 1 works with flap 1 past the separator; route 3 through the
    // separator is prepared on a plant that does not hand flaps over.
    PrepareRoute1FromItsWorkplace();
    ASSERT_FALSE(HasFatalFailure());
    StartUntilWorking(1);
    ASSERT_FALSE(HasFatalFailure());
    PrepareRoute3ThroughTheSeparator();
    ASSERT_FALSE(HasFatalFailure());
    RouteRecord& r3 = Route(3);
    // The preparation fails on the flap; route 1 keeps its stream.
    EXPECT_EQ(Failure().section(QLatin1Char('['), 0, 0), QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА 3! (Клапан 1)"));
    EXPECT_NE(r3.Status, 2);
    EXPECT_EQ(Run(Flap1), 2);
    EXPECT_EQ(Route(1).Status, 4);
}

// A machine of the route in repair refuses its preparation and, put in repair
// once the route is prepared, its start.
TEST_F(DemoPreparation, AMachineInRepairRefusesThePreparationAndTheStart)
{
    ToRepair(Belt2);
    ASSERT_FALSE(HasFatalFailure());
    Compose(1, Pit, Silo1, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Prepare");
    EXPECT_EQ(Failure().section(QLatin1Char('['), 0, 0), RepairRefusal());
    EXPECT_EQ(Route(1).PrepareDelay, 0);
    EXPECT_EQ(plant->routeCycle.Window.tbr1Prepare.Value, 0);

    // Out of repair: prepared; back in repair: the start is refused.
    ToggleRepairOf(Belt2);
    ASSERT_EQ(St(Belt2).InRepair, 0);
    PrepareUntilEnd(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(1).Status, 2) << qPrintable(Failure());
    ToRepair(Belt2);
    ASSERT_FALSE(HasFatalFailure());
    plant->mainWindow.FailureMsg.clear();
    OpenRoute(1);
    ConfirmStart();
    EXPECT_EQ(Failure().section(QLatin1Char('['), 0, 0), RepairRefusal());
    for (int k = 0; k < 50; ++k)
        Tick();
    EXPECT_EQ(Route(1).Status, 2);
    EXPECT_EQ(Run(3), 0);
}

// A route whose workplace skips the repair check is prepared and started
// with a machine in repair; the machine stays off.
TEST_F(DemoPreparation, ARouteThatSkipsTheRepairCheckRunsWithAMachineInRepair)
{
    // As the toolbar file's record of the workplace sets it at start-up.
    station->tables.Toolbars.NoRepairCheck[0] = true;
    ToRepair(Belt2);
    ASSERT_FALSE(HasFatalFailure());
    Compose(1, Pit, Silo1, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilEnd(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(1).Status, 2) << qPrintable(Failure());
    StartUntilWorking(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(Failure().section(QLatin1Char('['), 0, 0), RepairRefusal());
    EXPECT_NE(Run(3), 0);
    EXPECT_EQ(Run(Belt2), 0);
}

TEST_F(DemoPreparation, APreparationSpendsThePointsThatComposedItsRoute)
{
    Compose(1, Pit, Silo1, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilEnd(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(1).Status, 2);
    EXPECT_EQ(plant->routeBuild.RouteStartPoint, 0);
    EXPECT_EQ(plant->routeBuild.RouteEndPoint, 0);
    EXPECT_EQ(window->Picking()->route.RouteStartPoint, 0);
    EXPECT_EQ(window->Picking()->route.RouteEndPoint, 0);
    // One more end point handed to route building, as a composing click
    // does, is one point only: the prepared route is not composed again.
    window->Picking()->hooks.createRoute(Silo1);
    EXPECT_EQ(Route(1).Status, 2);
    EXPECT_EQ(Route(1).Selected, 1);
    EXPECT_EQ(St(Belt4).RouteState, 0);
    EXPECT_EQ(St(3).RouteState, 2);
}

TEST_F(DemoPreparation, APreparationEndingWithNoRouteOnTheToolbarSwitchesTheRouteOff)
{
    Compose(2, Pit, Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Prepare");
    ASSERT_EQ(Route(2).PrepareDelay, 2) << qPrintable(Failure());
    // The toolbar closes while the items travel (another station took the
    // workplace over).
    plant->routeCycle.CurRouteNum = 0;
    plant->routeCycle.RemoteRouteFlag = 0;
    plant->routeCycle.Window.Toolbar1Visible = false;
    for (int k = 0; k < 600 && Route(2).PrepareDelay > 0; ++k)
        Tick();
    ASSERT_EQ(Route(2).PrepareDelay, 0);

    RouteRecord& r = Route(2);
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M2:ВЫКЛ"));
    EXPECT_EQ(plant->mainWindow.RouteLabel(2).ToolTipText, QStringLiteral("МАРШРУТ ВЫКЛЮЧЕН!"));
    // Unselected on the mimic and the toolbar, free again.
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Selected, 0);
    EXPECT_EQ(r.BegSyl, 0);
    EXPECT_EQ(r.EndSyl, 0);
    EXPECT_EQ(St(Belt4).RouteState, 0);
    EXPECT_EQ(plant->routeBuild.SelRouteNum, 0);
    EXPECT_EQ(plant->routeBuild.SelRouteEdit, 0);
    const RouteComposition& c = window->Picking()->route;
    EXPECT_EQ(c.SelRouteNum, 0);
    EXPECT_FALSE(c.tbr1Prepare);
    EXPECT_FALSE(c.tbr1Select);
    EXPECT_EQ(plant->routeCycle.Window.tbr1Prepare.Value, 0);
    EXPECT_EQ(plant->routeCycle.CurRouteNum, 2);
}

// The rebuild on the demonstration as its description writes it: the remote
// link parks a rebuilt route, and the joint feed's second value marks the
// rebuild, which lets the busy route be composed again.
class DemoRebuild : public DemoPreparation
{
protected:
    void SetUp() override
    {
        DemoPreparation::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(plant->remote.BarCode);
    }
    // ВЫБОР and the two points; the route toolbar stays on route 3.
    void Select(int start, int end)
    {
        Press("tbr1Select");
        Pick(start);
        Pick(end);
        ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
        TypeSiloNumber(end, QStringLiteral("2"));
    }
    // Route 3 from silo 6 to silo 2 composed, prepared and started until it works.
    void Route3Working()
    {
        OpenRoute(3);
        Select(Silo6, Silo2);
        ASSERT_FALSE(HasFatalFailure());
        TypeSiloNumber(Silo6, QStringLiteral("6"));
        ASSERT_FALSE(HasFatalFailure());
        PrepareUntilEnd(3);
        ASSERT_FALSE(HasFatalFailure());
        StartUntilWorking(3);
    }
};

// The operator's rebuild of a working route: ПЕРЕСТР., "ДА", ВЫБОР stays
// down for the new points, ПОДГ., ПУСК, "ДА" start the route again, and what
// the new route keeps of the old one runs on through every step.
TEST_F(DemoRebuild, AWorkingRouteIsRebuiltWhileTheMachinesItKeepsRunOn)
{
    Route3Working();
    ASSERT_FALSE(HasFatalFailure());
    const QString started = QStringLiteral("ЗАПУЩЕН МАРШРУТ 3");
    ASSERT_EQ(DailyLog().count(started), 1) << qPrintable(DailyLog());

    // The route's items, its start order and its aspiration.
    const auto itemsOf = [&](const RouteRecord& r) {
        std::set<int> items;
        for (const RouteListRecord* list : { &r.Equipment, &r.StartOrder, &r.AspList })
            for (int k = 0; k < list->ItemCount(); ++k)
                items.insert(station->tables.CodeIndex(list->Items[size_t(k)]));
        return items;
    };
    // Each item of the working route with its state, and the first step at
    // which an item left that state.
    std::map<int, qint16> working;
    for (const int i : itemsOf(Route(3)))
        working[i] = Run(i);
    ASSERT_NE(working[Separator], 0);
    ASSERT_NE(working[Belt3], 0);
    ASSERT_NE(working[Fan], 0);
    std::map<int, QString> left;
    const auto watch = [&](const QString& step) {
        for (const auto& [i, run] : working)
            if (Run(i) != run && !left.count(i))
                left[i] = step + QStringLiteral(": ") + QString::number(Run(i));
    };
    const auto tickUntil = [&](const QString& step, const std::function<bool()>& done) {
        for (int k = 0; k < 2000 && !done(); ++k) {
            Tick();
            watch(step);
        }
        return done();
    };

    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    watch(QStringLiteral("ДА"));

    // ВЫБОР stays down: the route is composed again.
    Press("tbr1Select");
    watch(QStringLiteral("ВЫБОР"));
    bar->Refresh();
    EXPECT_TRUE(bar->Button(QStringLiteral("tbr1Select"))->isChecked());
    EXPECT_TRUE(window->Picking()->route.tbr1Select);
    ASSERT_EQ(Route(3).Status, 1) << qPrintable(Route(3).Label) << qPrintable(Failure());
    Pick(Silo6);
    watch(QStringLiteral("силос 6"));
    Pick(Silo2);
    watch(QStringLiteral("силос 2"));
    ASSERT_EQ(Route(3).Selected, 1) << qPrintable(Failure());
    TypeSiloNumber(Silo6, QStringLiteral("6"));
    ASSERT_FALSE(HasFatalFailure());
    TypeSiloNumber(Silo2, QStringLiteral("2"));
    ASSERT_FALSE(HasFatalFailure());
    watch(QStringLiteral("номера силосов"));
    EXPECT_EQ(Route(3).NumBegTerminal.trimmed(), QStringLiteral("6"));
    EXPECT_EQ(Route(3).NumEndTerminal.trimmed(), QStringLiteral("2"));

    Press("tbr1Prepare");
    watch(QStringLiteral("ПОДГ."));
    ASSERT_TRUE(tickUntil(QStringLiteral("подготовка"), [&] { return Route(3).PrepareDelay == 0; }));
    ASSERT_EQ(Route(3).Status, 2) << qPrintable(Route(3).Label) << qPrintable(Failure());

    OpenRoute(3);
    ConfirmStart();
    watch(QStringLiteral("ПУСК"));
    ASSERT_TRUE(tickUntil(QStringLiteral("пуск"), [&] { return Route(3).Status == 4; }))
        << qPrintable(Route(3).Label) << qPrintable(Failure());
    EXPECT_EQ(DailyLog().count(started), 2) << qPrintable(DailyLog());

    int kept = 0;
    for (const int i : itemsOf(Route(3))) {
        if (!working.count(i))
            continue;
        ++kept;
        EXPECT_FALSE(left.count(i)) << station->tables.Equip[size_t(i)].Name.trimmed().toStdString() << " left "
                                    << working[i] << " at " << left[i].toStdString();
    }
    EXPECT_GT(kept, 0);
}

// Route 3 has a second variant, from the intake pit through the separator
// to silo 2.
class DemoRebuildFromThePit : public DemoRebuild
{
protected:
    QString Description() const override
    {
        return test::DemoDescription() + QStringLiteral("\nroute 3 items=1,2,3,4:1,5,7,8,9:1,10:1,11,13,19\n");
    }
};

// A rebuild answered "ДА" and then cancelled gives nothing of the old route
// up: the route composed afterwards from other points is prepared without
// closing the old route's silo gate.
TEST_F(DemoRebuildFromThePit, ACancelledRebuildLeavesTheOldRouteAlone)
{
    ASSERT_EQ(station->settings.JointFeedMark, 1);
    Route3Working();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Run(Silo6Gate), 0);

    // ПЕРЕСТРОИТЬ, "ДА".
    RebuildAnsweredYes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(3).Rebuild, 1);
    const std::pair<int, qint16> held[] = { { Silo6, Run(Silo6) }, { Silo6Gate, Run(Silo6Gate) },
        { Belt3, Run(Belt3) } };

    // The new points, then ОТМЕНА: the rebuild is given up.
    Select(Pit, Silo2);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Unselect");
    EXPECT_EQ(Route(3).Rebuild, 0);
    EXPECT_EQ(Route(3).Selected, 0);

    // Other points composed and prepared: what only the old route held stays
    // as it was.
    Select(Pit, Silo2);
    ASSERT_FALSE(HasFatalFailure());
    PrepareUntilEnd(3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(3).Status, 2) << qPrintable(Failure());
    for (int k = 0; k < 20; ++k)
        Tick();
    for (const auto& [item, run] : held)
        EXPECT_EQ(Run(item), run) << station->tables.Equip[size_t(item)].Name.trimmed().toStdString();
}

// The unloading platform starts a second variant of route 1, and the
// station checks the tripper positions and the unloading point.
class DemoUnloadPoint : public DemoPreparation
{
protected:
    QString Description() const override
    {
        QString text = test::DemoDescription();
        text.replace(QStringLiteral("name=\"Площадка 1\" tech=\"П1\""),
            QStringLiteral("name=\"Площадка 1\" tech=\"П1\" role=1 crop=1"));
        return text
            + QStringLiteral("\nroute 1 items=66,2,3,4:2,7,8,9:1,10:1,11,12,18\n"
                             "control \"[КОНТРОЛЬ_СБРАСЫВАЮЩИХ_ТЕЛЕЖЕК]\" \"1;1;1\"\n");
    }
};

// An unloading point that differs from the reader's is refused until "--"
// switches the checks off.
TEST_F(DemoUnloadPoint, MinusSwitchesTheUnloadingPointCheckOff)
{
    ASSERT_TRUE(station->settings.TripperControl);
    ASSERT_TRUE(station->settings.UnloadPointCheck);
    Compose(1, Platform, Silo1, QStringLiteral("1"));
    ASSERT_FALSE(HasFatalFailure());
    // The reader holds no unloading point; the operator typed 5.
    Route(1).NumBegTerminal = QStringLiteral("5").leftJustified(32);
    Press("tbr1Prepare");
    EXPECT_EQ(Failure().section(QLatin1Char('['), 0, 0), QStringLiteral("Неправильно набрана точка выгрузки!"));
    EXPECT_EQ(Route(1).PrepareDelay, 0);

    QPushButton* minus = window->Commands()->cmdMin();
    ASSERT_TRUE(minus->isVisible() && minus->isEnabled());
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_FALSE(station->settings.TripperControl);
    EXPECT_FALSE(station->settings.UnloadPointCheck);
    plant->mainWindow.FailureMsg.clear();
    PrepareUntilEnd(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Route(1).Status, 2) << qPrintable(Failure());
}

}  // namespace
}  // namespace granary
