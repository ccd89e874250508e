// The silo panel without its widget: which blocks it lists, where the boxes
// stand and how large the panel gets, how each box is coloured and labelled
// from its silo and the plant, and the checks of the silo, gate, sensor and
// tripper windows.
#include "silos/silo_panel.h"

#include "silos/silo_selection_state.h"
#include "silos/silo_selections.h"
#include "silos/silo_windows.h"
#include "support/plant_fixture.h"
#include "util/ole_date.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

constexpr int TopSel = 5;  // route end, tripper control
constexpr int BottomSel = 9;  // route start

// Shape 0 unless given; the flags and arrays keep their defaults, so the silo has no gate and may
// be worked from both ends.
SilageRecord Silo(const QString& name, float x, float y, qint16 shape = 0)
{
    SilageRecord s;
    s.Name = name;
    s.PosX = x;
    s.PosY = y;
    s.Shape = shape;
    return s;
}

// Rows 2 and 3 carry the closed and open feedback. Addresses count from 1 and the image from 0:
// controller 1, card 3, channel 17 is read at 0, 2, 16.
SiloGateRecord Gate(qint16 controller = 1, qint16 card = 3, qint16 closed = 17, qint16 open = 18)
{
    SiloGateRecord g;
    g.Channels[0] = { 0, 1, 1, 33 };
    g.Channels[1] = { 0, 1, 1, 34 };
    g.Channels[2] = { 0, controller, card, closed };
    g.Channels[3] = { 0, controller, card, open };
    g.TravelTime = 15;
    return g;
}

// Block 0 lists both selections; its middle silo is worked from the bottom
// only, its last from the top only. Block 1 lists the bottom selection.
struct PanelPlant
{
    PanelPlant()
    {
        plant.settings.CropControlEnabled = true;
        plant.tables.Crops.CropCount = 5;
        plant.tables.Crops.CropNames[4] = QStringLiteral("Пшеница 3 кл ");
        // The names and codes here carry stray blanks, as do the block names, so that the expected
        // texts prove the trimming.
        plant.tables.Crops.CropCodes[4] = QStringLiteral(" П3");
        Add(TopSel, 2, QStringLiteral("Верх СК1"));
        SiloSelectionView(plant.tables.Equip[TopSel]).TripperCar() = 1;
        Add(BottomSel, 1, QStringLiteral("Низ СК1"));

        BinBlockRecord a;
        a.Name = QStringLiteral(" СК1 ");
        a.Users = { true, 0, { TopSel, BottomSel } };
        SilageRecord bottomOnly = Silo(QStringLiteral("10"), 900, 0, 2);
        // OnePartOnly limits the silo to one end and BottomOnly tells which; the silo for the top
        // leaves BottomOnly at its default.
        bottomOnly.OnePartOnly = -1;
        bottomOnly.BottomOnly = -1;
        SilageRecord topOnly = Silo(QStringLiteral("11"), 1800, 0, 3);
        topOnly.OnePartOnly = -1;
        a.Silages = { true, 0, { Silo(QStringLiteral("9"), 0, 0, 1), bottomOnly, topOnly } };
        BinBlockRecord b;
        b.Name = QStringLiteral("СК2");
        b.Users = { true, 0, { BottomSel } };
        b.Silages = { true, 0, { Silo(QStringLiteral("21"), 0, 900) } };
        // The table is put in place without a load, so the highest index has to be set by hand: 1
        // for two blocks.
        plant.siloSelections.Blocks.BinBlocks = { a, b };
        plant.siloSelections.Blocks.BinBlockMax = 1;
    }
    void Add(int index, quint8 role, const QString& name)
    {
        EquipRecord& eq = plant.AddItem(index, 71, 71);
        eq.PointRole = role;
        // Padded to the fixed width of 32; captions and lists are expected without the padding.
        eq.Name = name.leftJustified(32);
    }
    // Builds a new model at each call. With control false it is the properties view, which lists
    // no blocks.
    SiloPanelModel Panel(int index, bool control = true)
    {
        return SiloPanelModel(plant.tables, plant.settings, plant.siloSelections.Blocks, index, control);
    }
    test::PlantFixture plant;
};

