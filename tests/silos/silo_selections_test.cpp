// The silo-selection objects: linking to their blocks at start-up, the top
// silo kept across restarts, the selection rules, the weights booked onto
// the silos and the panel a double click opens.
#include "silos/silo_selections.h"

#include "model/plan_file.h"
#include "silos/silo_selection_state.h"
#include "support/log_capture.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/text_trim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace granary {
namespace {

// The plant indexes of the three selections the fixture adds. Blocks() lists the first two as
// users and leaves Unlisted out, so that one stays without blocks in each test.
constexpr int EndPoint = 5;  // route end, tripper control
constexpr int StartPoint = 9;  // route start
constexpr int Unlisted = 7;

// The crop index is fixed at a non-zero 4, so a test can tell a crop copied on selection from the
// 0 left by deselection.
SilageRecord Silo(const QString& name, float weight, quint8 trolley = 0, qint16 trolleyRepair = 0, qint16 repair = 0)
{
    SilageRecord s;
    s.Name = name;
    s.Weight = weight;
    s.TrolleyPosCode = trolley;
    s.TrolleyPosRepair = trolleyRepair;
    s.InRepair = repair;
    s.CropIdx = 4;
    return s;
}

// Block 0 lists both selections, block 1 only the start point.
std::vector<BinBlockRecord> Blocks()
{
    BinBlockRecord a;
    a.Name = QStringLiteral("СК1");
    a.Users = { true, 0, { EndPoint, StartPoint } };
    // The trolley codes 7, 8 and 9 differ from the silos' places 1, 2 and 3, which shows whether a
    // target came from the code or from the number. Silo 0 is free to use, silo 1 is empty and has
    // only its trolley position in repair, silo 2 is in repair itself.
    a.Silages = { true, 0,
        { Silo(QStringLiteral("9"), 1000, 7), Silo(QStringLiteral("10"), 0, 8, -1),
            Silo(QStringLiteral("11"), 500, 9, 0, -1) } };
    BinBlockRecord b;
    b.Name = QStringLiteral("СК2");
    b.Users = { true, 0, { StartPoint } };
    b.Silages = { true, 0, { Silo(QStringLiteral("21"), 100), Silo(QStringLiteral("22"), 200) } };
    return { a, b };
}

// A plant with three selections over a temporary station folder. After construction no block file
// exists; a test sets up the equipment records it needs and then calls Link(), because linking
// also restores a kept top silo from those records.
struct SiloPlant
{
    SiloPlant()
    {
        plant.settings.ProjectBase = dir.FilePath(QStringLiteral("DATA/elev"));
        plant.settings.CropControlEnabled = true;
        InitBinBlocksPath(dir.FilePath(QStringLiteral("DATA")), plant.settings.ProjectBase, silos.Blocks);
        // The callback holds this, so a SiloPlant must stay where it was built and must not be
        // copied.
        silos.drawForeText = [this](int index, const QString& text) { captions[index] = text; };
        dir.MakeDir(QStringLiteral("DATA"));
        // Names are padded to 32 characters as in the stored records, so text built from them has
        // to be trimmed.
        Add(EndPoint, 2).Name = QStringLiteral("Верх СК1").leftJustified(32);
        // A non-zero tripper car makes the top silo's target its trolley code; with 0 the target
        // is the silo number.
        SiloSelectionView(plant.tables.Equip[EndPoint]).TripperCar() = 1;
        Add(StartPoint, 1).Name = QStringLiteral("Низ СК1").leftJustified(32);
        Add(Unlisted, 2).Name = QStringLiteral("Ничей").leftJustified(32);
    }
    EquipRecord& Add(int index, quint8 role) { return plant.AddSiloSelection(index, role); }
    // Dereferences the result of Find() directly, so pass only an index that was added.
    CSilagesSelection& Sel(int index) { return *silos.Find(index); }
    QString BlocksFile() const { return QStringLiteral("DATA/elev_BinBlocks.bin"); }
    void Link(const std::vector<BinBlockRecord>& blocks)
    {
        // The file has to be written first, as LinkBinBlocks() takes the blocks from it.
        dir.WriteBytes(BlocksFile(), PackBinBlocks(blocks));
        LinkBinBlocks(silos);
    }
    float Weight(int block, int silo) { return silos.Blocks.Silage(block, silo)->Weight; }
    EquipStateRecord& State(int index) { return plant.tables.EquipState[size_t(index)]; }

