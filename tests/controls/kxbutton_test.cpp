/*
 * Checks the button from its colour arithmetic up to its finished faces. The free colour and
 * layout functions are tested with plain numbers. The control itself is mostly built by the
 * fixture's Make, then driven by direct calls to its event methods or by Qt events. Results are
 * read from its signals, its state accessors and the pixels of Surface(). Hooks are set up while
 * properties load in run mode, so tests of a new or design-mode control build theirs by hand.
 */
#include "controls/kxbutton.h"

#include "controls/kxbutton_draw.h"
#include "support/test_app.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// Converts a stored colour, which keeps red in its lowest byte, to Qt's order. For example,
// 0xFFD1AD gives red 0xAD, green 0xD1 and blue 0xFF.
QRgb Rgb(qint32 vb)
{
    return qRgb(vb & 0xFF, (vb >> 8) & 0xFF, (vb >> 16) & 0xFF);
}

// Forces the alpha byte to 255, as qRgb does, so comparisons depend on the colour alone.
QRgb At(const kxbutton& b, int x, int y)
{
    return b.Surface().pixel(x, y) | 0xFF000000u;
}

// Expects v in 0 to 255; a larger value would spill into the next channel.
qint32 Grey(int v)
{
    return v | (v << 8) | (v << 16);
}

// A placed button in run mode, loaded from an empty store, in its window.
class KxButtonTest : public ::testing::Test
{
protected:
    KxButtonTest() { form.resize(300, 200); }

    // The form is the parent and deletes the button, so tests need not. The size is set before
    // loading, and style and caption come after it, so they replace what the empty bag supplied.
    kxbutton* Make(int style, const QString& caption = {}, QSize size = { 80, 27 })
    {
        auto* b = new kxbutton(&form);
        b->resize(size);
        b->ReadProperties(LvPropertyBag {});
        b->SetButtonStyle(style);
        b->SetCaption(caption);
        return b;
    }

    // Declared before form because members are built in this order, and a QWidget cannot be
    // created before the application exists.
    QApplication* app = test::TestApp();
    QWidget form;
};

// --- colours

TEST(KxButtonColours, ShadeAndBlendRoundHalfToEven)
{
    struct Case
    {
        qint32 colour;
        float factor;
        qint32 expected;
    };
    // The results match adding factor * 255 to each channel and clamping: 128 - 86.7 = 41.3 gives
    // 41, and 200 + 17.85 gives 218. White cannot go above 255, nor black below 0.
    const Case shades[] = {
        { Grey(128), -0.34f, Grey(41) },
        { 0xFFFFFF, 0.2f, 0xFFFFFF },
        { 0x000000, -0.5f, 0x000000 },
        { Grey(200), 0.07f, Grey(218) },
    };
    for (const Case& c : shades)
        EXPECT_EQ(ShadeColor(c.colour, c.factor), c.expected) << std::hex << c.colour << " " << c.factor;
    // Halves go to the even neighbour: 1.5 and 2.5 both become 2, and 127.5 becomes 128, which is
    // 0x80.
    EXPECT_EQ(BlendColors(1, 2), 2);
    EXPECT_EQ(BlendColors(2, 3), 2);
    EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000), 0x800080);
}