// A silo left out gets -1 in ShapeSlots but keeps its index, and the boxes shown are numbered on
// from 3. In top mode silo 2 is therefore box 4 and the second entry of Boxes, so box number,
// position and silo index must not be mixed up.
TEST(SiloPanelLayout, EachModeSkipsTheSilosOfTheOtherPartAndKeepsTheSiloIndices)
{
    PanelPlant p;
    const SiloPanelModel top = p.Panel(TopSel);
    EXPECT_EQ(top.Layout().ShapeSlots, (std::vector<qint32> { 3, -1, 4 }));
    ASSERT_EQ(top.Layout().Boxes.size(), 2u);
    EXPECT_EQ(top.Layout().Boxes[1].Silo, 2);
    // The silo's 1800 plus a margin of 120; its top is 0 + 120. The right edge below adds the box
    // width 825.
    EXPECT_EQ(top.Layout().Boxes[1].LeftTwips, 1920);
    EXPECT_EQ(top.Layout().Boxes[1].TopTwips, 120);
    EXPECT_EQ(top.Layout().RightTwips, 1920 + 825);
    EXPECT_EQ(top.Layout().SiloOfBox(4), 2);
    // BoxView takes the silo index: 1 is the silo left out, while 2 is valid although only two
    // boxes exist.
    EXPECT_FALSE(top.BoxView(1).has_value());
    EXPECT_TRUE(top.BoxView(2).has_value());

    const SiloPanelModel bottom = p.Panel(BottomSel);
    EXPECT_EQ(bottom.Layout().ShapeSlots, (std::vector<qint32> { 3, 4, -1 }));
}

TEST(SiloPanelLayout, ListsTheBlocksInTableOrderAndShowsTheFirst)
{
    PanelPlant p;
    const SiloPanelModel bottom = p.Panel(BottomSel);
    ASSERT_EQ(bottom.BinBlocks().size(), 2u);
    EXPECT_EQ(bottom.BinBlocks()[0], std::make_pair(qint32(0), QStringLiteral("СК1")));
    EXPECT_EQ(bottom.BinBlocks()[1], std::make_pair(qint32(1), QStringLiteral("СК2")));
    EXPECT_EQ(bottom.CurBlockIdx(), 0);
    // The other selections that use the block shown, without the panel's own. Block 1 has no other
    // user, so switching to it empties the list.
    ASSERT_EQ(bottom.Adjacent().size(), 1u);
    EXPECT_EQ(bottom.Adjacent()[0], std::make_pair(qint32(TopSel), QStringLiteral("Верх СК1")));
    EXPECT_EQ(bottom.Caption(), QStringLiteral("Выбор силосов 'Низ СК1' - Свойства"));

    SiloPanelModel other = p.Panel(BottomSel);
    EXPECT_TRUE(other.ShowBinBlock(1));
    EXPECT_TRUE(other.Adjacent().empty());
    // Refused because the top selection is not among the users of block 1.
    EXPECT_FALSE(p.Panel(TopSel).ShowBinBlock(1));  // a block that does not list it

    const SiloPanelModel props = p.Panel(BottomSel, false);
    // Without control no block is current, so the index is -1 and no box is laid out.
    EXPECT_TRUE(props.BinBlocks().empty());
    EXPECT_EQ(props.CurBlockIdx(), -1);
    EXPECT_TRUE(props.Layout().Boxes.empty());
    EXPECT_EQ(PanelCaption(QString()), QStringLiteral("Выбор силосов - Свойства"));
}