    // Declaration order matters: the plant's paths lie in dir, which therefore outlives it, and
    // silos refers into plant and can only be bound after it.
    test::TempStation dir;
    test::PlantFixture plant;
    SiloSelections& silos = plant.siloSelections;
    std::map<int, QString> captions;
};

TEST(SiloSelections, EachSelectionLinksTheBlocksThatListItInAscendingOrder)
{
    SiloPlant p;
    p.Link(Blocks());
    // BinBlockMax is the highest block index, not a count: 1 for two blocks, and -1 when there are
    // none.
    EXPECT_EQ(p.silos.Blocks.BinBlockMax, 1);
    EXPECT_EQ(p.Sel(EndPoint).BinBlocksIdx(), std::vector<qint32> { 0 });
    EXPECT_EQ(p.Sel(StartPoint).BinBlocksIdx(), (std::vector<qint32> { 0, 1 }));
    EXPECT_TRUE(p.Sel(Unlisted).BinBlocksIdx().empty());
    EXPECT_EQ(p.silos.BinBlockCount(StartPoint), 2);
}

TEST(SiloSelections, WithoutTheFileNothingHasBlocksAndNoFileIsMade)
{
    SiloPlant p;
    LinkBinBlocks(p.silos);
    EXPECT_EQ(p.silos.Blocks.BinBlockMax, -1);
    EXPECT_EQ(p.silos.BinBlockCount(StartPoint), 0);
    EXPECT_FALSE(p.Sel(EndPoint).SelectTopSilage(0, 0));
    p.Sel(EndPoint).IncreaseWeight(300);
    // The mark is set by hand so that the save has a reason to write; even then an empty block
    // table must not create a file.
    p.silos.Blocks.BinBlocksDirty = true;
    SaveBinBlocksIfDirty(p.silos.Blocks);
    EXPECT_FALSE(p.dir.Exists(p.BlocksFile()));
}

// One start-up case. The save value -1 means the choice is kept, and block and silo are zero-based
// with -1 for none. The selected flag stands for silo 1 of block 0, so the expectations below are
// fixed to that silo.
struct RestoreCase
{
    const char* name;
    qint16 save, block, silo;
    bool selected;
    int logLines;
};

TEST(SiloSelections, AKeptTopSiloIsSelectedAgainAtStartUp)
{
    // Block 2 and silo 3 are the first indexes past the two blocks and the three silos of block 0.
    // An index out of range is logged, while -1 is an ordinary "nothing kept" and stays silent.
    const RestoreCase cases[] = {
        { "kept", -1, 0, 1, true, 0 },
        { "no block kept", -1, -1, 1, false, 0 },
        { "no silo kept", -1, 0, -1, false, 0 },
        { "not kept", 0, 0, 1, false, 0 },
        { "block beyond the table", -1, 2, 0, false, 1 },
        { "silo beyond the block", -1, 0, 3, false, 1 },
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        SiloPlant p;
        EquipRecord& eq = p.plant.tables.Equip[EndPoint];
        eq.SaveTopSilage = c.save;
        eq.SavedBinBlock = c.block;
        eq.TopSilageSel = c.silo;
        // The capture must be in place before Link(), which is where the restore runs and logs.
        test::LogCapture log("granary.silos");
        p.Link(Blocks());
        EXPECT_EQ(log.Lines().size(), c.logLines);
        EXPECT_EQ(p.Sel(EndPoint).SelectedTopSilage(), c.selected ? 1 : -1);
        // Silo 1 of block 0 has trolley code 8, and the tripper car is on, so the restored target
        // is 8 and not the silo number 2.
        EXPECT_EQ(SiloSelectionState(p.State(EndPoint)).TopSilo(), c.selected ? 8 : 0);
        EXPECT_EQ(TrimPlanText(eq.PictureFile), c.selected ? QStringLiteral("10") : QString());
        EXPECT_EQ(p.captions[EndPoint], c.selected ? QStringLiteral("10") : QString());
        // Restoring writes nothing back.
        EXPECT_EQ(eq.SavedBinBlock, c.block);
    }
}

// The first silo chosen fixes the block, and the selection holds that block until its last silo is
// deselected.
TEST(SiloSelections, BottomSilosComeFromOneBlockEachOnce)
{
    SiloPlant p;
    p.Link(Blocks());
    CSilagesSelection& s = p.Sel(StartPoint);
    EXPECT_TRUE(s.SelectBottomSilage(0, 0));
    EXPECT_TRUE(s.SelectBottomSilage(0, 2));
    EXPECT_FALSE(s.SelectBottomSilage(0, 2));  // already chosen
    EXPECT_FALSE(s.SelectBottomSilage(1, 4));  // another block is selected
    EXPECT_EQ(s.BottomSilages(), (std::vector<qint32> { 0, 2 }));
    // Refused because block 1 is not the selected one, and silo 0 of block 0 stays chosen.
    EXPECT_FALSE(s.DeselectBottomSilage(1, 0));
    EXPECT_TRUE(s.DeselectBottomSilage(0, 0));
    // Silo 2 is still chosen, so the block is still held. Only the next deselection returns it to
    // -1, which lets block 1 be taken below.
    EXPECT_EQ(s.SelectedBinBlock(), 0);
    EXPECT_TRUE(s.DeselectBottomSilage(0, 2));
    EXPECT_EQ(s.SelectedBinBlock(), -1);
    EXPECT_TRUE(s.SelectBottomSilage(1, 4));
    EXPECT_EQ(s.SelectedBinBlock(), 1);
}

TEST(SiloSelections, TheTopSiloSetsTheTripperTargetAndItsBlockedMark)
{
    SiloPlant p;
    p.Link(Blocks());
    CSilagesSelection& s = p.Sel(EndPoint);
    // This is a view onto the state record, not a copy, so one object shows the values after each
    // later selection.
    auto state = SiloSelectionState(p.State(EndPoint));
    // With tripper control the target is the silo's tripper position...
    ASSERT_TRUE(s.SelectTopSilage(0, 0));
    EXPECT_EQ(state.TopSilo(), 7);
    EXPECT_EQ(state.TopSiloDirect(), 0);
    EXPECT_EQ(p.plant.tables.Equip[EndPoint].CropIdx, 4);
    // A new top silo replaces the old one without a deselection in between, unlike the bottom
    // silos, which add up.
    ASSERT_TRUE(s.SelectTopSilage(0, 1));
    EXPECT_EQ(state.TopSiloDirect(), -1);  // its tripper position is in repair
    ASSERT_TRUE(s.SelectTopSilage(0, 2));
    EXPECT_EQ(state.TopSiloDirect(), -1);  // the silo is in repair
    // ...without it the silo's number.
    SiloSelectionView(p.plant.tables.Equip[EndPoint]).TripperCar() = 0;
    // The same silo is selected again because the target is worked out at selection time: index 2
    // now gives 2 + 1 = 3 instead of trolley code 9.
    ASSERT_TRUE(s.SelectTopSilage(0, 2));
    EXPECT_EQ(state.TopSilo(), 3);
    EXPECT_EQ(p.captions[EndPoint], QStringLiteral("11"));

    s.DeselectTopSilage();
    EXPECT_EQ(s.SelectedTopSilage(), -1);
    EXPECT_EQ(state.TopSilo(), 0);
    EXPECT_EQ(state.TopSiloDirect(), 0);
    EXPECT_EQ(p.plant.tables.Equip[EndPoint].CropIdx, 0);
    EXPECT_EQ(p.plant.tables.Equip[EndPoint].PictureFile.trimmed(), QString());
    EXPECT_EQ(p.captions[EndPoint], QString());
}

TEST(SiloSelections, AKeptTopSiloIsWrittenIntoItsPlanRecordOnly)
{
    SiloPlant p;
    p.plant.tables.Equip[EndPoint].SaveTopSilage = -1;
    PlanHeaderRecord header;
    header.PlanPresent = 1;
    header.CapacityCode = 511;
    const QString plan = p.plant.settings.ProjectBase + QStringLiteral(".pln11");
    // The plan file must exist before the selection, since the test compares its bytes before and
    // after.
    ASSERT_TRUE(WritePlanFile(plan, header, p.plant.tables.Equip));
    const QByteArray before = p.dir.ReadBytes(QStringLiteral("DATA/elev.pln11"));
    p.Link(Blocks());

    p.Sel(EndPoint).SelectTopSilage(0, 2);
    QByteArray after = p.dir.ReadBytes(QStringLiteral("DATA/elev.pln11"));
    ASSERT_EQ(after.size(), before.size());
    // With 636 bytes to a record, slot 5 starts at 5 * 636 = 3180. The bytes on both sides of it
    // are compared, so a write that shifts or touches a neighbouring record fails here.
    const int slot = EndPoint * PlanRecordSize;  // bytes 3180..3815
    EXPECT_EQ(after.left(slot), before.left(slot));
    EXPECT_EQ(after.mid(slot + PlanRecordSize), before.mid(slot + PlanRecordSize));
    std::optional<EquipRecord> stored = ReadEquipRecord(plan, EndPoint);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->SavedBinBlock, 0);
    EXPECT_EQ(stored->TopSilageSel, 2);
    EXPECT_EQ(stored->PictureFile.trimmed(), QStringLiteral("11"));

