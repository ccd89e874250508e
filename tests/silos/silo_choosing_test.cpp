// The operator's choices on a silo selection: the refusals, the bottom slots
// and the gate elements their silos' outlet gates are lent to, the top silo,
// the repair marks, and the tripper settings written into the plan.
#include "silos/silo_choosing.h"

#include "model/plan_file.h"
#include "silos/silo_panel.h"
#include "silos/silo_selection_state.h"
#include "silos/silo_selections.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace granary {
namespace {

constexpr int Bottom = 9;  // route start
constexpr int Top = 5;  // route end, tripper control
constexpr int FirstGate = 11;  // gate elements 11..18 of the slots
constexpr int Caption = 20;  // caption element named by gate element 11

// The rows differ in flags, card or channel, so a row copied to the wrong place shows up.
// Controller 0 makes a gate without a controller, repair -1 one that is blocked.
SiloGateRecord Gate(qint16 controller, qint16 repair = 0)
{
    SiloGateRecord g;
    g.InRepair = repair;
    g.Channels[0] = { 0, controller, 1, 33 };
    g.Channels[1] = { 0x4000, controller, 1, 34 };
    g.Channels[2] = { 0, controller, 3, 17 };
    g.Channels[3] = { 0, controller, 3, 18 };
    g.TravelTime = 15;
    return g;
}

// The blocks are written to disk and then linked, so the tests work on a table that came through
// the real load. That takes an order: the path is set first, the file written next, LinkBinBlocks
// called last. Both selections are users of the one block.
struct Choosing : ::testing::Test
{
    Choosing()
    {
        // A stem, not a folder: the block file is elev_BinBlocks.bin and the plan elev.pln11, both
        // beside it in DATA.
        plant.settings.ProjectBase = dir.FilePath(QStringLiteral("DATA/elev"));
        plant.settings.CropControlEnabled = true;
        dir.MakeDir(QStringLiteral("DATA"));
        InitBinBlocksPath(dir.FilePath(QStringLiteral("DATA")), plant.settings.ProjectBase, silos.Blocks);
        Add(Top, 2);
        SiloSelectionView(plant.tables.Equip[Top]).TripperCar() = 1;
        EquipRecord& bottom = Add(Bottom, 1);
        for (int i = 0; i < SiloSelectionSlots; ++i) {
            plant.AddItem(FirstGate + i, 4, 22);
            // Each of the bottom selection's rows names its gate element by table index in
            // Channel: row 0 names 11, row 7 names 18.
            bottom.Chan[size_t(i)].Channel = qint16(FirstGate + i);
        }
        // Only element 11 names a caption, so a choice landing in slot 0 reports two mimic changes
        // and one in slot 1 a single change.
        plant.tables.Equip[FirstGate].Chan[5].Flags = Caption;
        plant.AddItem(Caption, 1, 45);

        BinBlockRecord b;
        b.Name = QStringLiteral("СК1");
        b.Users = { true, 0, { Top, Bottom } };
        b.Silages.Dimensioned = true;
        // Names run from 9 to 18 and position codes from 1 to 10, while the tests pass the index 0
        // to 9: index 0 is the silo named "9" with code 1.
        for (int i = 0; i < 10; ++i) {
            SilageRecord s;
            s.Name = QString::number(9 + i);
            s.CropIdx = 2;
            s.TrolleyPosCode = quint8(i + 1);
            b.Silages.Items.push_back(s);
        }
        b.Silages.Items[0].Gates = { true, 0, { Gate(1) } };
        b.Silages.Items[1].Gates = { true, 0, { Gate(0, -1) } };  // no controller, in repair
        // The one silo with another crop; the crop check is tested against it, and tests that need
        // every silo turn the check off.
        b.Silages.Items[3].CropIdx = 4;
        dir.WriteBytes(QStringLiteral("DATA/elev_BinBlocks.bin"), PackBinBlocks({ b }));
        LinkBinBlocks(silos);
    }
    EquipRecord& Add(int index, quint8 role) { return plant.AddSiloSelection(index, role); }
    // The selection is dereferenced unchecked, so index must be one that Add has registered. The
    // rest is the plant's live data, so a choice made through it is seen by the next call.
    SiloChoice At(int index) { return { plant.tables, plant.settings, silos.Blocks, *silos.Find(index), index, 0 }; }
    EquipRecord& Eq(int index) { return plant.tables.Equip[size_t(index)]; }
    // The live record in the linked table, not a copy of what is on disk.
    SilageRecord& Silo(int i) { return *silos.Blocks.Silage(0, i); }
    QString BlocksFile() { return dir.FilePath(QStringLiteral("DATA/elev_BinBlocks.bin")); }