TEST(SiloPanelLayout, ArrangesTheLayoutAndOkForTheWindowSize)
{
    PanelMetrics m;
    m.LayoutTop = 1500;
    m.CancelWidth = 1215;
    m.CancelHeight = 375;
    m.MinLayoutWidth = 6960;
    // 1500 above the layout, 120 for the smallest layout, 375 for the button and two gaps of 120
    // make 2235.
    EXPECT_EQ(m.MinLayoutHeight(), 2235);

    const PanelRects big = ArrangePanel(m, 9000, 6000);
    EXPECT_EQ(big.LayoutWidth, 9000);
    EXPECT_EQ(big.LayoutHeight, 6000 - (1500 + 120 + 375 + 120));
    // Centred on the width: 9000 / 2 less half of 1215, halves dropped, gives 3893.
    EXPECT_EQ(big.CancelLeft, 4500 - 607);
    EXPECT_EQ(big.CancelTop, 1500 + big.LayoutHeight + 120);
    const PanelRects small = ArrangePanel(m, 900, 2000);
    // 2000 - 2115 would be negative, so the height stops at 120; the button's 450 - 607 is
    // likewise held at 0.
    EXPECT_EQ(small.LayoutHeight, 120);
    EXPECT_EQ(small.CancelLeft, 0);

    BlockLayout none;
    // An empty block falls back to the smallest width 6960 and a layout height of 120. A larger
    // one adds 120 to its right and bottom edges, so 9000 gives 9120.
    EXPECT_EQ(PanelClientSize(m, none), std::make_pair(6960, 120 + 1500 + 375 + 240));
    BlockLayout wide;
    wide.RightTwips = 9000;
    wide.BottomTwips = 3000;
    EXPECT_EQ(PanelClientSize(m, wide), std::make_pair(9120, 3120 + 1500 + 375 + 240));
}

struct StateCase
{
    const char* name;
    quint8 closed;
    quint8 open;
    QColor outline;
};

// The two feedback bits give four states: neither is a gate on its way, both contradict each other
// and show red. The thick pen goes with a gate whose feedback addresses are complete.
TEST(SiloPanelStates, BottomModeOutlineFollowsTheGateFeedback)
{
    const StateCase cases[] = {
        { "between", 0, 0, SiloColours::Yellow },
        { "open", 0, 1, SiloColours::Green },
        { "closed", 1, 0, SiloColours::Grey },
        { "both", 1, 1, SiloColours::Red },
    };
    for (const StateCase& c : cases) {
        Images images;
        images.OutputImage.Set(c.closed, 0, 2, 16);
        images.OutputImage.Set(c.open, 0, 2, 17);
        SilageRecord s = Silo(QStringLiteral("11"), 0, 0, 1);
        s.Gates = { true, 0, { Gate() } };
        // Keeps a pointer, so the image has to outlive the state.
        SilagePlantState plant;
        plant.Outputs = &images;
        const SilageBoxView v = RedrawSilage(s, plant);
        EXPECT_EQ(v.Outline, c.outline) << c.name;
        EXPECT_EQ(v.PenWidth, 6) << c.name;
        EXPECT_EQ(v.Back, SiloColours::White) << c.name;
    }
}

TEST(SiloPanelStates, RepairsMissingGatesAndBadAddressesInBottomMode)
{
    Images images;
    images.OutputImage.Set(1, 0, 2, 16);
    SilagePlantState plant;
    plant.Outputs = &images;
    SilageRecord s = Silo(QStringLiteral("11"), 0, 0);
    s.Gates = { true, 0, { Gate() } };

    // The image says closed, which would be grey; the repair mark goes before the feedback.
    s.Gates.Items[0].InRepair = -1;
    SilageBoxView v = RedrawSilage(s, plant);
    EXPECT_EQ(v.Outline, SiloColours::Blue);
    EXPECT_EQ(v.PenWidth, 6);
    EXPECT_EQ(v.Back, SiloColours::White);
    s.Gates.Items[0].Channels[3].Card = 0;  // an address missing: thin outline
    EXPECT_EQ(RedrawSilage(s, plant).PenWidth, 1);
    // A whole gate again, so that the blue below comes from the silo's own repair mark. That mark
    // fills the box too, while a gate in repair colours only the outline.
    s.Gates.Items[0] = Gate();
    s.InRepair = -1;
    v = RedrawSilage(s, plant);
    EXPECT_EQ(v.Outline, SiloColours::Blue);
    EXPECT_EQ(v.Back, SiloColours::Blue);

    SilageRecord noGate = Silo(QStringLiteral("12"), 0, 0);
    EXPECT_FALSE(IsBottomBlocked(noGate));
    v = RedrawSilage(noGate, plant);
    EXPECT_EQ(v.Outline, SiloColours::Grey);
    EXPECT_EQ(v.PenWidth, 1);
    noGate.InRepair = -1;
    // With no gate there is nothing to block at the bottom, even while the silo itself is in
    // repair.
    EXPECT_FALSE(IsBottomBlocked(noGate));
    v = RedrawSilage(noGate, plant);
    EXPECT_EQ(v.Outline, SiloColours::Blue);
    EXPECT_EQ(v.PenWidth, 1);
    EXPECT_EQ(v.Back, SiloColours::Blue);

    // A feedback row beyond the image is drawn as no feedback, never read.
    for (const SiloGateRecord& bad : { Gate(40), Gate(1, 65), Gate(1, 3, 17, 33), Gate(0) }) {
        SilageRecord g = Silo(QStringLiteral("13"), 0, 0);
        g.Gates = { true, 0, { bad } };
        v = RedrawSilage(g, plant);
        EXPECT_EQ(v.Outline, SiloColours::Grey);
        EXPECT_EQ(v.PenWidth, 1);
        EXPECT_EQ(v.Back, SiloColours::White);
    }
}

