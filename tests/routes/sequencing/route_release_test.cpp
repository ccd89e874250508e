// Releasing a route: the stop cursor, the silos and sluices it holds, its
// stopped state and archive record; and the working state with its route log.
#include "alarms/route_archive.h"
#include "mimic/element_display.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_release.h"
#include "routes/sequencing/route_working.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "util/vb_color.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Builds a small plant in memory and checks what the release, stop and start functions of a route
// leave in its tables. Each test makes its own ReleasePlant, fills a route's lists and the
// RouteMarks of the items, calls the functions through the PlantContext and reads the same tables
// back. A non-zero RouteMarks[r] says that route index r holds the item, so many results depend on
// whether another index is marked too. Route indexes count from 0 while labels count from 1: index
// 2 is shown as M3.
struct ReleasePlant : PlantFixture
{
    ReleasePlant()
    {
        AddRoutes(4);
        settings.ArchivePath = station.FilePath(QStringLiteral("ARJ"));
        // The fixed clock is what makes the expected texts exact: 10:20:30 returns in the archive
        // record, and the date in the archive name and the route log.
        clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)));
        for (int i : { 1, 2, 3 }) {
            AddItem(i, ElementMode::Silo, PictureKind::Silo).Name = QStringLiteral("С%1").arg(i);
            tables.Equip[size_t(i)].ChanMask = 1;
        }
        // The padding is deliberate: the route log is expected to write this name trimmed, as К10.
        AddItem(10, ElementMode::Machine, PictureKind::Conveyor).Name = QStringLiteral("  К10  ");
        AddItem(11, ElementMode::Machine, PictureKind::Scale).Name = QStringLiteral("ВЕСЫ");
        AddItem(12, ElementMode::Flap, PictureKind::Flap).Name = QStringLiteral("КЛ");
        // A StopDelay of 4 is read back in the sluice test as a PulseCountdown of 4000.
        AddItem(20, ElementMode::Machine, PictureKind::SluiceGate).StopDelay = 4;
        AddItem(21, ElementMode::Machine, PictureKind::SluiceGate).StopDelay = 4;
        // The first link ties silo 1 to sluice 20 and silo 2 to sluice 21. Silo 3 has no sluice,
        // so a walk over the silos meets both situations.
        tables.Equip[1].PrevLinks[0] = 20;
        tables.Equip[2].PrevLinks[0] = 21;
    }
    RouteRecord& Route(int r) { return tables.Routes[size_t(r)]; }
    EquipStateRecord& St(int i) { return tables.EquipState[size_t(i)]; }
    // Overwrites only the first slots of the list; later slots keep their old values and Count
    // alone marks the end. The items given must fit into Items.
    void SetList(RouteListRecord& list, std::initializer_list<qint16> items)
    {
        list.Count = qint16(items.size());
        std::copy(items.begin(), items.end(), list.Items.begin());
    }
    TempStation station;
};

