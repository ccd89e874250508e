// Repair markers: framed at start-up around every element with a sensor in
// repair, behind the element's control.
#include "engine/processors/repair_markers.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "position_plant.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

class RepairMarkers : public ::testing::Test, public PositionPlant
{
protected:
    RepairMarkers()
    {
        layout.Size(tables.EquipCount);
        mimic.Layout = &layout;
    }
    // An element of `mode` whose control of `kind` lies at (left, top), sized w x h.
    void AddElement(int index, qint16 mode, MimicElementKind kind, QRect twips)
    {
        AddItem(index, mode, 15);
        MimicElementRecord* e = layout.Element(index);
        e->Kind = kind;
        e->Twips = twips;
        e->Visible = true;
    }
    void SetSensor(int index, int slot, quint8 kind, int flagsWord, qint16 flags0)
    {
        SensorRecord* s = tables.Sensors.At(index, slot);
        s->Kind = kind;
        s->Flags[static_cast<size_t>(flagsWord)] = flags0;
    }
    const RepairMarkerRecord& Marker(int index) { return mimic.Element(index)->RepairMarker; }

    MimicElements layout;
};

constexpr qint16 InRepair = static_cast<qint16>(0x8000);

TEST_F(RepairMarkers, StartUpFramesElementsWithASensorInRepair)
{
    AddElement(1, 5, MimicElementKind::Vent, QRect(2000, 3000, 1000, 600));
    SetSensor(1, 11, 1, 0, InRepair);
    AddElement(2, 4, MimicElementKind::Gate, QRect(100, 100, 220, 210));
    SetSensor(2, 0, 1, 1, InRepair);  // the mark in Flags(1) does not count
    AddElement(3, 4, MimicElementKind::Gate, QRect(100, 100, 220, 210));
    SetSensor(3, 2, 0, 0, InRepair);  // no sensor in the slot
    AddElement(4, 4, MimicElementKind::Gate, QRect(100, 100, 220, 210));
    SetSensor(4, 0, 2, 0, InRepair);
    tables.Equip[4].InUse = 0;  // empty slot
    SetSensor(0, 0, 1, 0, InRepair);  // slot 0 is no element

    ShowSensorRepairMarkers(ctx);
    EXPECT_TRUE(Marker(1).Loaded);
    EXPECT_TRUE(Marker(1).Visible);
    EXPECT_TRUE(Marker(1).Behind);
    EXPECT_EQ(Marker(1).Twips, QRect(1980, 2980, 1050, 650));
    for (int index : { 0, 2, 3, 4 })
        EXPECT_FALSE(Marker(index).Loaded) << index;
}

TEST_F(RepairMarkers, ValueOutputIsEnabledAndAMissingControlLeavesTheMarkerHidden)
{
    AddElement(1, 14, MimicElementKind::PutValue, QRect(0, 0, 885, 315));
    layout.Element(1)->Enabled = false;
    EXPECT_TRUE(ShowRepairMarker(ctx, 1));
    EXPECT_TRUE(layout.Element(1)->Enabled);
    EXPECT_TRUE(Marker(1).Visible);

    // A second request fails and leaves the marker as it is.
    layout.Element(1)->Twips = QRect(500, 500, 10, 10);
    EXPECT_FALSE(ShowRepairMarker(ctx, 1));
    EXPECT_EQ(Marker(1).Twips, QRect(-20, -20, 935, 365));

    // A family without a control, and a process device without its object.
    AddElement(2, 17, MimicElementKind::GrainTank, QRect(0, 0, 525, 705));
    AddElement(3, 130, MimicElementKind::GrainRegulator, QRect(0, 0, 500, 500));
    for (int index : { 2, 3 }) {
        EXPECT_TRUE(ShowRepairMarker(ctx, index));
        EXPECT_TRUE(Marker(index).Loaded);
        EXPECT_FALSE(Marker(index).Visible);
    }
}

}  // namespace
}  // namespace granary::test