TEST(SiloPanelStates, TopModeMarksWhereTheTripperStands)
{
    PanelPlant p;
    // The tripper's place is matched with a silo's TrolleyPosCode, not with its index: code 7
    // marks silo 0 here.
    SiloSelectionState(p.plant.tables.EquipState[TopSel]).TripperSilo() = 7;
    // The record in the table itself. The model reads it when a box is asked for, so changes to it
    // show without building the panel again.
    SilageRecord& s = p.plant.siloSelections.Blocks.BinBlocks[0].Silages.Items[0];
    s.TrolleyPosCode = 7;
    const SiloPanelModel top = p.Panel(TopSel);
    std::optional<SilageBoxView> v = top.BoxView(0);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->CentreMark, SiloColours::Green);
    EXPECT_EQ(v->Outline, SiloColours::Grey);
    EXPECT_EQ(v->PenWidth, 1);
    s.TrolleyPosRepair = -1;
    EXPECT_EQ(top.BoxView(0)->CentreMark, SiloColours::Blue);
    s.TrolleyPosRepair = 0;
    s.TrolleyPosCode = 8;
    EXPECT_FALSE(top.BoxView(0)->CentreMark.has_value());
    // Without a tripper car there is no mark, not even for a position in repair.
    SiloSelectionView(p.plant.tables.Equip[TopSel]).TripperCar() = 0;
    s.TrolleyPosRepair = -1;
    EXPECT_FALSE(p.Panel(TopSel).BoxView(0)->CentreMark.has_value());
}

// Tonnes start at exactly 10000 kg, with one decimal and a comma: 12345.6 gives 12,3, and a zero
// decimal is dropped. An empty silo shows no text instead of a zero.
TEST(SiloPanelTexts, WeightsShowInKilogramsOrTonnes)
{
    const std::pair<double, const char*> cases[] = {
        { 12345.6, "12,3 т" },
        { 10000, "10 т" },
        { 9999, "9999 кг" },
        { 950, "950 кг" },
        { 0, "" },
    };
    for (const auto& [kg, text] : cases)
        EXPECT_EQ(SilageWeightText(kg), QString::fromUtf8(text)) << kg;
}