TEST(KxButtonColours, GradientRampsAndBandHeights)
{
    // A ramp of one step mixes both ends, and each half is truncated before the sum: 1 + 2 = 3,
    // where the plain average of 3 and 5 would be 4.
    const std::vector<qint32> single = GradientRamp(1, 10, 0x030303, 0x050505, 0);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], 0x030303);  // 3/2 + 5/2 in each channel
    // A zero width empties the ramp even though direction 1 takes its length from the height, as
    // the next case shows with three steps for a height of 3. Its middle step, 127.5, is cut to
    // 0x7F.
    EXPECT_TRUE(GradientRamp(0, 10, 0, 0xFFFFFF, 1).empty());
    const std::vector<qint32> ramp = GradientRamp(5, 3, 0x000000, 0x0000FF, 1);
    EXPECT_EQ(ramp, (std::vector<qint32> { 0x00, 0x7F, 0xFF }));
    // The ramp ends at the top right. 0x0000FF is red in the stored byte order, hence qRgb(255, 0,
    // 0) there.
    const QImage diagonal = GradientImage(2, 2, 0x000000, 0x0000FF, 3);
    EXPECT_EQ(diagonal.pixel(0, 1), qRgb(0, 0, 0));  // bottom-left starts the ramp
    EXPECT_EQ(diagonal.pixel(1, 0), qRgb(255, 0, 0));

    // In both samples the two bands add up to the height: 10 + 17 = 27 and 7 + 13 = 20, so no row
    // is left over.
    EXPECT_EQ(WarmBands(27).H1, 10);
    EXPECT_EQ(WarmBands(27).H2, 17);
    EXPECT_EQ(WarmBands(20).H1, 7);
    EXPECT_EQ(WarmBands(20).H2, 13);
    // Half to even again: 10.5 gives 10, but 11.5 gives 12.
    EXPECT_EQ(HalfBand(21), 10);
    EXPECT_EQ(HalfBand(23), 12);
}

TEST(KxButtonColours, AnUnknownSystemColourResolvesToMinusOne)
{
    // The high bit marks a system colour index. An index with no colour yields -1, while a plain
    // colour passes through unchanged.
    EXPECT_EQ(ResolveColor(static_cast<qint32>(0x800000FFu)), -1);
    EXPECT_EQ(ResolveColor(0x123456), 0x123456);
    EXPECT_NE(ResolveColor(kxbutton::SysButtonFace), -1);
}

// --- faces

TEST_F(KxButtonTest, StyleThreeCaptionIsWhiteOnlyWhilePressed)
{
    kxbutton* b = Make(kxbutton::StyleRoundedFlat, "WWWW");
    // The red set here is not what ForeColor() returns: this style answers with the system text
    // colour at rest and with white while pressed.
    b->SetForeColor(0x0000FF);
    EXPECT_EQ(b->ForeColor(), ResolveColor(kxbutton::SysButtonText));
    b->KeyDownEvent(32, 0);
    ASSERT_EQ(b->DrawState(), 2);
    EXPECT_EQ(b->ForeColor(), 0xFFFFFF);
    bool white = false;
    // Scans the whole middle row, since the exact place of the strokes depends on the font. Wide
    // letters make it likely that some pixel has the full text colour and not a blended edge.
    for (int x = 0; x < b->width(); ++x)
        white |= At(*b, x, b->height() / 2) == qRgb(255, 255, 255);
    EXPECT_TRUE(white) << "the caption is drawn white";
    b->KeyUpEvent(32, 0);
    EXPECT_EQ(b->ForeColor(), ResolveColor(kxbutton::SysButtonText));
}

TEST_F(KxButtonTest, AToggledOnStyleTwelveIsTheFillAlone)
{
    kxbutton* b = Make(kxbutton::StyleFlatThin);
    // Toggle mode has to come first, because SetValue stores nothing outside it.
    b->SetCheckBoxMode(true);
    b->SetValue(true);
    const QRgb fill = Rgb(ShadeColor(b->BackColor(), 0.02f));
    // The scan includes the border, so a leftover frame or focus cue would fail. ASSERT stops at
    // the first wrong pixel instead of reporting up to 80 * 27 = 2160 of them.
    for (int y = 0; y < b->height(); ++y)
        for (int x = 0; x < b->width(); ++x)
            ASSERT_EQ(At(*b, x, y), fill) << x << "," << y;
}

TEST_F(KxButtonTest, StyleZeroPressedDrawsItsTwoFrames)
{
    kxbutton* b = Make(kxbutton::StyleStandard);
    const int W = b->width();
    const int H = b->height();
    b->KeyDownEvent(32, 0);
    ASSERT_EQ(b->DrawState(), 2);
    const QRgb black = qRgb(0, 0, 0);
    // In Qt's order this is red 0xAC, green 0xA8, blue 0x99.
    const QRgb inner = Rgb(0x99A8AC);
    const QRgb face = Rgb(b->BackColor());
    for (const QPoint p : { QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1), QPoint(W / 2, 0) })
        EXPECT_EQ(At(*b, p.x(), p.y()), black) << p.x() << "," << p.y();
    // The inner frame is W - 2 wide from (1, 1): its right column is W - 2.
    for (const QPoint p : { QPoint(1, 1), QPoint(W - 2, 1), QPoint(1, H - 2), QPoint(W - 2, H - 2) })
        EXPECT_EQ(At(*b, p.x(), p.y()), inner) << p.x() << "," << p.y();
    // The first pixel inside both one-pixel frames already shows the plain face.
    EXPECT_EQ(At(*b, 2, 2), face);
}