    test::TempStation dir;
    test::PlantFixture plant;
    // Bound to a member of plant, so it has to be declared after it.
    SiloSelections& silos = plant.siloSelections;
};

// Silo 2 is chosen in both modes before the route starts, silo 4 in neither. The loops thus try a
// release and a selection, each as toggle (-1), release (0) and select (1), twelve calls in all,
// and even those that would change nothing must give the refusal.
TEST_F(Choosing, ARouteThroughTheSelectionRefusesEveryChoiceInBothModes)
{
    ASSERT_FALSE(ToggleSilageSelection(At(Bottom), 2).Refusal.size());
    ASSERT_TRUE(ToggleSilageSelection(At(Top), 2).Changed);
    // Taken after the two choices, so the comparison at the end covers the slots already filled as
    // well.
    const std::vector<EquipRecord> before = plant.tables.Equip;
    for (int index : { Top, Bottom })
        plant.tables.EquipState[size_t(index)].RouteState = 3;
    for (int index : { Top, Bottom })
        for (int select : { -1, 0, 1 })
            for (int silo : { 2, 4 }) {
                const SiloChoiceResult r = ToggleSilageSelection(At(index), silo, select);
                EXPECT_EQ(r.Refusal, SiloChoiceText::RouteActive) << index << select << silo;
                EXPECT_FALSE(r.Changed);
            }
    EXPECT_EQ(SiloChoiceText::RouteActive,
        QStringLiteral("Силос не может быть выбран или отменен!\r\nДля этого следует остановить запущенный маршрут"
                       " или отменить подготовленный!"));
    EXPECT_EQ(plant.tables.Equip, before);
    EXPECT_EQ(silos.Find(Top)->SelectedTopSilage(), 2);
    EXPECT_EQ(silos.Find(Bottom)->BottomSilages(), std::vector<qint32> { 2 });
}

TEST_F(Choosing, TheFirstBottomSiloSetsTheCropAndAnotherCropIsRefusedUntilAllAreReleased)
{
    // A crop left over from earlier work: with no silo chosen it must not block the choice but be
    // overwritten by the silo's crop 2.
    Eq(Bottom).CropIdx = 7;
    EXPECT_TRUE(ToggleSilageSelection(At(Bottom), 2).Changed);
    EXPECT_EQ(Eq(Bottom).CropIdx, 2);
    const SiloChoiceResult r = ToggleSilageSelection(At(Bottom), 3);
    EXPECT_EQ(
        r.Refusal, QStringLiteral("Силос не может быть выбран!\r\nНесовпадение культур с ранее выбранными силосами!"));
    // Row 1 is where the refused silo would have gone, and it has to stay free.
    EXPECT_FALSE(Eq(Bottom).Chan[1].Flags);
    EXPECT_TRUE(ToggleSilageSelection(At(Bottom), 2).Changed);  // released
    // Silo 2 was the only one held, so its release lifts the crop condition and silo 3 sets crop
    // 4.
    EXPECT_TRUE(ToggleSilageSelection(At(Bottom), 3).Changed);
    EXPECT_EQ(Eq(Bottom).CropIdx, 4);
}

TEST_F(Choosing, TheSlotsLimitTheBottomSilosAndARowNamingNoItemIsUnusable)
{
    // Silo 3 has another crop and would be refused for that before the slots ran out.
    plant.settings.CropControlEnabled = false;
    for (int silo = 2; silo < 10; ++silo)
        ASSERT_TRUE(ToggleSilageSelection(At(Bottom), silo).Changed) << silo;
    // Silos 2 to 9 fill all eight slots, so this one is the ninth.
    const SiloChoiceResult ninth = ToggleSilageSelection(At(Bottom), 0);
    EXPECT_EQ(ninth.Refusal,
        QStringLiteral(
            "Силос не может быть выбран -\r\nпревышение допустимого числа одновременно выбранных силосов !"));
    EXPECT_FALSE(ninth.Changed);
    // The same calls again: each silo is already chosen, so the toggle releases it.
    for (int silo = 2; silo < 10; ++silo)
        ASSERT_TRUE(ToggleSilageSelection(At(Bottom), silo).Changed) << silo;
    EXPECT_TRUE(silos.Find(Bottom)->BottomSilages().empty());

    // Three rows without a gate element, one naming a slot past the table
    // and one naming an empty slot: three slots are left.
    EquipRecord& sel = Eq(Bottom);
    // Rows 0, 3 and 7 go here and rows 1 and 2 just below, which leaves 4, 5 and 6. Silos 2, 3 and
    // 4 take them and silo 5 gets the refusal.
    for (int row : { 0, 3, 7 })
        sel.Chan[size_t(row)].Channel = 0;
    sel.Chan[1].Channel = qint16(plant.tables.EquipCount + 1);
    sel.Chan[2].Channel = 30;  // not in use
    std::vector<int> rows;
    for (int silo = 2; silo < 6; ++silo) {
        const SiloChoiceResult r = ToggleSilageSelection(At(Bottom), silo);
        if (silo < 5)
            EXPECT_TRUE(r.Changed) << silo;
        else
            EXPECT_EQ(r.Refusal, SiloChoiceText::NoSlot);
    }
    for (int row = 0; row < SiloSelectionSlots; ++row)
        if (sel.Chan[size_t(row)].Flags)
            rows.push_back(row);
    EXPECT_EQ(rows, (std::vector<int> { 4, 5, 6 }));
    // The empty element named by row 2 must not be written to while a slot is being looked for.
    EXPECT_EQ(plant.tables.Equip[30], EquipRecord {});
}

TEST_F(Choosing, ABottomSiloLendsItsGateToTheSlotElementUntilReleased)
{
    EquipRecord& gate = Eq(FirstGate);
    gate.RepairMark = 0;
    // Bits above the four lent rows, set beforehand: choosing adds the low four, 0x30 | 0x0F =
    // 0x3F, and must not clear these.
    gate.ChanMask = 0x30;
    SiloChoiceResult r = ToggleSilageSelection(At(Bottom), 0);
    ASSERT_TRUE(r.Changed);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gate.Chan[size_t(i)], Gate(1).Channels[size_t(i)]) << i;
    EXPECT_EQ(gate.TimeParam, 15);
    EXPECT_EQ(gate.ChanMask, 0x3F);
    // In a slot row Flags -1 means taken and Card holds the silo index. Index 0 is a valid silo,
    // so Card 0 alone does not tell a free row.
    EXPECT_EQ(Eq(Bottom).Chan[0].Flags, -1);
    EXPECT_EQ(Eq(Bottom).Chan[0].Card, 0);
    // The caption takes the silo's name, padded to a fixed width of 16 characters.
    EXPECT_EQ(Eq(Caption).TechNum, QStringLiteral("9").leftJustified(16));
    ASSERT_EQ(r.Mimic.size(), 2u);
    EXPECT_EQ(r.Mimic[0].Index, FirstGate);
    EXPECT_EQ(r.Mimic[0].Visible, 1);
    EXPECT_EQ(r.Mimic[0].State, -1);
    EXPECT_EQ(r.Mimic[1].Index, Caption);
    EXPECT_TRUE(r.Mimic[1].Caption);