TEST(ReleaseRouteSilos, EquipmentWalkReturnsItemsHeldByThisRouteAloneUpToTheLast)
{
    ReleasePlant p;
    PlantContext plant = p.Context();
    // A flap is listed with its position above the item number: 1024 + 12 is item 12 at position
    // 1, and its marks are kept under 12.
    p.SetList(p.Route(2).Equipment, { 10, 1024 + 12, 11 });
    for (int i : { 10, 12, 11 })
        p.St(i).RouteMarks[2] = 1;
    p.St(12).RouteMarks[0] = 1;  // the flap is shared with route 1

    // StopIndex is the cursor between calls. The walk stops on the item it returns, and the caller
    // must step past it before calling again, otherwise the same slot is examined twice.
    p.Route(2).StopIndex = 0;
    EXPECT_EQ(ReleaseRouteSilos(plant, 2, ReleaseMode::Equipment), 10);
    EXPECT_EQ(p.St(10).RouteMarks[2], 0);
    ++p.Route(2).StopIndex;
    // The flap is passed over (released, not returned); the last item is examined.
    EXPECT_EQ(ReleaseRouteSilos(plant, 2, ReleaseMode::Equipment), 11);
    EXPECT_EQ(p.Route(2).StopIndex, 2);
    EXPECT_EQ(p.St(12).RouteMarks[2], 0);
    EXPECT_EQ(p.St(12).RouteMarks[0], 1);
    ++p.Route(2).StopIndex;
    // The cursor is now 3, equal to Count, so the walk has nothing left and answers -1.
    EXPECT_EQ(ReleaseRouteSilos(plant, 2, ReleaseMode::Equipment), -1);

    // An item that another route alone holds is that route's: passed over,
    // its mark left, as on a list the route let go when it was rebuilt.
    p.SetList(p.Route(3).Equipment, { 10, 11 });
    p.St(10).RouteMarks = {};
    p.St(10).RouteMarks[0] = 1;
    p.St(11).RouteMarks = {};
    p.St(11).RouteMarks[3] = 1;
    p.Route(3).StopIndex = 0;
    EXPECT_EQ(ReleaseRouteSilos(plant, 3, ReleaseMode::Equipment), 11);
    EXPECT_EQ(p.St(10).RouteMarks[0], 1);
    // With its own mark gone from item 11 as well, route index 3 holds nothing on its list, and a
    // walk from the start finds no item to return.
    p.St(11).RouteMarks[3] = 0;
    p.Route(3).StopIndex = 0;
    EXPECT_EQ(ReleaseRouteSilos(plant, 3, ReleaseMode::Equipment), -1);
    p.St(10).RouteMarks[0] = 0;

    // A one-item list hands its item back; other modes and routes give 0.
    p.SetList(p.Route(1).Equipment, { 10 });
    p.St(10).RouteMarks[1] = 1;
    p.Route(1).StopIndex = 0;
    EXPECT_EQ(ReleaseRouteSilos(plant, 1, ReleaseMode::Equipment), 10);
    // The 0 is distinct from -1: -1 ends a walk through the list, while 0 answers a mode that is
    // not walked or an index beyond the four routes.
    EXPECT_EQ(ReleaseRouteSilos(plant, 1, 2), 0);
    EXPECT_EQ(ReleaseRouteSilos(plant, 9, ReleaseMode::Equipment), 0);
}

TEST(ReleaseRouteSilos, SiloWalkSkipsSharedAndLocalSilosAndFreesTheirSluices)
{
    ReleasePlant p;
    PlantContext plant = p.Context();
    p.SetList(p.Route(0).SourceSilos, { 1, 2, 3 });
    for (int i : { 1, 2, 3, 20, 21 })
        p.St(i).RouteMarks[0] = 1;
    p.St(1).RouteMarks[3] = 1;  // silo 1 is shared
    p.tables.Equip[2].LocalControl = 1;

    p.Route(0).StopIndex = 0;
    // One call passes silo 1 (shared) and silo 2 (under local control) and returns silo 3. Passing
    // over a silo still takes this route's mark off it and off its sluice, as the loop below
    // checks.
    EXPECT_EQ(ReleaseRouteSilos(plant, 0, ReleaseMode::SourceSilos), 3);
    for (int i : { 1, 2, 3, 20, 21 })
        EXPECT_EQ(p.St(i).RouteMarks[0], 0) << i;
    EXPECT_EQ(p.St(1).RouteMarks[3], 1);

    // Walked again with its marks gone, the route hands back no silo, not
    // even silo 1, which route 4 alone holds now.
    p.Route(0).StopIndex = 0;
    EXPECT_EQ(ReleaseRouteSilos(plant, 0, ReleaseMode::SourceSilos), -1);
    EXPECT_EQ(p.St(1).RouteMarks[3], 1);
}

// Both silos run and both are on the list, so only the marks tell them apart: silo 1 carries two,
// silo 2 carries one.
TEST(SwitchOffRouteSilos, SwitchesOffTheSiloThisRouteAloneHolds)
{
    ReleasePlant p;
    p.settings.WorkMode = true;
    PlantContext plant = p.Context();
    p.SetList(p.Route(0).SourceSilos, { 1, 2 });
    p.St(1).RunState = 1;
    p.St(2).RunState = 1;
    p.St(1).RouteMarks = {};
    p.St(1).RouteMarks[0] = 1;
    p.St(1).RouteMarks[1] = 1;  // held by route 2 as well
    p.St(2).RouteMarks[0] = 1;
    SwitchOffRouteSilos(plant, 0);
    // Silo 2 gets the stop countdown; silo 1, which route 2 still needs, does not.
    EXPECT_GE(p.St(2).Countdown, 1500);
    EXPECT_EQ(p.St(1).Countdown, 0);
    EXPECT_EQ(p.St(1).RouteMarks[1], 1);
}

