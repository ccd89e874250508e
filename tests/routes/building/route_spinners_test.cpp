// The silo spinner and its number box, the variant spinner of a composed
// route, and the set-value spinner of an inverter panel.
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/routes.h"
#include "routes/building/build_plant.h"
#include "routes/building/route_spinners.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives the spinner handlers directly, without a window, and checks what they leave in the plant
// tables and display records. SpinnerPlant sets up one silo point and supplies the route numbers
// and the reset callback through hooks. A click hands the spinner's new value to updSyl_Change,
// which moves the fill pointer and writes the box. The pointer is a place 0..83 over three
// sections of 28 slots and lasts between clicks, so the order of clicks in a test matters.
// PanelPlant adds a panel with a range and a step, whose stored value and shown caption are
// checked separately.
constexpr int Silo = 40;

// The hooks capture this, so a copied plant would go on using the first one's route numbers and
// resets. Each test builds its own and uses it in place.
struct SpinnerPlant : BuildPlant
{
    SpinnerPlant()
    {
        EquipRecord& e = AddItem(Silo, ElementMode::Silo, PictureKind::Bunker);
        // Group numbers count from 1: 3 selects SiloGroups[2], the record that Section() fills.
        e.SystemNum = 3;
        state.Size(tables.EquipCount);
        hooks.curRouteNum = [this] { return curRoute; };
        hooks.selRouteNum = [this] { return selRoute; };
        hooks.resetSelectRoute = [this](int route) { resets.push_back(route); };
    }
    SiloSectionRecord& Section(int k) { return tables.SiloGroups[2].Sections[size_t(k)]; }
    // One click that moves the spinner up or down.
    void Click(PlantContext& plant, int d)
    {
        // The handler is given the spinner's new value, not the step, so value has to carry over
        // from click to click.
        value += d;
        updSyl_Change(plant, state, hooks, Silo, value);
    }
    QString Box(PlantContext& plant) const { return SiloBoxText(plant, Silo); }
    qint16 Fill() const { return state.SiloFill[Silo]; }

    SiloSpinnerState state;
    SiloSpinnerHooks hooks;
    qint16 curRoute = 0;
    qint16 selRoute = 0;
    std::vector<int> resets;
    int value = 0;
};