    // A blocked silo without a controller: the mark and state 5, no control
    // shown, the mask left alone.
    EquipRecord& second = Eq(FirstGate + 1);
    // The silo goes to the next free slot, row 1, whose element is 12. That element names no
    // caption, hence one mimic change.
    r = ToggleSilageSelection(At(Bottom), 1);
    EXPECT_EQ(second.RepairMark, -1);
    EXPECT_EQ(plant.tables.EquipState[FirstGate + 1].InRepair, 1);
    EXPECT_EQ(second.ChanMask, 0);
    ASSERT_EQ(r.Mimic.size(), 1u);
    EXPECT_EQ(r.Mimic[0].Visible, -1);
    EXPECT_EQ(r.Mimic[0].State, 5);

    // A silo without a gate sets only the slot.
    const EquipRecord third = Eq(FirstGate + 2);
    r = ToggleSilageSelection(At(Bottom), 2);
    EXPECT_TRUE(r.Changed);
    EXPECT_TRUE(r.Mimic.empty());
    EXPECT_EQ(Eq(FirstGate + 2), third);
    EXPECT_EQ(Eq(Bottom).Chan[2].Card, 2);

    // Release: rows 0..3 and the time cleared, both hidden, mark and mask kept.
    second.ChanMask = 0x3F;
    r = ToggleSilageSelection(At(Bottom), 1, 0);
    EXPECT_EQ(second.Chan[0], ChanRecord {});
    EXPECT_EQ(second.Chan[3], ChanRecord {});
    EXPECT_EQ(second.TimeParam, 0);
    EXPECT_EQ(second.RepairMark, -1);
    EXPECT_EQ(second.ChanMask, 0x3F);
    EXPECT_EQ(Eq(Bottom).Chan[1].Flags, 0);
    r = ToggleSilageSelection(At(Bottom), 0, 0);
    ASSERT_EQ(r.Mimic.size(), 2u);
    EXPECT_EQ(r.Mimic[0].Visible, 0);
    EXPECT_EQ(r.Mimic[1].Index, Caption);
    EXPECT_EQ(r.Mimic[1].Visible, 0);
    EXPECT_EQ(silos.Find(Bottom)->BottomSilages(), std::vector<qint32> { 2 });
    // Choices live in memory: no plan file was made.
    EXPECT_FALSE(QFileInfo::exists(dir.FilePath(QStringLiteral("DATA/elev.pln11"))));
    // A select asked for a chosen silo, a release for a free one: nothing.
    EXPECT_FALSE(ToggleSilageSelection(At(Bottom), 2, 1).Changed);
    EXPECT_FALSE(ToggleSilageSelection(At(Bottom), 5, 0).Changed);
}