TEST(Sluices, StartedSluiceIsHeldAndStopsOnlyWhenTheLastRouteLetsGo)
{
    ReleasePlant p;
    PlantContext plant = p.Context();
    // The sluice is found through the link of silo 1. The answer 1 reports a sluice started, and
    // the route's Timer is set to 2000.
    EXPECT_EQ(StartSiloSluices(plant, 0, 1), 1);
    EXPECT_EQ(p.St(20).RouteMarks[0], 1);
    EXPECT_EQ(p.St(20).RouteState, 2);
    EXPECT_EQ(p.Route(0).Timer, 2000);
    // The running state is set by hand here, to show that a sluice already running is marked for
    // the second route without being started again.
    p.St(20).RunState = 1;
    EXPECT_EQ(TakeSluice(plant, 1, 20), 0);  // already running: held by the second route too
    EXPECT_EQ(p.St(20).RouteMarks[1], 1);

    ReleaseSluices(plant, 0, 1);
    EXPECT_EQ(p.St(20).PulseActive, 0);  // route 2 still holds it
    // With the last mark gone the sluice is not cut at once: PulseActive becomes -1 and the
    // countdown begins at 4 * 1000.
    ReleaseSluices(plant, 1, 1);
    EXPECT_EQ(p.St(20).PulseActive, -1);
    EXPECT_EQ(p.St(20).PulseCountdown, 4000);
    // A value below 4000 stands for a countdown partly run. If a repeated release restarted it,
    // the sluice would run longer with each call.
    p.St(20).PulseCountdown = 1200;
    ReleaseSluice(plant, 1, 20);  // already counting down: not restarted
    EXPECT_EQ(p.St(20).PulseCountdown, 1200);

    // A sluice in repair also answers 0, like one already running, but gets no mark. The return
    // value alone therefore does not tell whether the route holds the sluice.
    p.St(21).InRepair = 1;
    EXPECT_EQ(TakeSluice(plant, 0, 21), 0);
    EXPECT_EQ(p.St(21).RouteMarks[0], 0);
}

TEST(MarkRouteSilos, PurgeClearsSluiceStatesAndUnmarkLeavesSharedSilosAlone)
{
    ReleasePlant p;
    PlantContext plant = p.Context();
    p.SetList(p.Route(0).SourceSilos, { 1, 2 });
    p.St(20).RouteState = 2;
    MarkRouteSilos(plant, 0);
    EXPECT_EQ(p.St(20).RouteState, 0);

    for (int i : { 1, 2, 20, 21 })
        p.St(i).RouteMarks[0] = 1;
    // Only silo 2 gets a second holder. Its sluice 21 is marked for route index 0 alone, yet must
    // keep that mark because the silo it serves is still in use.
    p.St(2).RouteMarks[1] = 1;
    UnmarkRouteSilos(plant, 0);
    EXPECT_EQ(p.St(1).RouteMarks[0], 0);
    EXPECT_EQ(p.St(20).RouteMarks[0], 0);
    // The state -1 marks a released machine; StopFreeEquip switches off machines in that state and
    // resets it to 0.
    EXPECT_EQ(p.St(20).RouteState, -1);
    EXPECT_EQ(p.St(2).RouteMarks[0], 0);
    EXPECT_EQ(p.St(21).RouteMarks[0], 1);  // silo 2 is still held by route 2
}

