// The equipment a route gives up.
#include "mimic/element_display.h"
#include "model/equip_kinds.h"
#include "plant/element_modes.h"
#include "commands/demo_switching.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_handover.h"
#include "routes/sequencing/route_silos.h"
#include "silos/silo_selection_state.h"
#include "support/plant_fixture.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Silo = 10;
constexpr int Sluice = 12;

struct SiloPlant : PlantFixture
{
    SiloPlant()
        : PlantFixture(63)
    {
        AddRoutes(2);
        EquipRecord& silo = AddItem(Silo, ElementMode::Silo, PictureKind::Silo);
        silo.SystemNum = 3;
        silo.PrevLinks[1] = Sluice;
        AddItem(Sluice, ElementMode::Machine, PictureKind::SluiceGate);
        Section(1).Param2 = 4;
        Section(1).PosCodes[1] = 77;
    }
    SiloSectionRecord& Section(int a) { return tables.SiloGroups[2].Sections[size_t(a)]; }
    RouteRecord& Route(int r = 0) { return tables.Routes[size_t(r)]; }
    EquipStateRecord& St(int i) { return tables.EquipState[size_t(i)]; }
    QString Text() { return mimic.Element(Silo)->Caption; }
    EquipRecord& Machine(int i, quint8 kind = PictureKind::Conveyor)
    {
        EquipRecord& eq = AddItem(i, ElementMode::Machine, kind);
        eq.Chan[0].Controller = 1;
        eq.ChanMask = 1;
        St(i).RunState = 3;
        return eq;
    }
};

TEST(RebuiltRoute, DroppedSilosHeldElsewhereKeepRunningAndLoseThisRoutesMark)
{
    SiloPlant p;
    PlantContext plant = p.Context();
    p.Machine(20, PictureKind::Silo);
    p.Machine(21, PictureKind::Silo).PrevLinks[0] = 22;
    p.Machine(22, PictureKind::SluiceGate);
    p.St(20).RouteMarks = {};
    p.St(20).RouteMarks[0] = 20;
    p.St(20).RouteMarks[1] = 20;
    p.St(21).RouteMarks[0] = 21;
    p.St(21).OwnerRoute = 1;
    p.St(22).RouteMarks[0] = 1;
    p.Route().SharedEquip.Count = 2;
    p.Route().SharedEquip.Items[0] = 20;
    p.Route().SharedEquip.Items[1] = 21;

    StopRouteShared(plant, 0);
    EXPECT_EQ(p.St(20).RunState, 3);
    EXPECT_EQ(p.St(20).RouteMarks[0], 0);
    EXPECT_EQ(p.St(20).RouteMarks[1], 20);
    EXPECT_EQ(p.St(21).RunState, 0);
    EXPECT_EQ(p.St(21).OwnerRoute, 0);
    EXPECT_EQ(p.St(22).RouteMarks[0], 0);

    // A dropped silo the rebuild had let go and another route has taken
    // since runs on for that route.
    p.Machine(23, PictureKind::Silo);
    p.St(23).RouteMarks = {};
    p.St(23).RouteMarks[1] = 23;
    p.St(23).OwnerRoute = 2;
    p.Route().SharedEquip.Count = 1;
    p.Route().SharedEquip.Items[0] = 23;
    StopRouteShared(plant, 0);
    EXPECT_EQ(p.St(23).RunState, 3);
    EXPECT_EQ(p.St(23).RouteMarks[1], 23);
    EXPECT_EQ(p.St(23).OwnerRoute, 2);

    // The dropped machines stop; a dropped flap keeps its position.
    p.Machine(30);
    p.AddItem(31, ElementMode::Flap1, PictureKind::Flap);
    p.St(31).RunState = 2;
    p.Route().Gates.Count = 2;
    p.Route().Gates.Items[0] = 30;
    p.Route().Gates.Items[1] = 31;
    StopDroppedEquip(plant, 0);
    EXPECT_EQ(p.St(30).RunState, 0);
    EXPECT_EQ(p.St(31).RunState, 2);
}