// There is a single top silo, so a choice replaces the one before it instead of adding to it. A
// release drops whichever silo is chosen, whatever index it is given: with 4 chosen, releasing 7
// leaves -1.
TEST_F(Choosing, TheTopSiloMovesAndAnyReleaseEntryReleasesIt)
{
    CSilagesSelection& sel = *silos.Find(Top);
    EXPECT_TRUE(ToggleSilageSelection(At(Top), 2).Changed);
    EXPECT_TRUE(ToggleSilageSelection(At(Top), 4).Changed);  // double click on another
    EXPECT_EQ(sel.SelectedTopSilage(), 4);
    EXPECT_FALSE(ToggleSilageSelection(At(Top), 4, 1).Changed);  // "ВЫБРАТЬ" on the top silo
    EXPECT_EQ(sel.SelectedTopSilage(), 4);
    EXPECT_TRUE(ToggleSilageSelection(At(Top), 7, 0).Changed);  // "ОТМЕНИТЬ" on another
    EXPECT_EQ(sel.SelectedTopSilage(), -1);
    EXPECT_TRUE(ToggleSilageSelection(At(Top), 4).Changed);
    EXPECT_TRUE(ToggleSilageSelection(At(Top), 4).Changed);  // double click on the top silo
    EXPECT_EQ(sel.SelectedTopSilage(), -1);
}