// --- input

TEST_F(KxButtonTest, OnlyAReleaseStrictlyInsideClicks)
{
    kxbutton* b = Make(kxbutton::StyleStandard, "Go");
    QSignalSpy clicks(b, &kxbutton::Click);
    QSignalSpy ups(b, &kxbutton::MouseUp);
    const int W = b->width();
    const int H = b->height();
    struct Case
    {
        float x;
        float y;
        int clicks;
    };
    // A click needs 0 < x < W and 0 < y < H. With W = 80, x = 79 clicks, while 0 and 80 do not.
    // Each release still raises MouseUp and clears the button flag, otherwise a press dragged off
    // the control would stay held.
    for (const Case c : { Case { 0, 5, 0 }, Case { 5, 0, 0 }, Case { float(W), 5, 0 }, Case { 5, float(H), 0 },
             Case { -3, 5, 0 }, Case { 1, 1, 1 }, Case { float(W - 1), float(H - 1), 1 } }) {
        clicks.clear();
        ups.clear();
        b->MouseDownEvent(1, 0, 5, 5);
        b->MouseUpEvent(1, 0, c.x, c.y);
        EXPECT_EQ(clicks.size(), c.clicks) << c.x << "," << c.y;
        EXPECT_EQ(ups.size(), 1);
        EXPECT_FALSE(b->LeftButtonDown());
    }
}