TEST(StopFreeEquip, OnlyReleasedMachinesGoOff)
{
    SiloPlant p;
    PlantContext plant = p.Context();
    p.Machine(40);
    p.Machine(41);  // still held by a route
    p.Machine(42, PictureKind::Bunker);
    p.Machine(43);
    p.tables.Equip[43].InUse = 0;
    p.AddItem(44, ElementMode::Flap1, PictureKind::Flap);
    p.AddItem(45, ElementMode::Gate, PictureKind::Gate);
    p.AddItem(46, ElementMode::Tube, PictureKind::PipePosition);
    for (int i : { 40, 42, 43, 44, 45, 46 })
        p.St(i).RouteState = -1;
    for (int i : { 44, 45, 46 })
        p.St(i).RunState = 1;
    StopFreeEquip(plant);
    EXPECT_EQ(p.St(40).RunState, 0);
    EXPECT_EQ(p.St(40).RouteState, 0);
    EXPECT_EQ(p.St(41).RunState, 3);
    EXPECT_EQ(p.St(42).RunState, 3);
    EXPECT_EQ(p.St(43).RunState, 3);
    for (int i : { 44, 45, 46 }) {
        EXPECT_EQ(p.St(i).RunState, 1) << i;
        EXPECT_EQ(p.St(i).RouteState, -1) << i;
    }
}

// A rebuilt route closes the gates it gave up, but not one another route has
// taken since: closing that one would put the other route into failure.
TEST(RebuiltRoute, DroppedGatesHeldElsewhereStayOpen)
{
    SiloPlant p;
    PlantContext plant = p.Context();
    // Gates under silos as the project builds them: rows 0 and 1 close and
    // open, rows 2 and 3 report closed and open.
    const auto gate = [&](int index, qint16 channel) {
        EquipRecord& eq = p.AddItem(index, ElementMode::Gate, PictureKind::Gate);
        eq.ChanMask = 15;
        eq.TimeParam = 15;
        eq.Chan[0] = { 0, 1, 1, channel };
        eq.Chan[1] = { 0, 1, 1, qint16(channel + 1) };
        eq.Chan[2] = { 0, 1, 3, channel };
        eq.Chan[3] = { 0, 1, 3, qint16(channel + 1) };
        StartEquipOutputs(plant, index);
    };
    const auto ends = [&](int index) {
        const EquipRecord& eq = p.tables.Equip[size_t(index)];
        const auto input = [&](const ChanRecord& c) {
            const qint32 word = p.images.InputWords(c.Controller - 1, c.Card - 1);
            return (word & p.settings.BitMasks[size_t(c.Channel - 1)]) != 0;
        };
        return std::make_pair(input(eq.Chan[2]), input(eq.Chan[3]));
    };
    const auto shut = std::make_pair(true, false);
    const auto open = std::make_pair(false, true);
    gate(30, 1);  // free
    gate(31, 3);  // taken by route 2
    gate(32, 5);  // still marked for the rebuilt route itself
    gate(33, 7);  // marked for a route beyond the project's routes
    p.St(31).RouteMarks[1] = 31;
    p.St(32).RouteMarks[0] = 32;
    p.St(33).RouteMarks[5] = 33;
    for (int i : { 30, 31, 32, 33 })
        ASSERT_EQ(ends(i), open) << i;
    p.Route().Gates.Count = 4;
    p.Route().Gates.Items = {};
    for (int k = 0; k < 4; ++k)
        p.Route().Gates.Items[size_t(k)] = qint16(30 + k);

    SwitchRouteGates(plant, 0);
    EXPECT_EQ(ends(30), shut);
    EXPECT_EQ(ends(31), open);
    EXPECT_EQ(ends(32), shut);
    EXPECT_EQ(ends(33), shut);
    EXPECT_EQ(p.St(31).RouteMarks[1], 31);

    // Route 2 rebuilt in turn gives the same gate up where route 1 holds it.
    p.St(31).RouteMarks = {};
    p.St(30).RouteMarks[0] = 30;
    StartEquipOutputs(plant, 30);
    p.Route(1).Gates = p.Route().Gates;
    SwitchRouteGates(plant, 1);
    EXPECT_EQ(ends(30), open);
    EXPECT_EQ(ends(31), shut);
}

}  // namespace
}  // namespace granary::test