    p.Sel(EndPoint).DeselectTopSilage();
    // The record read earlier is a copy, so the file has to be read again to see the deselection.
    stored = ReadEquipRecord(plan, EndPoint);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->SavedBinBlock, -1);
    EXPECT_EQ(stored->TopSilageSel, -1);
    // Comparing the packed forms covers the whole record, so the file and the table in memory must
    // agree in each stored field, not just the two above.
    EXPECT_EQ(PackEquipRecord(*stored), PackEquipRecord(p.plant.tables.Equip[EndPoint]));
}

TEST(SiloSelections, WeightsAreBookedOntoTheSelectedSilos)
{
    SiloPlant p;
    p.Link(Blocks());
    CSilagesSelection& bottom = p.Sel(StartPoint);
    for (int i : { 0, 1, 2 })
        bottom.SelectBottomSilage(0, i);
    // Emptying the file first proves that the contents compared below were written by
    // IncreaseWeight() itself.
    p.dir.WriteBytes(p.BlocksFile(), {});
    bottom.IncreaseWeight(300);
    // A bottom selection gives weight away, in equal shares among its silos that hold any: 300
    // over two silos is 150 each, so 1000 becomes 850 and 500 becomes 350. Sharing by content
    // would have taken 200 and 100.
    EXPECT_EQ(p.Weight(0, 0), 850.0f);
    EXPECT_EQ(p.Weight(0, 1), 0.0f);  // empty silos take no share
    EXPECT_EQ(p.Weight(0, 2), 350.0f);
    EXPECT_FALSE(p.silos.Blocks.BinBlocksDirty);
    EXPECT_EQ(p.dir.ReadBytes(p.BlocksFile()), PackBinBlocks(p.silos.Blocks.BinBlocks));

    // A top selection works the other way and adds the whole weight to its one silo, 0 + 300.
    CSilagesSelection& top = p.Sel(EndPoint);
    top.SelectTopSilage(0, 1);
    top.IncreaseWeight(300);
    EXPECT_EQ(p.Weight(0, 1), 300.0f);

    // Bottoms that are all empty book and save nothing.
    bottom.DeselectBottomSilage(0, 0);
    bottom.DeselectBottomSilage(0, 2);
    // The top booking has just put 300 into this silo, which is also the only bottom left, so it
    // is emptied again to leave no silo able to give.
    p.silos.Blocks.Silage(0, 1)->Weight = 0;
    p.dir.WriteBytes(p.BlocksFile(), {});
    bottom.IncreaseWeight(300);
    EXPECT_EQ(p.Weight(0, 1), 0.0f);
    EXPECT_TRUE(p.dir.ReadBytes(p.BlocksFile()).isEmpty());
}