TEST(SiloPanelTexts, LinesAndToolTipByShapeAndCrop)
{
    CropTable crops;
    crops.CropCount = 5;
    crops.CropNames[4] = QStringLiteral("Пшеница ");
    crops.CropCodes[4] = QStringLiteral(" П3");
    SilageRecord s = Silo(QStringLiteral("9"), 0, 0, 1);
    s.Weight = 12345.6f;
    s.CropIdx = 4;
    s.WeightDate = ToOleDate(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));

    // Shape 1 has room for all lines, shape 3 only for the name. The box shows the crop's short
    // code, the tooltip its full name.
    SilageTexts t = DrawSilageText(s, crops, true);
    EXPECT_TRUE(t.AllLines);
    EXPECT_EQ(t.Lines, (QStringList { "9", "12,3 т", "П3" }));
    EXPECT_EQ(t.ToolTip, QStringLiteral("Силос '9': Пшеница, 12,3 т, 05.03.2026 14:07:09"));

    s.Shape = 3;
    t = DrawSilageText(s, crops, true);
    EXPECT_FALSE(t.AllLines);
    EXPECT_EQ(t.Lines, QStringList { "9" });

    // A crop index the list does not hold names no crop.
    for (qint16 idx : { qint16(70), qint16(5), qint16(-1) }) {
        s.CropIdx = idx;
        s.Shape = 0;
        t = DrawSilageText(s, crops, true);
        EXPECT_EQ(t.Lines, (QStringList { "9", "12,3 т" })) << idx;
        EXPECT_EQ(t.ToolTip, QStringLiteral("Силос '9': 12,3 т, 05.03.2026 14:07:09")) << idx;
    }
    s.CropIdx = 4;
    // With crop control off the box leaves out the code even for a valid crop.
    EXPECT_EQ(DrawSilageText(s, crops, false).Lines, (QStringList { "9", "12,3 т" }));
    s.Weight = 0;
    // Without a weight its date goes too, since it dates that weight.
    EXPECT_EQ(DrawSilageText(s, crops, true).ToolTip, QStringLiteral("Силос '9': Пшеница"));
}

// The whole text must be a number from 0 to 32767, blanks around it aside; an empty field counts
// as 0.
TEST(SiloWindows, GateTimeoutAndAcceptance)
{
    const std::pair<const char*, std::optional<qint16>> cases[] = {
        { "", 0 },
        { " 25 ", 25 },
        { "32767", 32767 },
        { "-5", std::nullopt },
        { "x", std::nullopt },
        { "40000", std::nullopt },
        { "1.5", std::nullopt },
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ParseGateTimeout(QString::fromUtf8(text)), want) << text;

    const SiloGateRecord g = Gate();
    std::optional<GateAccept> a = AcceptGate(g, false, QStringLiteral("15"));
    ASSERT_TRUE(a);
    // 15 is already the travel time and the repair mark is as it was, so accepting reports no
    // change.
    EXPECT_FALSE(a->Changed);
    EXPECT_EQ(a->Record, g);
    a = AcceptGate(g, true, QString());
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Changed);
    EXPECT_EQ(a->Record.InRepair, -1);
    EXPECT_EQ(a->Record.TravelTime, 0);
    // A bad time rejects the window as a whole, the ticked repair included.
    EXPECT_FALSE(AcceptGate(g, true, QStringLiteral("x")));

    EXPECT_EQ(SilGatePropCaption(QStringLiteral(" 11 ")), QStringLiteral("Cилос '11' - Свойства задвижки"));
    EXPECT_EQ(SilGatePropCaption(QString()), QStringLiteral("Cилос - Свойства задвижки"));
    EXPECT_EQ(SilGatePropCaption(QString()).at(0), QLatin1Char('C'));  // Latin C
}

TEST(SiloWindows, SensorChatterAndTitle)
{
    SiloSensorRecord r;
    std::optional<SensorAccept> a = AcceptSensor(r, false, false, QStringLiteral("250"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Changed);
    EXPECT_EQ(a->Record.AntiChatterMs, 250);
    // Starts from the record just accepted, so clearing the field takes 250 to 0 and counts as a
    // change. On the fresh record further down it is 0 to 0 and does not.
    a = AcceptSensor(a->Record, false, false, QString());
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Changed);
    EXPECT_EQ(a->Record.AntiChatterMs, 0);
    EXPECT_FALSE(AcceptSensor(r, false, false, QStringLiteral("abc")));
    EXPECT_FALSE(AcceptSensor(r, false, false, QString()).value().Changed);
    EXPECT_EQ(SensorPropTitle(QString()), QStringLiteral("Датчик силоса  - Свойства"));
}

