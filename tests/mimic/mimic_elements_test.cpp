// The mimic elements as the creators lay them out, the state pictures the
// displays ask for, the lamp frames, the change notes the window repaints
// from, and the panel map window's view.
#include "link/controller_frame.h"
#include "mimic/element_creators.h"
#include "mimic/element_display.h"
#include "mimic/element_templates.h"
#include "mimic/flap_silo_display.h"
#include "mimic/machine_display.h"
#include "mimic/mnemo_lamps.h"
#include "mimic/mnemo_map_view.h"
#include "model/equip_kinds.h"
#include "support/plant_fixture.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Finds the first part with the given role, or null if the element has none. The pointer refers
// into the element's own parts, so it must not be kept once the element is laid out again.
const MimicPart* PartOf(const MimicElementRecord& e, MimicPartRole role)
{
    for (const MimicPart& p : e.Parts)
        if (p.Role == role)
            return &p;
    return nullptr;
}

// The text box is 144 high and as wide as the circle allows at that height. For width 510 half the
// chord is sqrt(255² - 72²) = 244.6, so the inset is 255 - 244.6, stored as 10. The text width is
// 489.2 less a tenth of the width, 438.2, and its left edge is 10 + 25.5 = 35.5.
TEST(MimicElements, FanGeometryFollowsTheChordOfItsCircle)
{
    const struct
    {
        qint16 width;
        qint16 inset;
        double textLeft, textWidth, textTop;
        // The outlet is a fifth of the width and half of it high, and it ends 20 short of the
        // right edge: 388 + 102 = 490 for width 510 and 940 + 240 = 1180 for 1200.
        double outletLeft, outletWidth, outletHeight;
        qint16 storedWidth, storedHeight;
    } cases[] = {
        // Width 0 takes the template's 510 and keeps it as width and height.
        { 0, 10, 35.5, 438.2, 183, 388, 102, 255, 510, 510 },
        { 1200, 4, 64, 1071.3, 528, 940, 240, 600, 1200, 0 },
    };
    for (const auto& c : cases) {
        MimicElements mimic;
        mimic.Size(10);
        EquipRecord slot;
        slot.PicWidth = c.width;
        CreateVentWidget(mimic, slot, 5, 100, 200);
        const MimicElementRecord& e = *mimic.Element(5);
        EXPECT_EQ(slot.PicParam, c.inset) << c.width;
        EXPECT_EQ(slot.PicWidth, c.storedWidth) << c.width;
        // The height is written back only when the width came from the template. A given width of
        // 1200 leaves the stored height at 0, while the element itself is 495 high in both cases.
        EXPECT_EQ(slot.PicHeight, c.storedHeight) << c.width;
        EXPECT_EQ(e.Twips, QRect(100, 200, c.storedWidth, 495));
        const MimicPart* text = PartOf(e, MimicPartRole::Text);
        const MimicPart* outlet = PartOf(e, MimicPartRole::Shape2);
        // Stops the test before a missing part would be dereferenced below.
        ASSERT_TRUE(text && outlet);
        EXPECT_NEAR(text->Twips.x(), c.textLeft, 0.01) << c.width;
        EXPECT_NEAR(text->Twips.width(), c.textWidth, 0.1) << c.width;
        EXPECT_NEAR(text->Twips.y(), c.textTop, 0.01) << c.width;
        EXPECT_EQ(outlet->Twips, QRectF(c.outletLeft, 0, c.outletWidth, c.outletHeight)) << c.width;
    }
    // Too narrow for a chord: no text box instead of a negative square root.
    const VentGeometry narrow = ComputeVentGeometry(60, 144);
    EXPECT_EQ(narrow.TextBox.width() <= 0, true);
}