TEST(FinishRouteStop, StoppedStateLabelAndArchiveRecord)
{
    ReleasePlant p;
    PlantContext plant = p.Context();
    p.tables.Operator.Name = QStringLiteral("Иванов");
    p.tables.RouteArchTexts[2] = QStringLiteral("С1-С3");
    p.tables.RouteCropName[2] = QStringLiteral("ПШЕНИЦА");
    p.SetList(p.Route(2).Equipment, { 10, 11 });
    p.Route(2).Status = 4;
    p.St(10).RouteState = 6;
    // The stop button is left pressed so that the test can see FinishRouteStop let it go.
    p.routeCycle.Window.tbr1Stop.Value = 1;
    FinishRouteStop(plant, 2);

    const RouteRecord& r = p.Route(2);
    EXPECT_EQ(r.Label, QStringLiteral("M3:ОСТ.").leftJustified(32));
    // The first letter is checked by itself because Latin M and Cyrillic М look the same in a
    // source string.
    EXPECT_EQ(r.Label.at(0), QLatin1Char('M'));
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Phase, 6);
    EXPECT_EQ(r.Timer, 7000);
    EXPECT_EQ(p.mainWindow.RouteLabel(3).BackColor, VbRgb(128, 128, 128));
    EXPECT_EQ(p.mainWindow.RouteLabel(3).ToolTipText, QStringLiteral("ВЫКЛ."));
    EXPECT_EQ(p.routeCycle.Window.tbr1Stop.Value, 0);
    EXPECT_EQ(p.St(10).RouteState, 0);
    EXPECT_TRUE(p.routeCycle.RouteRedrawPending);

    const QByteArray file = p.station.ReadBytes(QStringLiteral("ARJ/") + RouteArchiveName(QDate(2026, 12, 13)));
    // The file is a 128-byte head, whose first two bytes hold the record count, followed by one
    // 128-byte record. In CP1251 each character is one byte, so the text padded to 128 characters
    // fills the record exactly.
    ASSERT_EQ(file.size(), 256);
    EXPECT_EQ(qFromLittleEndian<qint16>(file.constData()), 1);
    const QString expected = QStringLiteral("ОСТАНОВЛЕН М3:/10:20:30//С1-С3/ПШЕНИЦА/Иванов");
    EXPECT_EQ(FromCp1251(file.mid(128, 128)), expected.leftJustified(128));
    EXPECT_EQ(p.tables.RouteArchTexts3[2], QStringLiteral("10:20:30/"));
}

TEST(ClearSelectionGates, GatesOfTheSelectionElementAreHiddenAndUnbound)
{
    ReleasePlant p;
    PlantContext plant = p.Context();
    EquipRecord& selection = p.AddItem(5, ElementMode::SiloSelection, PictureKind::Silo);
    p.AddItem(6, ElementMode::Gate, PictureKind::Gate).Chan[0].Controller = 3;
    // This row of the gate carries 7, the number of the second element that is expected to be
    // hidden along with gate 6.
    p.tables.Equip[6].Chan[5].Flags = 7;
    selection.Chan[0] = { 1, 0, 0, 6 };
    selection.Chan[1].Flags = 1;
    // The square on the screen points at the gate about to be unbound; it must go too, or it would
    // mark an element that is hidden.
    p.routeCycle.Window.SquareMarkedEquip = 6;
    p.routeCycle.Window.shpSquareVisible = true;
    p.SetList(p.Route(0).Equipment, { 5, 10 });
    ClearSelectionGates(plant, 0);
    EXPECT_TRUE(p.mimic.Element(6)->Hidden);
    EXPECT_TRUE(p.mimic.Element(7)->Hidden);
    EXPECT_EQ(p.tables.Equip[6].Chan[0].Controller, 0);
    EXPECT_EQ(selection.Chan[0].Flags, 0);
    EXPECT_EQ(selection.Chan[1].Flags, 0);
    EXPECT_EQ(p.routeCycle.Window.SquareMarkedEquip, 0);
    EXPECT_FALSE(p.routeCycle.Window.shpSquareVisible);

    // A route that does not begin at a selection element keeps its gates.
    p.tables.Equip[6].Chan[0].Controller = 3;
    // The selection element now stands second. The gate's Controller was set back to 3 first,
    // since the call above had zeroed it and the check would otherwise prove nothing.
    p.SetList(p.Route(1).Equipment, { 10, 5 });
    ClearSelectionGates(plant, 1);
    EXPECT_EQ(p.tables.Equip[6].Chan[0].Controller, 3);
}