// More lenient than the gate's field: the leading digits count and the rest is ignored, so "2.5"
// gives 2 and "abc" 0. Only a number outside 0 to 30000 is refused.
TEST(SiloWindows, TrolleyTimeoutRowsAndAddress)
{
    const std::pair<const char*, std::optional<qint16>> cases[] = {
        { "12abc", 12 },
        { "abc", 0 },
        { "", 0 },
        { "2.5", 2 },
        { "-1", std::nullopt },
        { "30001", std::nullopt },
        { "30000", 30000 },
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ParseTrolleyTimeout(QString::fromUtf8(text)), want) << text;

    EquipRecord eq;
    eq.RepairMark = -1;
    eq.Chan[2] = { 2, 1, 2, 3 };
    eq.Chan[9] = { 1, 9, 9, 9 };
    SiloSelectionView(eq).PosCheckAddr() = 0x0305;
    eq.TimeParam = 90;
    const SiloTrolleyRecord t = TrolleyOf(eq);
    EXPECT_EQ(t.InRepair, -1);
    EXPECT_EQ(t.PosCheckAddr, 0x0305);
    // Loading turns the flags 2 of a signal into 3 and leaves 0 alone, and storing writes the
    // loaded form back to the channel row.
    EXPECT_EQ(TrolleyOnLoad(t).Signals[2].Flags, 3);
    EXPECT_EQ(TrolleyOnLoad(t).Signals[0].Flags, 0);
    EquipRecord back;
    StoreTrolley(TrolleyOnLoad(t), back);
    EXPECT_EQ(back.RepairMark, -1);
    EXPECT_EQ(back.Chan[2].Flags, 3);
    EXPECT_EQ(back.Chan[9].Flags, 0);  // rows past the car's eight are not its
    EXPECT_EQ(back.TimeParam, 90);
}

TEST(SiloWindows, SiloWindowStatesAndAcceptance)
{
    SilageRecord s = Silo(QString(), 0, 0);
    s.BottomOnly = -1;  // without OnePartOnly it means nothing
    SilageWindowState w = SilageWindowOnLoad(s, true, false);
    EXPECT_FALSE(w.OnlyTop);
    EXPECT_FALSE(w.OnlyBottom);
    EXPECT_FALSE(w.GatePresent);
    EXPECT_FALSE(w.GateButton);
    EXPECT_FALSE(w.PosEnabled);
    // A position code of 0 is shown as an empty field.
    EXPECT_TRUE(w.PosCode.isEmpty());
    EXPECT_EQ(SilagePropCaption(s.Name), QStringLiteral("Силос - Свойства"));

    s.Gates = { true, 0, { Gate() } };
    w = SilageWindowOnLoad(s, true, true);
    // The gate button belongs to bottom mode; the position field needs top mode and the last
    // argument set as well.
    EXPECT_TRUE(w.GatePresent);
    EXPECT_FALSE(w.GateButton);
    EXPECT_TRUE(w.PosEnabled);
    EXPECT_TRUE(SilageWindowOnLoad(s, false, true).GateButton);
    EXPECT_FALSE(SilageWindowOnLoad(s, false, true).PosEnabled);

    SilageEdit unchanged(s, false, false);
    EXPECT_FALSE(unchanged.Accept(false, true));  // position repair is not the bottom's

    // A gate change counts in bottom mode only; sensors in both.
    for (bool top : { false, true }) {
        SilageEdit e(s, top, false);
        e.Gate.InRepair = -1;
        e.GateChanged = true;
        EXPECT_EQ(e.Accept(false, false).has_value(), !top) << top;
        e.Top.AntiChatterMs = 40;
        e.TopChanged = true;
        const std::optional<SilageRecord> r = e.Accept(false, false);
        ASSERT_TRUE(r);
        // The silo came without a top sensor, so accepting one has to create the array element
        // first.
        ASSERT_NE(r->TopLevelSensor.At(0), nullptr);
        EXPECT_EQ(r->TopLevelSensor.At(0)->AntiChatterMs, 40);
        EXPECT_EQ(r->Gates.At(0)->InRepair, top ? 0 : -1);
    }
}

}  // namespace
}  // namespace granary