TEST(MimicElements, SiloFlapAndButtonLayouts)
{
    MimicElements mimic;
    mimic.Size(10);
    EquipRecord silo;
    // The record has no width yet, so the creator stores the default 768 in it, and the text
    // starts at 0.4 of that width. The spinner begins at -15, outside the frame, so a child's
    // position may be negative.
    PlaceSiloWidget(mimic, silo, 1, 0, 0, 0);
    EXPECT_EQ(silo.PicWidth, 768);
    const MimicElementRecord& s = *mimic.Element(1);
    EXPECT_NEAR(PartOf(s, MimicPartRole::Spinner)->Twips.x(), -15, 1e-9);
    EXPECT_NEAR(PartOf(s, MimicPartRole::Text)->Twips.x(), 0.4 * 768, 0.01);

    EquipRecord flap3;
    // The parts are addressed by position below, so the order in which the creator adds them
    // matters here: 0 and 4 are lines, 1 is the left mark.
    CreateFlap3Widget(mimic, flap3, 2, 0, 0);
    const MimicElementRecord& f = *mimic.Element(2);
    // The left mark's box reaches half its width above the frame; the lines start hidden.
    EXPECT_EQ(f.Parts[1].Twips.y(), -52.5);
    EXPECT_FALSE(f.Parts[0].Visible);
    EXPECT_FALSE(f.Parts[4].Visible);

    EquipRecord onOff;
    CreateOnOffWidget(mimic, onOff, 3, 0, 0);
    EXPECT_EQ(PartOf(*mimic.Element(3), MimicPartRole::ButtonOn)->Twips.topLeft(), QPointF(-10, -10));
    EXPECT_EQ(PartOf(*mimic.Element(3), MimicPartRole::ButtonOff)->Twips.left(), 435);
}

TEST(MimicElements, PulseSpinnersMoveBySoundSteps)
{
    // Decimal places 0..9 of a frequency converter: the fine steps are kept
    // as fractions, and places the table has no step for move by 1.
    const double increments[] = { 1, 0.5, 0.25, 0.1, 2, 5, 10, 1, 1, 1 };
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(PulseAutoIncrement(d), increments[d]) << d;
    // The step lookup agrees with the increments above: place 2 gives 0.25, and place 9, which has
    // no step of its own, falls back to 1.
    EXPECT_EQ(PulseStepValue(2), 0.25);
    EXPECT_EQ(PulseStepValue(9), 1);

    MimicElements mimic;
    mimic.Size(10);
    const struct
    {
        qint16 period;
        qint32 value;
    } samplers[] = { { 0, 2 }, { 1200, 2 }, { 1799, 2 }, { 1800, 3 } };
    // The expected values fit the period divided by 600, cut to a whole number and never below 2:
    // 1799 still gives 2, 1800 gives 3, and a period of 0 gives 2. Element 1 is laid out anew for
    // each row.
    for (const auto& c : samplers) {
        EquipRecord slot;
        slot.Param600 = c.period;
        CreatePulseWidget(mimic, slot, 1, 0, 0);
        EXPECT_EQ(mimic.Element(1)->SpinValue, c.value) << c.period;
    }

    EquipRecord regulator;
    // For a regulator these fields hold the spinner's limits and step: Param602 the lower limit,
    // Param600 the upper one, and Flags the step.
    regulator.Param602 = 10;
    regulator.Param600 = 90;
    regulator.Flags = 5;
    CreatePulseFreqWidget(mimic, regulator, 2, 0, 0);
    const MimicElementRecord& r = *mimic.Element(2);
    EXPECT_EQ(r.SpinMin, 10);
    EXPECT_EQ(r.SpinMax, 90);
    EXPECT_EQ(r.SpinStep, 5);
    // The element is as wide as its parts side by side less 150. Text2 is left out of the sum
    // because it adds nothing to the width.
    double side = 0;
    for (const MimicPart& p : r.Parts)
        if (p.Role != MimicPartRole::Text2)
            side += p.Twips.width();
    EXPECT_EQ(r.Twips.width(), int(side) - 150);

    EquipRecord converter;
    // A converter with this link and AutoMode -1 shows its indicator in green, ending exactly at
    // the lower edge of the element. AnalogFormat 4 picks the step from the table above, which is
    // 2.
    converter.LinkedEquip = 1;
    converter.AutoMode = -1;
    converter.AnalogFormat = 4;
    CreatePulseAutoWidget(mimic, converter, 3, 0, 0);
    EXPECT_EQ(mimic.Element(3)->SpinStep, 2);
    const MimicPart* hand = PartOf(*mimic.Element(3), MimicPartRole::Indicator);
    ASSERT_TRUE(hand);
    EXPECT_TRUE(hand->Visible);
    EXPECT_EQ(hand->BackColor, VbRgb(0, 255, 0));
    EXPECT_EQ(hand->Twips.bottom(), mimic.Element(3)->Twips.height());
}