// The low bits of the word are the number, printed with two digits after the section's Param2.
// 0x0100 adds a hundred, 0x8000 adds the star, and 0x80 sets InRepair without changing the text.
// With Param2 = 2, a plain 5 gives 205 and 0x0100 | 12 gives 2, 1 and 12, hence 2112.
TEST(SiloSpinner, ShowsTheSiloWordAsNumberMarkerAndRepair)
{
    struct Case
    {
        const char* name;
        qint16 word;
        const char* text;
        quint8 inRepair;
    };
    const Case cases[] = {
        { "units", 5, "205", 0 },
        { "hundreds", qint16(0x0100 | 12), "2112", 0 },
        { "marker", qint16(0x8000 | 5), "205*", 0 },
        { "repair", qint16(0x80 | 5), "205", 1 },
    };
    for (const Case& c : cases) {
        SpinnerPlant p;
        PlantContext plant = p.Plant();
        p.Section(0).Param2 = 2;
        p.Section(0).Silos[1] = c.word;
        p.Section(0).PosCodes[1] = 77;
        p.Click(plant, 1);
        EXPECT_EQ(p.Box(plant), QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(p.State(Silo).InRepair, c.inRepair) << c.name;
        EXPECT_EQ(p.State(Silo).Position, 77) << c.name;
        EXPECT_EQ(p.tables.Equip[Silo].PictureFile.trimmed(), QString::fromLatin1(c.text)) << c.name;
    }
}

// With one silo in 84 places, the second click starts at place 3, finds nothing else and ends on 3
// again with the text unchanged.
TEST(SiloSpinner, SearchesTheGroupAndComesBackToTheOnlySilo)
{
    SpinnerPlant p;
    PlantContext plant = p.Plant();
    p.Section(0).Param2 = 1;
    p.Section(1).Param2 = 2;
    p.Section(2).Param2 = 3;
    p.Section(0).Silos[3] = 7;
    p.Click(plant, 1);
    EXPECT_EQ(p.Fill(), 3);
    EXPECT_EQ(p.Box(plant), QStringLiteral("107"));
    p.Click(plant, 1);
    EXPECT_EQ(p.Fill(), 3);
    EXPECT_EQ(p.Box(plant), QStringLiteral("107"));
    EXPECT_TRUE(p.resets.empty());
}

TEST(SiloSpinner, ReachesTheLastPlacesOfTheThirdSection)
{
    // Places 72..83 are slots 16..27 of the third section.
    SpinnerPlant p;
    PlantContext plant = p.Plant();
    p.Section(2).Param2 = 3;
    p.Section(2).Silos[20] = 9;
    p.Section(2).Silos[27] = 11;
    // Place 60 is slot 4 of the third section, so the first click must pass empty slots to reach
    // slot 20, place 56 + 20 = 76. The next silo is slot 27, place 56 + 27 = 83.
    p.state.SiloFill[Silo] = 60;
    p.Click(plant, 1);
    EXPECT_EQ(p.Fill(), 76);
    EXPECT_EQ(p.Box(plant), QStringLiteral("309"));
    p.Click(plant, 1);
    EXPECT_EQ(p.Fill(), 83);
    EXPECT_EQ(p.Box(plant), QStringLiteral("311"));
    // Past the last place the pointer stays on the last silo.
    p.Click(plant, 1);
    EXPECT_EQ(p.Fill(), 83);
    EXPECT_EQ(p.Box(plant), QStringLiteral("311"));
}

// The second section is left unset, so places 28..55 hold nothing. Up goes from place 0 straight
// to 56, and down has to cross the same gap back to 0.
TEST(SiloSpinner, PassesOverAnAbsentSection)
{
    SpinnerPlant p;
    PlantContext plant = p.Plant();
    p.Section(0).Param2 = 1;
    p.Section(0).Silos[0] = 1;
    p.Section(2).Param2 = 3;
    p.Section(2).Silos[0] = 4;
    p.Click(plant, 1);
    EXPECT_EQ(p.Fill(), 56);
    EXPECT_EQ(p.Box(plant), QStringLiteral("304"));
    p.Click(plant, -1);
    EXPECT_EQ(p.Fill(), 0);
    EXPECT_EQ(p.Box(plant), QStringLiteral("101"));
}

TEST(SiloSpinner, ASelectedRouteKeepsItsSiloAndTheSpinnerValue)
{
    SpinnerPlant p;
    PlantContext plant = p.Plant();
    p.Section(0).Param2 = 1;
    p.Section(0).Silos[2] = 3;
    // RouteState 2 stops the click: otherwise the silo in slot 2 would move the pointer to 2 and
    // show 103.
    p.State(Silo).RouteState = 2;
    p.Click(plant, 1);
    EXPECT_EQ(p.Fill(), 0);
    // The spinner already stands at 1, but a refused click is not recorded as the previous value.
    EXPECT_EQ(p.state.SiloSpinPrev[Silo], 0);
    // isNull() is stricter than comparing with QString(), which an empty but non-null text would
    // also pass.
    EXPECT_TRUE(p.Box(plant).isNull());
}

// Place -1 is a resting state below the first place, not an error: the box is empty there, and the
// next up click searches on from it and finds slot 4.
TEST(SiloSpinner, DownFromAnEmptyFirstPlaceLeavesTheBoxEmpty)
{
    SpinnerPlant p;
    PlantContext plant = p.Plant();
    p.Section(0).Param2 = 1;
    p.Section(0).Silos[4] = 2;
    p.Click(plant, -1);
    EXPECT_EQ(p.Fill(), -1);
    EXPECT_EQ(p.Box(plant), QString());
    p.Click(plant, 1);
    EXPECT_EQ(p.Fill(), 4);
    EXPECT_EQ(p.Box(plant), QStringLiteral("102"));
}

TEST(SiloSpinner, NoSiloCancelsOnlyAComposition)
{
    // No silo in the group: with no route composed nothing is cancelled (a
    // route index of -1 is never passed on); with route 2 composed it is.
    for (qint16 sel : { qint16(0), qint16(2) }) {
        SpinnerPlant p;
        PlantContext plant = p.Plant();
        p.Section(0).Param2 = 1;
        p.selRoute = sel;
        p.Click(plant, 1);
        EXPECT_EQ(p.Box(plant), QString()) << sel;
        // selRoute counts from 1 while the hook takes an index, so 2 is reported as 1.
        EXPECT_EQ(p.resets, sel == 0 ? std::vector<int> {} : std::vector<int> { 1 }) << sel;
    }
}

TEST(SiloSpinner, AGroupNumberOutsideTheTableShowsNothing)
{
    // 0 and -1 lie below the first group and 37 above the last. Used unchecked, they would index
    // SiloGroups at -1, -2 and 36.
    for (qint16 group : { qint16(0), qint16(37), qint16(-1) }) {
        SpinnerPlant p;
        PlantContext plant = p.Plant();
        p.tables.Equip[Silo].SystemNum = group;
        p.Click(plant, 1);
        EXPECT_EQ(p.Fill(), 0) << group;
        EXPECT_TRUE(p.Box(plant).isNull()) << group;
    }
}

TEST(SiloSpinner, TheBoxGivesTheRouteItsSiloNumbers)
{
    SpinnerPlant p;
    PlantContext plant = p.Plant();
    p.Section(0).Param2 = 2;
    p.Section(0).Silos[0] = 5;
    p.curRoute = 2;
    p.Route(1).Status = 1;
    // PointRole picks the field: 2 writes NumEndTerminal, 1 writes NumBegTerminal. Both are
    // compared as texts padded to 32 characters.
    p.tables.Equip[Silo].PointRole = 2;
    p.Click(plant, 1);
    EXPECT_EQ(p.Route(1).NumEndTerminal, QStringLiteral("205").leftJustified(32));
    p.tables.Equip[Silo].PointRole = 1;
    SetSiloBoxText(plant, p.hooks, Silo, QStringLiteral("17"));
    EXPECT_EQ(p.Route(1).NumBegTerminal, QStringLiteral("17").leftJustified(32));
    // Without a route on the toolbar the box reaches no route.
    p.curRoute = 0;
    SetSiloBoxText(plant, p.hooks, Silo, QStringLiteral("99"));
    EXPECT_EQ(p.Route(1).NumBegTerminal, QStringLiteral("17").leftJustified(32));
    // Nor a number the route on the toolbar, started or at rest, would carry
    // unseen; an emptied box empties the number of a route at rest.
    p.curRoute = 2;
    for (const qint16 status : { 4, 0, 6 }) {
        p.Route(1).Status = status;
        SetSiloBoxText(plant, p.hooks, Silo, QStringLiteral("99"));
        EXPECT_EQ(p.Route(1).NumBegTerminal, QStringLiteral("17").leftJustified(32)) << status;
    }
    // The loop leaves Status at 6, so the number is emptied under the same status that has just
    // refused 99.
    SetSiloBoxText(plant, p.hooks, Silo, QString());
    EXPECT_EQ(p.Route(1).NumBegTerminal, BlankText(32));
}

// Places 27 and 28 are neighbours in different sections: the last slot of the first and slot 0 of
// the second. PrevLinks is indexed by section, so crossing over must replace 41 with 42 in the
// owner's list, not add to it. OwnerRoute 1 is Route(0).
TEST(SiloSpinner, APointOfARouteTradesItsSluiceForTheShownSection)
{
    SpinnerPlant p;
    PlantContext plant = p.Plant();
    p.Section(0).Param2 = 1;
    p.Section(0).Silos[27] = 1;
    p.Section(1).Param2 = 2;
    p.Section(1).Silos[0] = 2;
    p.tables.Equip[Silo].PrevLinks[0] = 41;
    p.tables.Equip[Silo].PrevLinks[1] = 42;
    p.tables.Equip[Silo].PointRole = 2;
    p.State(Silo).OwnerRoute = 1;
    p.state.SiloFill[Silo] = 26;
    p.Click(plant, 1);
    ASSERT_EQ(p.Box(plant), QStringLiteral("101"));
    EXPECT_EQ(Codes(p.Route(0).SourceSilos), std::vector<qint16>({ 41 }));
    p.Click(plant, 1);
    EXPECT_EQ(p.Box(plant), QStringLiteral("202"));
    EXPECT_EQ(Codes(p.Route(0).SourceSilos), std::vector<qint16>({ 42 }));
}

TEST(VariantSpinner, WithoutAComposedRouteHidesTheFrame)
{
    SpinnerPlant p;
    PlantContext plant = p.Plant();
    VariantSelectorDisplay& sel = p.mainWindow.routeBuilding.variantSelector;
    sel.Visible = true;
    sel.txtNumVar = QStringLiteral("3");
    UpDown1_Change(plant, 2);
    EXPECT_FALSE(sel.Visible);
    EXPECT_TRUE(sel.txtNumVar.isEmpty());
}

// The flags are chosen per test: with 5 the arrow clicks step the real value, with 2 they do not.
// mimic.Layout points at this object's own layout, so the plant must outlive its use and stay in
// place.
struct PanelPlant : SpinnerPlant
{
    static constexpr int Panel = 50;
    explicit PanelPlant(qint16 flags)
    {
        EquipRecord& e = AddItem(Panel, ElementMode::Pulse, PictureKind::Conveyor);
        e.Flags = flags;
        layout.Size(tables.EquipCount);
        MimicElementRecord* r = layout.Element(Panel);
        r->Kind = MimicElementKind::PulseAuto;
        r->SpinMin = 10;
        r->SpinMax = 50;
        r->SpinStep = 0.5;
        mimic.Layout = &layout;
    }
    const ElementDisplayRecord* Shown() const { return mimic.Find(Panel); }
    MimicElements layout;
};

TEST(SetValueSpinner, StepsARealValueWithinTheRange)
{
    PanelPlant p(5);
    PlantContext plant = p.Plant();
    EquipStateRecord& st = p.State(PanelPlant::Panel);
    // 49.0 + 0.5 = 49.5 stays below SpinMax, so value, caption and colour all change; the caption
    // has a decimal comma.
    st.DValue = 49.0;
    UpDownPer_UpClick(plant, PanelPlant::Panel);
    EXPECT_DOUBLE_EQ(st.DValue, 49.5);
    EXPECT_EQ(p.Shown()->Caption, QStringLiteral("49,5"));
    EXPECT_EQ(p.Shown()->TextBackColor, UnsentValueColor());

    // Past the top the maximum is stored and the box keeps what it showed.
    st.DValue = 49.8;
    UpDownPer_UpClick(plant, PanelPlant::Panel);
    EXPECT_DOUBLE_EQ(st.DValue, 50.0);
    EXPECT_EQ(p.Shown()->Caption, QStringLiteral("49,5"));

    // Reaching the minimum shows it without greying the box.
    p.mimic.Element(PanelPlant::Panel)->TextBackColor = -1;
    // 10.5 - 0.5 lands exactly on SpinMin. The colour was set to -1 beforehand so that a new
    // greying would show.
    st.DValue = 10.5;
    UpDownPer_DownClick(plant, PanelPlant::Panel);
    EXPECT_DOUBLE_EQ(st.DValue, 10.0);
    EXPECT_EQ(p.Shown()->Caption, QStringLiteral("10"));
    EXPECT_EQ(p.Shown()->TextBackColor, -1);

    // The whole-number change of the spinner does nothing here.
    UpDownPer_Change(plant, PanelPlant::Panel);
    EXPECT_EQ(p.Shown()->TextBackColor, -1);
}

TEST(SetValueSpinner, OtherPanelsOnlyGreyTheBoxOnAChange)
{
    PanelPlant p(2);
    PlantContext plant = p.Plant();
    EquipStateRecord& st = p.State(PanelPlant::Panel);
    st.DValue = 20.0;
    UpDownPer_UpClick(plant, PanelPlant::Panel);
    UpDownPer_DownClick(plant, PanelPlant::Panel);
    EXPECT_DOUBLE_EQ(st.DValue, 20.0);
    // With flags 2 this is the call that has an effect, the reverse of the panel with flags 5.
    UpDownPer_Change(plant, PanelPlant::Panel);
    EXPECT_EQ(p.Shown()->TextBackColor, UnsentValueColor());
}

}  // namespace
}  // namespace granary::test