TEST_F(Choosing, RepairsChangeOnlyWhatDiffersAndRewriteTheFileOnce)
{
    // With the file out of the way, its return shows that a save took place; the three calls that
    // change nothing must not bring it back.
    QFile::remove(BlocksFile());
    EXPECT_FALSE(ApplySiloRepair(At(Bottom), 1, SiloRepair::GateRepair));  // already in repair
    EXPECT_FALSE(ApplySiloRepair(At(Bottom), 2, SiloRepair::GateRepair));  // no gate
    EXPECT_FALSE(ApplySiloRepair(At(Bottom), 0, SiloRepair::GateUnrepair));
    EXPECT_FALSE(QFileInfo::exists(BlocksFile()));

    EXPECT_TRUE(ApplySiloRepair(At(Bottom), 0, SiloRepair::GateRepair));
    EXPECT_EQ(Silo(0).Gates.Items[0].InRepair, -1);
    ASSERT_TRUE(QFileInfo::exists(BlocksFile()));
    std::vector<BinBlockRecord> stored;
    // Read from the disk again, since the record in memory would show the mark even without a
    // save.
    ASSERT_TRUE(UnpackBinBlocks(dir.ReadBytes(QStringLiteral("DATA/elev_BinBlocks.bin")), stored));
    EXPECT_EQ(stored[0].Silages.Items[0].Gates.Items[0].InRepair, -1);
    EXPECT_TRUE(ApplySiloRepair(At(Bottom), 1, SiloRepair::GateUnrepair));
    EXPECT_EQ(Silo(1).Gates.Items[0].InRepair, 0);

    // The tripper position of the top silo: the tripper skips it.
    ASSERT_TRUE(ToggleSilageSelection(At(Top), 3).Changed);
    // A lambda, so that the state is read anew at each call: 0 while the top silo's position
    // works, non-zero while it is in repair.
    auto direct = [&] { return SiloSelectionState(plant.tables.EquipState[Top]).TopSiloDirect(); };
    EXPECT_EQ(direct(), 0);
    EXPECT_TRUE(ApplySiloRepair(At(Top), 3, SiloRepair::TrolleyPosRepair));
    EXPECT_NE(direct(), 0);
    EXPECT_FALSE(ApplySiloRepair(At(Top), 3, SiloRepair::TrolleyPosRepair));
    EXPECT_TRUE(ApplySiloRepair(At(Top), 6, SiloRepair::TrolleyPosRepair));  // not the top silo
    // Silo 6 stays in repair from the line above, and the value still returns to 0: only the mark
    // of the top silo counts.
    EXPECT_TRUE(ApplySiloRepair(At(Top), 3, SiloRepair::TrolleyPosUnrepair));
    EXPECT_EQ(direct(), 0);
}

// The panel edits a copy of the tripper settings while the live record moves on. A commit must put
// just those settings into the live record and store the result; putting back the whole record as
// it was at the opening would lose the top silo and crop 4.
TEST_F(Choosing, TheTripperSettingsReachThePlanWithoutUndoingLaterChanges)
{
    PlanHeaderRecord header;
    header.PlanPresent = 1;
    header.CapacityCode = 511;
    const QString plan = plant.settings.ProjectBase + QStringLiteral(".pln11");
    // Written before the changes, so the old crop and top silo are in the plan. Finding the new
    // ones there later proves that the commit stored the live record, not only the tripper's
    // fields.
    ASSERT_TRUE(WritePlanFile(plan, header, plant.tables.Equip));
    SiloTrolleyRecord trolley = TrolleyOf(Eq(Top));  // the panel's copy, taken at its opening
    trolley.InRepair = -1;
    trolley.Signals[0] = { 1, 2, 3, 4 };
    trolley.PosCheckAddr = 0x0203;
    trolley.PosTimeout = 50;
    // Meanwhile the kept top silo changed the live record.
    ASSERT_TRUE(ToggleSilageSelection(At(Top), 3).Changed);
    Eq(Top).CropIdx = 4;
    const QString picture = Eq(Top).PictureFile;

    ASSERT_TRUE(CommitTrolley(plant.tables, plant.settings, Top, trolley));
    EXPECT_EQ(Eq(Top).PictureFile, picture);
    EXPECT_EQ(Eq(Top).CropIdx, 4);
    const std::optional<EquipRecord> stored = ReadEquipRecord(plan, Top);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->RepairMark, -1);
    // The first signal of the settings is stored in channel row 0, the timeout in TimeParam.
    EXPECT_EQ(stored->Chan[0], (ChanRecord { 1, 2, 3, 4 }));
    EXPECT_EQ(SiloSelectionView(*stored).PosCheckAddr(), 0x0203);
    EXPECT_EQ(stored->TimeParam, 50);
    EXPECT_EQ(stored->CropIdx, 4);
    EXPECT_EQ(stored->TopSilageSel, Eq(Top).TopSilageSel);
}

}  // namespace
}  // namespace granary