TEST(MimicElements, TemplatesAreLaidOutTheSameEachTime)
{
    WidgetTemplates t;
    // Arranged twice on purpose: a second run must rebuild the list and not append to it, or there
    // would be 22 children instead of 11.
    ArrangeWidgetTemplates(t);
    ArrangeWidgetTemplates(t);
    ASSERT_EQ(t.Children.size(), 11u);
    EXPECT_EQ(t.Children[0].Child, QStringLiteral("txtVent"));
    EXPECT_EQ(t.Children[0].Left, 80);
    EXPECT_EQ(t.Children[0].Top, 120);
    EXPECT_EQ(t.VentText, QStringLiteral("31"));
}

// Repair outranks the requested state, so 7 on an item in repair is shown and stored as 4. The
// picture gets a direction suffix only for a reversible machine, left or right according to the
// direction bit. 16744448 is VbRgb(0, 128, 255), that is 255 * 65536 + 128 * 256.
TEST(MimicStateDisplay, StateGivesPictureColourAndShownState)
{
    const struct
    {
        int state;
        quint8 inRepair, reverse, dirLeft;
        const char* picture;
        qint32 color;
        qint16 shown;
    } cases[] = {
        { 7, 1, 0, 0, "ремонт.bmp", 16744448, 4 },
        { 7, 0, 1, 1, "работа_л.bmp", VbRgb(0, 255, 0), 7 },
        { 2, 0, 1, 0, "ручной_п.bmp", VbRgb(0, 255, 0), 2 },
        { 6, 0, 0, 0, "подгот.bmp", VbRgb(192, 192, 192), 6 },
        { 11, 0, 0, 0, "норма.bmp", -1, 11 },  // no rule picture in the folder
        { 12, 0, 0, 0, "звонок.bmp", -1, 11 },
    };
    for (const auto& c : cases) {
        // A new plant for each row, because the state already shown can decide whether the next
        // one is accepted.
        PlantFixture plant;
        EquipRecord& eq = plant.AddItem(3, 1, 15);
        eq.Reverse = c.reverse;
        EquipStateRecord& st = plant.tables.EquipState[3];
        st.InRepair = c.inRepair;
        // Input bit 1 tells the direction of a reversible machine: set means left.
        st.InBits[1] = c.dirLeft;
        PlantContext ctx = plant.Context();
        ShowMotorState(ctx, 3, c.state);
        const ElementDisplayRecord& d = *plant.mimic.Element(3);
        EXPECT_EQ(d.StatePicture, QString::fromUtf8(c.picture)) << c.state;
        EXPECT_EQ(d.BackColor, c.color) << c.state;
        EXPECT_EQ(st.ShownState, c.shown) << c.state;
    }
}

// A valve shown as a picture shows where it stands, whatever state a route
// or a command asks of the element; positions outside 1 and 2 are undefined.
TEST(MimicStateDisplay, FlapPictureShowsThePositionNotTheRequestedState)
{
    PlantFixture plant;
    plant.AddItem(4, 1, 1);
    EquipStateRecord& st = plant.tables.EquipState[4];
    // A value no row would write, so the check after the loop reveals a display that stores the
    // requested state.
    st.ShownState = 6;
    PlantContext ctx = plant.Context();
    const struct
    {
        qint16 position;
        int requested;  // what a route recolouring or a command asks for
        const char* picture;
    } cases[] = {
        { 2, 5, "открыто.bmp" },
        { 2, 1, "открыто.bmp" },
        { 2, 7, "открыто.bmp" },
        { 1, 2, "закрыто.bmp" },
        { 1, 3, "закрыто.bmp" },
        { 0, 1, "неопределено.bmp" },
        { 3, 2, "неопределено.bmp" },
        { 9, 1, "неопределено.bmp" },
        { -1, 2, "неопределено.bmp" },
    };
    for (const auto& c : cases) {
        // For a valve RunState holds the position: 2 is open and 1 is closed.
        st.RunState = c.position;
        ShowEquipState(ctx, 4, c.requested);
        EXPECT_EQ(plant.mimic.Element(4)->StatePicture, QString::fromUtf8(c.picture))
            << c.position << " asked " << c.requested;
        // The rule has to hold on both ways in, through the dispatcher and directly through the
        // motor display.
        ShowMotorState(ctx, 4, c.requested);
        EXPECT_EQ(plant.mimic.Element(4)->StatePicture, QString::fromUtf8(c.picture))
            << c.position << " asked " << c.requested;
    }
    EXPECT_EQ(st.ShownState, 6) << "the position picture leaves the shown state";
}