TEST(SiloSelections, AWeightNoSiloCanTakeIsLoggedNotBooked)
{
    SiloPlant p;
    p.Link(Blocks());
    const auto before = p.silos.Blocks.BinBlocks;
    p.dir.WriteBytes(p.BlocksFile(), {});
    test::LogCapture log("granary.silos");
    p.Sel(EndPoint).IncreaseWeight(300);  // no top silo
    p.Sel(StartPoint).IncreaseWeight(300);  // no bottom silo
    // With a silo now selected, the values below can only be refused for the weight itself.
    p.Sel(EndPoint).SelectTopSilage(0, 0);
    for (double bad : { -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        p.Sel(EndPoint).IncreaseWeight(bad);
    EXPECT_EQ(p.silos.Blocks.BinBlocks, before);
    EXPECT_TRUE(p.dir.ReadBytes(p.BlocksFile()).isEmpty());
    // Each refused call logs one line: two without a silo, then three for the negative, NaN and
    // infinite weights.
    ASSERT_EQ(log.Lines().size(), 5);
    EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("Верх СК1"))) << qPrintable(log.Lines()[0]);
    EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("300 kg"))) << qPrintable(log.Lines()[0]);
}

TEST(SiloSelections, ADoubleClickOpensTheControlPanelOnlyForAListedSelection)
{
    SiloPlant p;
    p.Link(Blocks());
    std::vector<std::pair<int, bool>> panels;
    p.silos.showPanel = [&panels](int index, bool control) { panels.push_back({ index, control }); };
    // A listed selection opens its panel with control on. The unlisted one gets the message and no
    // panel, while ShowSilageSelForm() opens a panel without control and without a message, so two
    // panels and one message are expected.
    OpenSilageSelection(p.silos, p.plant.tables, p.plant.dialogs, StartPoint);
    OpenSilageSelection(p.silos, p.plant.tables, p.plant.dialogs, Unlisted);
    ShowSilageSelForm(p.silos, Unlisted);
    EXPECT_EQ(panels, (std::vector<std::pair<int, bool>> { { StartPoint, true }, { Unlisted, false } }));
    ASSERT_EQ(p.plant.dialogs.Count(), 1);
    EXPECT_EQ(p.plant.dialogs.Messages()[0].text, QStringLiteral("Силосов для управления нет!"));
    EXPECT_EQ(p.plant.dialogs.Messages()[0].title, QStringLiteral("Выбор силосов 'Ничей' - Управление"));
}

}  // namespace
}  // namespace granary