TEST_F(KxButtonTest, RightButtonRaisesOnlyMouseUp)
{
    kxbutton* b = Make(kxbutton::StyleStandard, "Go");
    form.show();
    QSignalSpy downs(b, &kxbutton::MouseDown);
    QSignalSpy ups(b, &kxbutton::MouseUp);
    QSignalSpy clicks(b, &kxbutton::Click);
    QTest::mousePress(b, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(downs.size(), 0);
    ASSERT_EQ(ups.size(), 1);
    // The signal's first argument is the button number, 2 for the right one.
    EXPECT_EQ(ups[0][0].toInt(), 2);
    EXPECT_EQ(clicks.size(), 0);
    // The left click shows that the spies do receive signals, so the zero counts above mean
    // something.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(downs.size(), 1);
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(KxButtonTest, SpaceWithAltDoesNothingAndOnlySpaceRaisesKeyUp)
{
    kxbutton* b = Make(kxbutton::StyleStandard, "Go");
    QSignalSpy keyDowns(b, &kxbutton::KeyDown);
    QSignalSpy keyUps(b, &kxbutton::KeyUp);
    QSignalSpy clicks(b, &kxbutton::Click);
    // A shift value of 4 means Alt is held. The press is dropped before it changes any state, so
    // neither the signal nor the pressed face appears.
    b->KeyDownEvent(32, 4);
    EXPECT_EQ(keyDowns.size(), 0);
    EXPECT_FALSE(b->SpaceDown());
    EXPECT_EQ(b->DrawState(), 0);
    b->KeyUpEvent(65, 0);
    EXPECT_EQ(keyUps.size(), 0);
    b->KeyDownEvent(32, 0);
    EXPECT_EQ(keyDowns.size(), 1);
    EXPECT_TRUE(b->SpaceDown());
    // The click comes from releasing the space bar, not from pressing it.
    b->KeyUpEvent(32, 0);
    EXPECT_EQ(keyUps.size(), 1);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(b->DrawState(), 0) << "released while the pointer is elsewhere";
    EXPECT_FALSE(b->SpaceDown());
}

TEST_F(KxButtonTest, EnterAndEscAsAccessKeysClickOnlyOutsideToggleMode)
{
    kxbutton* b = Make(kxbutton::StyleThinEdge, "Go");
    QSignalSpy clicks(b, &kxbutton::Click);
    b->AccessKeyPress(13);
    b->AccessKeyPress(27);
    EXPECT_EQ(clicks.size(), 2);
    b->SetCheckBoxMode(true);
    clicks.clear();
    b->AccessKeyPress(13);
    b->AccessKeyPress(27);
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_FALSE(b->Value());
    // In toggle mode an ordinary access key both flips the value and raises Click. The second
    // press flips it back, so the count stands at 2 before the button is disabled.
    b->AccessKeyPress('g');
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_TRUE(b->Value());
    b->AccessKeyPress('g');
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(b->DrawState(), 0);
    b->SetEnabled(false);
    b->AccessKeyPress('g');
    EXPECT_EQ(clicks.size(), 2) << "a disabled button ignores its access key";
}

TEST_F(KxButtonTest, TheCaptionGivesTheAccessKey)
{
    kxbutton* b = Make(kxbutton::StyleStandard);
    struct Case
    {
        const char* caption;
        const char* key;
    };
    // A doubled ampersand is a literal one and is skipped as a pair. In "&&a&b" the scan therefore
    // passes the pair and finds b. A trailing single ampersand has no character to mark, and the
    // key is given in lower case.
    const Case cases[] = {
        { "&Save", "s" },
        { "&&a&b", "b" },
        { "&&ab", "" },
        { "&&a&&b", "" },
        { "&&a&", "" },
        { "S", "" },
        { "ab&", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        b->SetCaption(c.caption);
        EXPECT_EQ(b->AccessKeys(), c.key) << c.caption;
    }
}

TEST_F(KxButtonTest, AltAndTheAccessKeyClickTheButton)
{
    kxbutton* b = Make(kxbutton::StyleStandard, "&Save");
    QSignalSpy clicks(b, &kxbutton::Click);
    form.show();
    form.activateWindow();
    // Activation may arrive late from the window system, so the test waits for it before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The key goes to the form, so the button has to react without having the focus.
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(KxButtonTest, ValueOutsideToggleModeStoresNothing)
{
    kxbutton* b = Make(kxbutton::StyleThinEdge);
    // Created after Make, so notices raised while the button is set up are not counted.
    QSignalSpy notices(b, &kxbutton::PropertyChanged);
    b->SetValue(true);
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(b->DrawState(), 0);
    EXPECT_EQ(notices.size(), 0);
    b->SetCheckBoxMode(true);
    b->SetValue(true);
    EXPECT_TRUE(b->Value());
    EXPECT_EQ(b->DrawState(), 2) << "a toggle that is on shows the pressed face";
}

TEST_F(KxButtonTest, ASizeBelow220TwipsIsRaised)
{
    form.show();
    kxbutton* b = Make(kxbutton::StyleStandard, {}, { 10, 40 });
    // At 15 twips to a pixel, 220 twips is 14.67 pixels, which becomes 15. The other dimension is
    // left alone.
    EXPECT_EQ(b->size(), QSize(15, 40));
    // A child added to a window already on screen stays hidden until shown. The first size is thus
    // raised on a hidden button and the second on a visible one, where the surface must follow
    // too.
    b->show();
    b->resize(40, 3);
    EXPECT_EQ(b->size(), QSize(40, 15));
    EXPECT_EQ(b->Surface().size(), QSize(40, 15));
}

// --- persistence

TEST_F(KxButtonTest, DefaultsAreNotStoredAndTheCaptionReadsBackAsKxbutton)
{
    kxbutton* b = Make(kxbutton::StyleThinEdge, "kxbutton1");
    LvPropertyBag bag;
    b->WriteProperties(bag);
    EXPECT_FALSE(bag.Contains("ButtonStyle"));
    // This caption counts as a default and is left out of the bag. Reading a bag without it gives
    // "kxbutton", so the trailing 1 does not survive the round trip.
    EXPECT_FALSE(bag.Contains("Caption"));
    // Style 1's defaults put ShowFocusRect on, which is stored.
    EXPECT_EQ(bag.Names(), QStringList { "showfocusrect" });

    auto* copy = new kxbutton(&form);
    copy->ReadProperties(bag);
    EXPECT_EQ(copy->Caption(), "kxbutton");
    EXPECT_EQ(copy->ButtonStyle(), 1);
    EXPECT_TRUE(copy->ShowFocusRect());
}

TEST_F(KxButtonTest, ReadsInItsOrderUnderItsStoredNames)
{
    kxbutton* b = Make(kxbutton::StyleGlass, "&Load");
    b->SetCheckBoxMode(true);
    b->SetValue(true);
    b->SetUseMaskColor(true);
    b->SetCaptionAlign(2);
    b->SetPictureAlign(5);
    b->SetMousePointer(11);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    b->SetPicture({ KxPicture::Bitmap, picture });
    LvPropertyBag bag;
    b->WriteProperties(bag);
    EXPECT_TRUE(bag.Names().contains("usemaskcolor"));

    auto* copy = new kxbutton(&form);
    copy->ReadProperties(bag);
    // Value is read before CheckBoxMode, so loading must not apply the rule that drops a value
    // outside toggle mode, or the toggle would come back off. The odd spelling of UseMaskCOlor is
    // the one the reader asks for.
    const QStringList order { "ButtonStyle", "ShowFocusRect", "Font", "BackColor", "Enabled", "Caption", "Value",
        "MousePointer", "MouseIcon", "Picture", "MaskColor", "UseMaskCOlor", "CheckBoxMode", "PictureAlign",
        "CaptionAlign", "ForeColor" };
    EXPECT_EQ(bag.ReadNames(), order);
    EXPECT_EQ(bag.ReadProperty("UseMaskColor"), QVariant(true)) << "the store matches names without case";
    EXPECT_EQ(copy->ButtonStyle(), kxbutton::StyleGlass);
    // No setter in this test gave this colour; it comes with the glass style.
    EXPECT_EQ(copy->BackColor(), 0xFFD1AD);
    EXPECT_EQ(copy->Caption(), "&Load");
    EXPECT_EQ(copy->AccessKeys(), "l");
    EXPECT_TRUE(copy->CheckBoxMode());
    EXPECT_TRUE(copy->Value());
    EXPECT_TRUE(copy->UseMaskColor());
    // The corner pixel is qRgb(1, 2, 3), which is 0x030201 with red in the lowest byte.
    EXPECT_EQ(copy->MaskColor(), 0x030201) << "taken from the picture's corner";
    EXPECT_EQ(copy->CaptionAlign(), 2);
    EXPECT_EQ(copy->PictureAlign(), 5);
    EXPECT_EQ(copy->MousePointer(), 11);
    EXPECT_EQ(copy->Picture(), b->Picture());
}

TEST_F(KxButtonTest, ANewControlTakesTheStandardStyle)
{
    auto* b = new kxbutton(&form);
    // Must precede InitProperties, which takes the caption from this name.
    b->SetAmbientDisplayName("kxbutton3");
    b->resize(60, 20);
    // The path for a newly placed control. It starts with style 0, whereas loading an empty bag
    // gives style 1.
    b->InitProperties();
    EXPECT_EQ(b->ButtonStyle(), 0);
    EXPECT_EQ(b->Caption(), "kxbutton3");
    EXPECT_TRUE(b->ShowFocusRect());
    EXPECT_TRUE(b->UseMaskColor());
    EXPECT_EQ(b->Font().family(), "Tahoma");
    EXPECT_EQ(b->BackColor(), ResolveColor(kxbutton::SysButtonFace));
}

// --- layout

TEST(KxButtonLayout, PlacesOfCaptionAndPicture)
{
    KxContentInput in;
    in.Width = 100;
    in.Height = 30;
    in.TextWidth = 40;
    in.TextHeight = 14;
    // Centred text: left is (100 - 40) / 2 = 30 and top is (30 - 14) / 2 = 8. The focus rectangle
    // reaches two pixels further left and one further right and down.
    const KxContentLayout plain = LayoutContent(in);
    EXPECT_EQ(plain.TextBox, (KxRect { 30, 8, 70, 22 }));
    EXPECT_EQ(plain.CaptionFocusRect, (KxRect { 28, 8, 71, 23 }));

    KxContentInput keyed = in;
    keyed.HasAccessKey = true;
    // An access key moves the caption three pixels to the right, from 30 to 33.
    EXPECT_EQ(LayoutContent(keyed).TextBox.Left, 33);

    KxContentInput big = in;
    big.PictureHeight = 64;
    big.Height = 60;
    // P is the picture's laid-out size: 64 is cut to 48 in a button 60 high.
    EXPECT_EQ(LayoutContent(big).P, 48);

    // Style 5 shifts into its shadow; 0, 1 and 8 move by one when pressed.
    struct Case
    {
        int style;
        int state;
        int dpx;
        int dLeft;
        int dTop;
    };
    KxContentInput pic = in;
    pic.PictureHeight = 16;
    pic.PictureAlign = 4;
    const KxContentLayout base = LayoutContent(pic);
    // The columns are style, state, picture shift and caption shift in x and y, measured against
    // base. Pressing style 5 moves its picture from -1 to 2, three pixels in all, while its
    // caption moves by 3 and 4. Style 2 does not move when pressed.
    for (const Case c : { Case { 5, 0, -1, -2, -2 }, Case { 5, 2, 2, 1, 2 }, Case { 0, 2, 1, 1, 1 },
             Case { 8, 2, 1, 1, 1 }, Case { 2, 2, 0, 0, 0 }, Case { 1, 0, 0, 0, 0 } }) {
        KxContentInput s = pic;
        s.ButtonStyle = c.style;
        s.DrawState = c.state;
        const KxContentLayout l = LayoutContent(s);
        EXPECT_EQ(l.Px - base.Px, c.dpx) << c.style << "/" << c.state;
        EXPECT_EQ(l.Py - base.Py, c.dpx) << c.style << "/" << c.state;
        EXPECT_EQ(l.TextBox.Left - base.TextBox.Left, c.dLeft) << c.style << "/" << c.state;
        EXPECT_EQ(l.TextBox.Top - base.TextBox.Top, c.dTop) << c.style << "/" << c.state;
        // The focus rectangle is left unset for a pressed button and for style 5 in either state.
        EXPECT_EQ(l.SetsFocusRect, c.state != 2 && c.style != 5);
    }

    // A caption wider than the button, picture right of it, centred: it
    // starts left of the window's edge.
    KxContentInput wide = in;
    wide.TextWidth = 150;
    wide.PictureHeight = 16;
    wide.PictureAlign = 3;
    wide.CaptionAlign = 1;
    // Caption, picture and a gap of 4 are taken from the width: 100 - 150 - 16 - 4 = -70. The
    // result is not clamped to zero.
    EXPECT_EQ(LayoutContent(wide).TextBox.Left, 100 - 150 - 16 - 4);

    KxContentInput odd = in;
    odd.PictureHeight = 16;
    odd.PictureAlign = 9;
    odd.CaptionAlign = 7;
    // Alignments 9 and 7 match no placement, so both origins stay at 0.
    const KxContentLayout origin = LayoutContent(odd);
    EXPECT_EQ(origin.Px, 0);
    EXPECT_EQ(origin.TextBox.Left, 0);
}

TEST_F(KxButtonTest, ATallPictureIsSqueezedIntoItsBox)
{
    kxbutton* b = Make(kxbutton::StyleFlatRaised, {}, { 120, 60 });
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    // One pixel with a slightly different blue keeps the mask colour apart from the fill. With a
    // uniform picture the mask would equal the fill and hide all of it.
    picture.setPixel(0, 0, qRgb(255, 0, 1));  // the corner gives the mask colour
    b->SetPicture({ KxPicture::Bitmap, picture });
    b->SetPictureAlign(4);
    QRect red;
    for (int y = 0; y < b->height(); ++y)
        for (int x = 0; x < b->width(); ++x)
            if (qRed(At(*b, x, y)) == 255 && qGreen(At(*b, x, y)) == 0)
                red |= QRect(x, y, 1, 1);
    // The union of red pixels is the drawn box: 48 by 48 at (36, 6), centred in 120 by 60.
    EXPECT_EQ(red, QRect((120 - 48) / 2, (60 - 48) / 2, 48, 48));
}

TEST_F(KxButtonTest, ADisabledIconKeepsItsTransparentParts)
{
    kxbutton* b = Make(kxbutton::StyleFlatRaised, {}, { 60, 40 });
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            icon.setPixel(x, y, qRgb(0, 0, 255));
    b->SetPicture({ KxPicture::Icon, icon });
    b->SetPictureAlign(4);
    b->SetEnabled(false);
    // The picture's origin is (22, 12). Offset 12 samples the transparent right half of the icon,
    // and offset 2 the opaque left half.
    const int px = (60 - 16) / 2;
    const int py = (40 - 16) / 2;
    EXPECT_EQ(At(*b, px + 12, py + 8), Rgb(b->BackColor())) << "the transparent half shows the face";
    // Grey is the mean of the channels: 255 / 3 = 85 for pure blue.
    EXPECT_EQ(At(*b, px + 2, py + 8), qRgb(85, 85, 85)) << "the opaque half in grey";

    // A bitmap without the mask colour comes out as an opaque grey square.
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(qRgb(30, 60, 90));
    b->SetPicture({ KxPicture::Bitmap, bitmap });
    // The bitmap has one colour, so masking by its corner would remove it entirely. The grey is
    // (30 + 60 + 90) / 3 = 60.
    b->SetUseMaskColor(false);
    EXPECT_EQ(At(*b, px + 12, py + 8), qRgb(60, 60, 60));
}

// --- hooking

TEST_F(KxButtonTest, DesignModeHooksNothing)
{
    auto* b = new kxbutton(&form);
    // Set before ReadProperties, which is where a run-mode button gets its hooks. Make would load
    // in run mode, so it is not used here.
    b->SetUserMode(false);
    b->resize(60, 20);
    b->ReadProperties(LvPropertyBag {});
    EXPECT_TRUE(b->SubclassEntries().empty());
    EXPECT_FALSE(b->HoverTracking());
    QSignalSpy enters(b, &kxbutton::MouseEnter);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
    EXPECT_EQ(enters.size(), 0);
    EXPECT_FALSE(b->IsOver());
}

TEST_F(KxButtonTest, HooksSeeEnterAndLeaveAndKeepEachMessageOnce)
{
    kxbutton* b = Make(kxbutton::StyleStandard, "Go");
    // One entry belongs to the button itself, the other to its window and listens for activation.
    ASSERT_EQ(b->SubclassEntries().size(), 2u);
    // The message is already registered, so adding it again must leave the list and its count at
    // two.
    b->AddSubclassMessage(b, kxbutton::WM_MOUSEMOVE, kxbutton::After);
    const kxbutton::SubclassEntry& own = b->SubclassEntries()[0];
    EXPECT_EQ(own.After, (std::vector<qint32> { kxbutton::WM_MOUSEMOVE, kxbutton::WM_MOUSELEAVE }));
    EXPECT_EQ(own.AfterCount, 2);
    EXPECT_EQ(b->SubclassEntries()[1].After, (std::vector<qint32> { kxbutton::WM_ACTIVATE }));

    QSignalSpy enters(b, &kxbutton::MouseEnter);
    QSignalSpy leaves(b, &kxbutton::MouseLeave);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
    // A second move while the pointer is already over the button must not raise MouseEnter again.
    QApplication::sendEvent(b, &move);
    EXPECT_EQ(enters.size(), 1);
    EXPECT_TRUE(b->IsOver());
    EXPECT_EQ(b->DrawState(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(leaves.size(), 1);
    EXPECT_FALSE(b->IsOver());
    EXPECT_EQ(b->DrawState(), 0);

    // Every message, then the hooks removed.
    b->AddSubclassMessage(b, -1, kxbutton::Before);
    // The count holds -1 as a marker for every message instead of a list length.
    EXPECT_EQ(b->SubclassEntries()[0].BeforeCount, -1);
    b->Terminate();
    enters.clear();
    // The leave above had reset IsOver, so a hook still in place would raise MouseEnter here.
    QApplication::sendEvent(b, &move);
    EXPECT_EQ(enters.size(), 0);
}

TEST_F(KxButtonTest, DeactivatingTheWindowClearsThePressAndRepaints)
{
    kxbutton* b = Make(kxbutton::StyleStandard, {});
    QEvent activate(QEvent::WindowActivate);
    // Sent by hand, so the test does not depend on the window system giving the form real
    // activation.
    QApplication::sendEvent(&form, &activate);
    EXPECT_TRUE(b->ParentActive());
    b->GotFocus();
    b->MouseDownEvent(1, 0, 5, 5);
    b->KeyDownEvent(32, 0);
    ASSERT_TRUE(b->HasFocus());
    ASSERT_TRUE(b->LeftButtonDown());
    b->LostFocus();  // the focus left inside the window: state cleared, drawn plain
    b->GotFocus();
    // Pressing and releasing brings the button back to its unpressed face. A pressed style 0 also
    // has black corners, so only then does the black pixel prove the focus frame.
    b->KeyDownEvent(32, 0);
    b->KeyUpEvent(32, 0);
    ASSERT_EQ(At(*b, 0, 0), qRgb(0, 0, 0)) << "the default-button frame of a focused button";
    // Holds the mouse button again, so that deactivation has a press to clear.
    b->MouseDownEvent(1, 0, 5, 5);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form, &deactivate);
    EXPECT_FALSE(b->ParentActive());
    EXPECT_FALSE(b->HasFocus());
    EXPECT_FALSE(b->LeftButtonDown());
    EXPECT_FALSE(b->SpaceDown());
    EXPECT_NE(At(*b, 0, 0), qRgb(0, 0, 0)) << "repainted without the cue";
}

// --- the styles in their states, rendered into the build folder

TEST_F(KxButtonTest, TheThirteenStylesRenderInEveryState)
{
    // The order must match the switch below: s picks both the state to set up and the name used
    // for the file.
    const char* states[] = { "normal", "hover", "pressed", "on", "disabled", "focused" };
    const int cellW = 96;
    const int cellH = 30;
    // Each cell is followed by a 4-pixel gap, so six states by thirteen styles need 600 by 442
    // pixels.
    QImage sheet(6 * (cellW + 4), 13 * (cellH + 4), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QDir().mkpath("kxbutton_styles");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    std::vector<QImage> normals;
    std::vector<QImage> pressed;
    for (int style = 0; style <= 12; ++style) {
        for (int s = 0; s < 6; ++s) {
            kxbutton* b = Make(style, "&Start", { cellW, cellH });
            bool handled = false;
            qint32 result = 0;
            switch (s) {
            // Calls the hook procedure directly with a mouse move, the message that puts the
            // button into its hover state.
            case 1: b->zSubclass_Proc(false, handled, result, b, kxbutton::WM_MOUSEMOVE, 0, 0); break;
            case 2: b->KeyDownEvent(32, 0); break;
            case 3:
                b->SetCheckBoxMode(true);
                b->SetValue(true);
                break;
            case 4: b->SetEnabled(false); break;
            case 5:
                b->SetShowFocusRect(true);
                b->GotFocus();
                break;
            default: break;
            }
            const QImage& face = b->Surface();
            ASSERT_EQ(face.size(), QSize(cellW, cellH));
            // The temporary painter ends with this statement, leaving the sheet free for the next
            // painter and for saving.
            QPainter(&sheet).drawImage(s * (cellW + 4), style * (cellH + 4), face);
            // The style number is padded to two digits, so style 3 under the pointer is saved as
            // style03_hover.png and the files sort in order.
            const QString name = QStringLiteral("kxbutton_styles/style%1_%2.png").arg(style, 2, 10, QLatin1Char('0')).arg(states[s]);
            EXPECT_TRUE(face.save(name)) << name.toStdString();
            if (s == 0)
                normals.push_back(face);
            if (s == 2)
                pressed.push_back(face);
            // Deleting the button also takes it off the form, so the 78 buttons do not pile up
            // there.
            delete b;
        }
    }
    EXPECT_TRUE(sheet.save("kxbutton_styles/all_styles.png"));
    // Every style shows a press.
    for (size_t i = 0; i < normals.size(); ++i)
        EXPECT_NE(normals[i], pressed[i]) << "style " << i;
}

}  // namespace
}  // namespace granary