TEST(MimicStateDisplay, EquipStateDispatchesByElementKind)
{
    PlantFixture plant;
    plant.AddItem(1, 4, PictureKind::Gate);
    plant.AddItem(2, 7, PictureKind::Silo);
    plant.AddItem(3, 3, PictureKind::Flap);
    EquipRecord& machine = plant.AddItem(4, 1, 15);
    // Param602 names the element that mirrors this one, so what is shown on item 4 is repeated on
    // item 5.
    machine.Param602 = 5;
    plant.AddItem(5, 1, 15);
    PlantContext ctx = plant.Context();

    // The gate accepts state 2 and ignores 6, which leaves both its colour and its stored state as
    // they were.
    ShowEquipState(ctx, 1, 2);
    EXPECT_EQ(plant.mimic.Element(1)->ShapeColor[0], VbRgb(0, 255, 0));
    ShowEquipState(ctx, 1, 6);  // a gate has no state 6
    EXPECT_EQ(plant.mimic.Element(1)->ShapeColor[0], VbRgb(0, 255, 0));
    EXPECT_EQ(plant.tables.EquipState[1].ShownState, 2);

    ShowEquipState(ctx, 2, 3);
    EXPECT_EQ(plant.mimic.Element(2)->BackColor, VbRgb(255, 0, 0));
    EXPECT_TRUE(plant.mimic.Element(2)->SpinnerEnabled);
    // State 8 only takes the silo's spinner out of use. The stored state stays 3, so the earlier
    // failure is not overwritten.
    ShowEquipState(ctx, 2, 8);
    EXPECT_FALSE(plant.mimic.Element(2)->SpinnerEnabled);
    EXPECT_EQ(plant.tables.EquipState[2].ShownState, 3);

    ShowEquipState(ctx, 3, 7);
    ShowEquipState(ctx, 3, 5);  // not shown over a running flap
    EXPECT_EQ(plant.mimic.Element(3)->BackColor, VbRgb(0, 255, 0));

    // The mirror element repeats the state with the repair flag.
    plant.tables.EquipState[4].InRepair = 1;
    // Running is requested, but the repair flag turns it into state 4, and the mirror receives
    // both the flag and the resulting state.
    ShowEquipState(ctx, 4, 7);
    EXPECT_EQ(plant.tables.EquipState[5].InRepair, 1);
    EXPECT_EQ(plant.tables.EquipState[5].ShownState, 4);
}

// The first note after a take calls OnChange and later ones are only collected, so one repaint can
// serve many writes. TakeChanged hands over the collected indexes and the line flag and clears
// both, which opens the next batch.
TEST(MimicChanges, WritersAreNotedOncePerBatch)
{
    MimicDisplay display;
    int calls = 0;
    display.OnChange = [&calls] { ++calls; };
    display.Element(3)->BackColor = 1;
    display.Element(3)->BackColor = 2;
    // Asking for a record through Element is enough to note it, even if nothing is written.
    display.Element(700);
    display.MarkLinesChanged();
    EXPECT_EQ(calls, 1);
    bool lines = false;
    EXPECT_EQ(display.TakeChanged(&lines), (std::vector<int> { 3, 700 }));
    EXPECT_TRUE(lines);
    EXPECT_TRUE(display.TakeChanged(&lines).empty());
    EXPECT_FALSE(lines);
    // Find reads a record without noting it, so the number of calls stays at 1 although the batch
    // was just emptied.
    EXPECT_EQ(display.Find(3)->BackColor, 2);
    EXPECT_EQ(calls, 1);
    display.Element(1024);  // outside: nothing noted
    // The batch was empty, so this first note raises the calls to 2. Had index 1024 been noted, it
    // would have used up that call.
    display.MarkLinesChanged();
    EXPECT_EQ(calls, 2);
}