TEST(ClearRouteSiloTexts, EmptiesBoxesOfUnsharedPointsAndForgetsThem)
{
    ReleasePlant p;
    PlantContext plant = p.Context();
    p.mimic.Element(1)->Caption = QStringLiteral("12");
    p.mimic.Element(2)->Caption = QStringLiteral("7");
    // Two marks make silo 2 a shared point, so its text stays for the other route. The route's own
    // BegSyl and EndSyl are still both zeroed.
    p.St(2).RouteMarks[0] = 1;
    p.St(2).RouteMarks[1] = 1;
    p.Route(0).BegSyl = 1;
    p.Route(0).EndSyl = 2;
    ClearRouteSiloTexts(plant, 0);
    EXPECT_TRUE(p.mimic.Element(1)->Caption.isEmpty());
    EXPECT_EQ(p.mimic.Element(2)->Caption, QStringLiteral("7"));
    EXPECT_EQ(p.Route(0).BegSyl, 0);
    EXPECT_EQ(p.Route(0).EndSyl, 0);
}

TEST(SetRouteWorking, WorkingStatePublicationAndRouteLog)
{
    ReleasePlant p;
    p.settings.StationNumber = 2;
    PlantContext plant = p.Context();
    int saved = -1;
    // The callback records which route was published; -1 stands for no call, as no route has that
    // index.
    p.routeCycle.SaveCommutRecord = [&](int r) { saved = r; };
    p.tables.RouteCropName[2] = QStringLiteral("ЯЧМЕНЬ");
    p.tables.RouteCropIndex[2] = 5;
    p.SetList(p.Route(2).Equipment, { 1, 10, qint16(2048 + 12), 11 });
    // The scale's third row names item 3, and the DValue of that item, 1234.5, becomes the route's
    // MassStart while MassEquip stays the scale itself, 11.
    p.tables.Equip[11].Chan[2].Channel = 3;
    p.St(3).DValue = 1234.5;
    p.Route(2).VariantNo = 1;
    p.Route(2).Timer = 500;

    SetRouteWorking(plant, 2);
    const RouteRecord& r = p.Route(2);
    EXPECT_EQ(r.Label, QStringLiteral("M3:РАБОТА/ ").leftJustified(32));
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(r.Phase, 4);
    EXPECT_EQ(r.Timer, 0);
    EXPECT_EQ(r.CropIndex, 5);
    EXPECT_EQ(p.mainWindow.RouteLabel(3).BackColor, VbRgb(0, 255, 0));
    EXPECT_EQ(p.mainWindow.RouteLabel(3).ToolTipText, QStringLiteral("РАБОЧИЙ РЕЖИМ"));
    EXPECT_EQ(p.St(10).RouteState, 6);
    EXPECT_EQ(r.MassValid, -1);
    EXPECT_EQ(r.MassEquip, 11);
    EXPECT_EQ(r.MassStart, 1234.5);
    EXPECT_EQ(saved, 2);
    const CommutRecord& c = p.tables.Commut.CommutRoutes[2];
    EXPECT_EQ(c.Operation, 4);
    EXPECT_EQ(c.Station, 2);
    EXPECT_EQ(c.Variant, 1);
    EXPECT_EQ(c.Label, QStringLiteral("ЯЧМЕНЬ").leftJustified(24));

    // Taken over from another station: not published again.
    saved = -1;
    p.Route(1).RemoteSet = -1;
    SetRouteWorking(plant, 1);
    EXPECT_EQ(saved, -1);
    // The third argument suppresses the publication as well, here for a route whose RemoteSet was
    // not touched.
    SetRouteWorking(plant, 0, true);
    EXPECT_EQ(saved, -1);

    LogRouteStart(plant, 2);
    LogRouteStart(plant, 2);
    // The flap's code 2048 + 12 is position 2 of item 12 and is written as the ^ after its name.
    // Two calls append two equal lines, each ended by CR and LF.
    const QString line = QStringLiteral("#13.12.2026 10:20:30#$С1;К10;КЛ ->^;%@ВЕСЫ;");
    EXPECT_EQ(RouteLogLine(plant, 2), line);
    EXPECT_EQ(p.station.ReadBytes(QStringLiteral("ARJ/13_12_2026.rou")), ToCp1251(line + "\r\n" + line + "\r\n"));

    p.SetList(p.Route(3).Equipment, { 11 });
    // With the scale as the first item, the % comes before the $ instead of after the listed
    // equipment.
    EXPECT_EQ(RouteLogLine(plant, 3), QStringLiteral("#13.12.2026 10:20:30#%$@ВЕСЫ;"));
}

}  // namespace
}  // namespace granary::test