TEST(MimicPanelLamps, LampFrameGoesOutTwiceWithItsCheckBytes)
{
    PlantFixture plant;
    plant.settings.MnemoPresence = true;
    // The map is indexed by equipment number starting at 1, so it needs one entry more than there
    // are items.
    plant.tables.MnemoMap.resize(size_t(plant.tables.EquipCount) + 1);
    // The entry holds a flag for use, then the controller, row and column. Controller 5 opens the
    // frame, row 2 and column 3 come near its end, and the lamp state is the last byte.
    plant.tables.MnemoMap[6].Lamp[2] = { 1, 5, 2, 3 };
    plant.AddItem(6, 1, 15);
    PlantContext ctx = plant.Context();
    SetMnemoLamp(ctx, 6, 2, 2);
    const std::vector<int> frame { 5, 3, 0, 4, 48, 2, 3, 2 };
    ASSERT_EQ(plant.frames.size(), 2u);
    EXPECT_EQ(plant.frames[0], frame);
    EXPECT_EQ(plant.frames[1], frame);
    // For these eight bytes the XOR is 0x31 and the sum is 67, or 0x43, and they are appended in
    // that order.
    QByteArray bytes;
    for (int b : frame)
        bytes.append(char(b));
    // XOR and low byte of the sum of bytes 0..7.
    EXPECT_EQ(WithChecksums(bytes), QByteArray::fromHex("050300043002030231" "43"));

    plant.frames.clear();
    // Controller numbers 32 and 0 must send nothing.
    SendMnemoLamp(ctx, 32, 1, 1, 2);
    SendMnemoLamp(ctx, 0, 1, 1, 2);
    EXPECT_TRUE(plant.frames.empty());
}

TEST(MnemoMapWindow, RowsFollowTheElementKind)
{
    PlantFixture plant;
    plant.tables.MnemoMap.resize(size_t(plant.tables.EquipCount) + 1);
    EquipRecord& gate = plant.AddItem(1, 4, PictureKind::Gate);
    gate.Name = QStringLiteral("Задвижка 1").leftJustified(32);
    plant.tables.MnemoMap[1].Lamp[0] = { 1, 5, 3, 12 };
    MnemoMapView v = BuildMnemoMapView(plant.tables, 1);
    // The caption begins with a Latin M followed by Cyrillic letters that look alike, so retyping
    // it in one alphabet would break the comparison. The name keeps its padding to 32 characters.
    EXPECT_EQ(v.Caption, QStringLiteral("MНЕМОСХ.-") + gate.Name);
    EXPECT_EQ(v.Caption[0], QLatin1Char('M'));
    EXPECT_TRUE(v.Rows[0].Checked);
    // Controller 5, row 3 and column 12 are joined here, so one comparison covers three fields.
    EXPECT_EQ(v.Rows[0].Controller + v.Rows[0].Row + v.Rows[0].Column, QStringLiteral("5312"));
    EXPECT_FALSE(v.Rows[0].Enabled);  // greyed at the end of the load
    EXPECT_FALSE(v.Rows[1].Checked);
    EXPECT_FALSE(v.Rows[2].Visible);
    EXPECT_FALSE(v.Rows[3].Visible);
    EXPECT_EQ(v.Rows[1].Caption, QStringLiteral("ПОЛОЖ. ЗАКРЫТО"));

    EquipRecord& machine = plant.AddItem(2, 1, 15);
    // A reversible machine has a second starter contact to show, which gives row 2 its caption for
    // the reverse direction.
    machine.Reverse = 1;
    v = BuildMnemoMapView(plant.tables, 2);
    EXPECT_EQ(v.Rows[2].Caption, QStringLiteral("КОНТР.ПУСКАТ Р."));
    EXPECT_TRUE(v.Rows[3].Visible);

    plant.AddItem(3, 1, PictureKind::Bunker);
    plant.tables.MnemoMap[3].Lamp[1] = { 1, 2, 4, 6 };
    v = BuildMnemoMapView(plant.tables, 3);
    EXPECT_EQ(v.Rows[0].Caption, QStringLiteral("ВЕРХНИЙ УРОВЕНЬ"));
    EXPECT_TRUE(v.Rows[1].Enabled);  // the bunker's load ends before the greying
    EXPECT_FALSE(v.Rows[3].Visible);

    // The three-way flap shows row 2, which the gate hides, and its load runs on to the greying,
    // so the row is visible but disabled.
    plant.AddItem(4, 8, PictureKind::ThreeWayFlap);
    v = BuildMnemoMapView(plant.tables, 4);
    EXPECT_EQ(v.Rows[2].Caption, QStringLiteral("ПОДПОР1"));
    EXPECT_TRUE(v.Rows[2].Visible);
    EXPECT_FALSE(v.Rows[2].Enabled);
}

}  // namespace
}  // namespace granary::test
