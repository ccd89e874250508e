/*
 * Drives the button control and its colour helpers through real widgets: the tests set properties
 * or send mouse and key events, then compare signals, window regions, stored properties and
 * painted pixels with fixed values. Tests that sample the painted face, or need the cursor to
 * leave the button, work on a shown window; the others use a button that is never shown. A signal
 * spy counts from the moment it is attached, so where it stands among the setup steps decides what
 * it sees. The application object must exist before the first widget, which is why the widget
 * tests obtain it first.
 */
#include "controls/lv_buttons.h"

#include "controls/lv_button_colors.h"
#include "support/event_wait.h"
#include "support/test_app.h"
#include "util/vb_color.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

// The colour built from a raw pixel value is always opaque, so it compares equal to the opaque
// colours the tests expect.
QColor Pixel(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// Bounding box of the pixels of one colour inside a rectangle.
QRect ColouredBox(const QImage& image, QColor colour, QRect inside)
{
    // Uniting a rectangle with this null one gives that rectangle, so the box starts at the first
    // match. With no match the result stays empty, which callers can test for.
    QRect box;
    // bottom() and right() name the last row and column inside the rectangle, hence <=. QRect(4,
    // 4, 112, 32) is scanned over x 4 to 115 and y 4 to 35.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // The match is exact, so blended pixels at the edge of a letter do not count.
            if (QColor(image.pixel(x, y)) == colour)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A button on a shown window, as a form holds it.
struct ShownButton
{
    // `focusCue` false: the button takes no focus, so its face shows no cue.
    explicit ShownButton(QRect geometry, bool focusCue = true)
    {
        // Large enough to leave free ground beside the button, which the hover test needs for
        // moving the cursor off it.
        window.resize(200, 100);
        // The policy is set before the window is shown, so the button cannot be given focus as the
        // window comes up.
        if (!focusCue)
            button.setFocusPolicy(Qt::NoFocus);
        button.setGeometry(geometry);
        window.show();
    }
    // Returns false on a timeout. Callers assert on it, because pixel and cursor checks need the
    // window really on screen.
    bool Exposed() { return QTest::qWaitForWindowExposed(&window); }

    // The application comes before the first widget member.
    QApplication* app = test::TestApp();
    QWidget window;
    // Declared after the window, so it is destroyed first and leaves the window's child list. In
    // the other order the window would delete a child that is a member of this struct.
    lvButtons_H button { &window };
};

TEST(LvButtonColors, ShiftColorMatchesTheWorkedValues)
{
    struct Case
    {
        const char* name;
        qint32 colour;
        int step;
        bool proportional;
        qint32 expected;
    };
    // In the plain rows red moves by the step and green and blue end one higher: 128 - 16 gives
    // 112, then 113 and 113. The proportional rows differ from that in blue alone: grey + 16 gives
    // 139 instead of 145, and white - 32 gives 214 instead of 224.
    const Case cases[] = {
        { "grey -16", 0x808080, -16, false, VbRgb(112, 113, 113) },
        { "grey +16 p", 0x808080, 16, true, VbRgb(144, 145, 139) },
        { "white -32", 0xFFFFFF, -32, false, VbRgb(223, 224, 224) },
        { "white -32 p", 0xFFFFFF, -32, true, VbRgb(223, 224, 214) },
        { "grey +12", 0x808080, 12, false, VbRgb(140, 141, 141) },
        { "grey -26", 0x808080, -26, false, VbRgb(102, 103, 103) },
        { "grey -32", 0x808080, -32, false, VbRgb(96, 97, 97) },
        { "light +8", 0xDFDFDF, 8, false, VbRgb(231, 232, 232) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftColor(c.colour, c.step, c.proportional), c.expected) << c.name;

    int step = 0;
    // This form writes the step back, so it needs a variable. With the fourth argument true a step
    // of 0 comes back as -64, and the colour agrees with it: 255 - 64 = 191, green and blue 192.
    EXPECT_EQ(ShiftColor(0xFFFFFF, step, false, true, false), VbRgb(191, 192, 192));
    EXPECT_EQ(step, -64);
    // With that argument false, a zero step leaves the colour as it was.
    int plain = 0;
    EXPECT_EQ(ShiftColor(0xFFFFFF, plain, false, false, false), 0xFFFFFF);
}

TEST(LvButtonColors, StyleSevenDerivesItsPressedAndCheckedFaces)
{
    const LvFaceColors seven = DeriveFaceColors(7, VbButtonFace, VbButtonFace);
    EXPECT_EQ(seven.Face, ShiftColor(TranslateColor(VbButtonFace), 31));
    // The pressed and checked faces carry the same numbers as the rows "grey -16" and "grey +16 p"
    // above, although the colour passed in is the button face.
    EXPECT_EQ(seven.DownFace, VbRgb(112, 113, 113));
    EXPECT_EQ(seven.CheckedFace, VbRgb(144, 145, 139));
    EXPECT_EQ(DeriveFaceColors(3, VbButtonFace, VbButtonFace).CheckedFace, VbRgb(171, 173, 173));
    // Equal to the "white -32" row, though the colour passed in is not white.
    EXPECT_EQ(DeriveFaceColors(0, 0x123456, 0x123456).CheckedFace, VbRgb(223, 224, 224));

    const std::vector<qint32> ramp = BuildGradientColours(20, 0xFFFFFF, 0);
    // Stops here on a wrong size, since front() and back() of an empty vector are undefined.
    ASSERT_EQ(ramp.size(), 20u);
    EXPECT_EQ(ramp.front(), 0xFFFFFF);
    // The low byte of a colour is red, so this checks that red has run down to 0 at the last step;
    // green and blue are left open.
    EXPECT_EQ(ramp.back() & 0xFF, 0);
}

TEST(LvButtons, PropertiesOutsideTheirRangeChangeNothing)
{
    test::TestApp();
    lvButtons_H button;
    button.resize(100, 30);
    button.SetButtonStyle(7);
    // Attached after the valid style change, so that change is not counted and the total must stay
    // 0 through the refusals below.
    QSignalSpy notices(&button, &lvButtons_H::PropertyChanged);
    // Each value lies just past an end of its range: 7 was accepted as a style, so 8 is the first
    // one too high and -1 the first too low.
    button.SetButtonStyle(8);
    button.SetButtonStyle(-1);
    button.SetCaptionAlign(3);
    button.SetMode(3);
    EXPECT_EQ(button.ButtonStyle(), 7);
    EXPECT_EQ(button.CaptionAlign(), lvButtons_H::AlignCenter);
    EXPECT_EQ(button.Mode(), lvButtons_H::ModeCommand);
    EXPECT_EQ(notices.count(), 0);

    button.SetValue(true);
    EXPECT_FALSE(button.Value()) << "a command button never stays in";

    button.SetPictureSize(2);
    // The size property is an index and the box is in pixels: index 2 gives a box of 32.
    EXPECT_EQ(button.PictureBox(), 32);
    EXPECT_EQ(button.PictureSize(), 2);
}

TEST(LvButtons, PictureShapeNeedsABitmapAndFixesThePictureSize)
{
    test::TestApp();
    lvButtons_H button;
    button.resize(60, 40);
    button.SetButtonShape(7);
    EXPECT_EQ(button.ButtonShape(), 0) << "no picture: no shape";

    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    // The second argument marks the picture as an icon. The disc further down is set without it
    // and is accepted as a bitmap.
    button.SetPicture(icon, lvButtons_H::PictureIcon);
    button.SetButtonShape(7);
    EXPECT_EQ(button.ButtonShape(), 0) << "an icon cannot give an outline";

    // A red disc on white: the white corners leave the outline.
    QImage disc(40, 40, QImage::Format_RGB32);
    // The disc covers x and y from 6 to 34, the points less than 15 from (20, 20), so the corners
    // stay white and the centre is red.
    disc.fill(Qt::white);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 15 * 15)
                disc.setPixel(x, y, qRgb(200, 0, 0));
    disc.setPixel(1, 1, qRgb(253, 252, 255));  // within 3 of the key
    button.SetPicture(QPixmap::fromImage(disc));
    // Moves the alignment away from centre first, so that the centre found below must come from
    // the shape change.
    button.SetCaptionAlign(lvButtons_H::AlignLeft);
    button.SetButtonShape(7);
    EXPECT_EQ(button.ButtonShape(), 7);
    EXPECT_EQ(button.PictureSize(), 4);
    EXPECT_EQ(button.CaptionAlign(), lvButtons_H::AlignCenter);
    EXPECT_EQ(button.size(), QSize(40, 40)) << "the button takes its picture's size";
    EXPECT_FALSE(button.WindowRegion().contains(QPoint(0, 0)));
    // Red is 2 and green 3 below pure white at this pixel, so it shows that nearly white pixels
    // are cut away too, not just exact ones.
    EXPECT_FALSE(button.WindowRegion().contains(QPoint(1, 1)));
    EXPECT_TRUE(button.WindowRegion().contains(QPoint(20, 20)));
    button.SetPictureSize(1);
    EXPECT_EQ(button.PictureSize(), 4) << "refused on a shaped button";

    // Setting the picture is enough to drop the shape; no call to SetButtonShape is involved.
    button.SetPicture(icon, lvButtons_H::PictureIcon);
    EXPECT_EQ(button.ButtonShape(), 0) << "an icon turns a shaped button into a rectangle";
}

TEST(LvButtons, OptionGroupKeepsOneButtonInAndItsMemberList)
{
    test::TestApp();
    QWidget window;
    lvButtons_H first(&window);
    lvButtons_H second(&window);
    lvButtons_H third(&window);
    for (lvButtons_H* b : { &first, &second, &third })
        b->SetMode(lvButtons_H::ModeOption);
    // The buttons share their group through dynamic properties on the parent window: a count, and
    // member slots numbered from 1.
    EXPECT_EQ(window.property("lv_OptCount").toInt(), 3);

    first.SetValue(true);
    // Turning one member in puts the others out, so first must read false straight after this
    // call.
    third.SetValue(true);
    EXPECT_FALSE(first.Value());
    second.SetValue(true);
    EXPECT_TRUE(second.Value());
    EXPECT_FALSE(first.Value());
    EXPECT_FALSE(third.Value());

    // Clicking the button that is in changes nothing and raises no Click.
    second.resize(60, 24);
    QSignalSpy clicks(&second, &lvButtons_H::Click);
    QTest::mouseClick(&second, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(second.Value());

    // Leaving option mode clears the value and takes the button out of the group. The list stays
    // packed: third answers to slot 2, and slot 3 no longer exists.
    second.SetMode(lvButtons_H::ModeCommand);
    EXPECT_FALSE(second.Value());
    EXPECT_EQ(window.property("lv_OptCount").toInt(), 2);
    EXPECT_EQ(window.property("lv_Obj1").value<QObject*>(), &first);
    EXPECT_EQ(window.property("lv_Obj2").value<QObject*>(), &third);
    EXPECT_FALSE(window.property("lv_Obj3").isValid());
    // The same call gives false while neither remaining member is in, and true once third is in.
    EXPECT_FALSE(first.UpdateOptionGroup(2));
    third.SetValue(true);
    EXPECT_TRUE(first.UpdateOptionGroup(2));
}

TEST(LvButtons, StylesCutTheirCorners)
{
    test::TestApp();
    QWidget window;
    lvButtons_H button(&window);
    button.resize(100, 30);

    button.SetButtonStyle(7);
    QRegion r = button.WindowRegion();
    // For a 100 by 30 button the last column is 99 and the last row 29. Up to three pixels are
    // checked as cut at a corner. Pixels in between, such as (0, 2) and (2, 29), are in neither
    // list, so the test leaves them open.
    for (QPoint p : { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(99, 0), QPoint(98, 0), QPoint(0, 29),
             QPoint(0, 28), QPoint(1, 29), QPoint(99, 29), QPoint(99, 28) })
        EXPECT_FALSE(r.contains(p)) << p.x() << "," << p.y();
    for (QPoint p : { QPoint(2, 0), QPoint(0, 3), QPoint(50, 15), QPoint(3, 29), QPoint(99, 3) })
        EXPECT_TRUE(r.contains(p)) << p.x() << "," << p.y();

    button.SetButtonStyle(1);
    // The region is held as a copy, so it has to be read again after each change of style or
    // enabled state.
    r = button.WindowRegion();
    for (QPoint p : { QPoint(0, 0), QPoint(0, 29), QPoint(99, 29), QPoint(99, 0) })
        EXPECT_FALSE(r.contains(p)) << p.x() << "," << p.y();
    // The neighbour of a cut corner stays, so style 1 removes less at the top left than style 7,
    // where (1, 0) is cut as well.
    EXPECT_TRUE(r.contains(QPoint(1, 0)));

    button.SetButtonStyle(3);
    r = button.WindowRegion();
    // Style 3 cuts two opposite corners, bottom left and top right, and keeps the other two.
    EXPECT_FALSE(r.contains(QPoint(0, 29)));
    EXPECT_FALSE(r.contains(QPoint(99, 0)));
    EXPECT_TRUE(r.contains(QPoint(0, 0)));
    EXPECT_TRUE(r.contains(QPoint(99, 29)));

    button.SetEnabled(false);
    r = button.WindowRegion();
    for (QPoint p : { QPoint(0, 0), QPoint(0, 29), QPoint(99, 29), QPoint(99, 0) })
        EXPECT_TRUE(r.contains(p)) << "disabled etched button keeps " << p.x() << "," << p.y();

    // The button is still disabled here from the step above.
    button.SetButtonStyle(0);
    EXPECT_TRUE(button.WindowRegion().contains(QPoint(0, 0)));
}

TEST(LvButtons, SideCutShapeWidensToKeepAStraightPart)
{
    test::TestApp();
    QWidget window;
    lvButtons_H button(&window);
    button.resize(20, 30);
    // Choosing the shape is enough to widen the button from 20 to 40; no resize follows.
    button.SetButtonShape(1);
    EXPECT_EQ(button.width(), 40);
    EXPECT_EQ(button.ContentLeft(), 31);
    EXPECT_EQ(button.ContentBand().Left, 24);
    EXPECT_FALSE(button.WindowRegion().contains(QPoint(2, 28))) << "the slant cuts the bottom-left corner";
    // Same row as the cut pixel but near the right edge, so the bottom row survives away from the
    // slant.
    EXPECT_TRUE(button.WindowRegion().contains(QPoint(35, 28)));
}

TEST(LvButtons, PressedStyleSevenFaceIsDarkWithTheCaptionMovedDownRight)
{
    // Without the focus cue, only the caption is dark on the normal face.
    ShownButton shown(QRect(10, 10, 120, 40), false);
    lvButtons_H& button = shown.button;
    button.SetButtonStyle(7);
    button.SetCaption(QStringLiteral("Стоп"));
    ASSERT_TRUE(shown.Exposed());

    // A deep copy, so the picture of the normal state survives the repaint caused by the press.
    const QImage normal = button.Surface().copy();
    const QColor face = ToQColor(button.FaceColors().Face);
    // (5, 20) lies near the left edge at half height, clear of the centred caption, and so shows
    // the bare face.
    EXPECT_EQ(Pixel(normal, 5, 20), face);
    // Leaves out 4 pixels on every side of the 120 by 40 button, so edge lines cannot be taken for
    // caption pixels.
    const QRect inner(4, 4, 112, 32);
    const QRect normalText = ColouredBox(normal, Qt::black, inner);
    // Without any caption pixels the comparison of the two boxes below would prove nothing.
    ASSERT_FALSE(normalText.isEmpty());

    QTest::mouseMove(&button, QPoint(60, 20));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_TRUE(button.ButtonStateBits() & lvButtons_H::StatePressed);
    const QImage pressed = button.Surface().copy();
    EXPECT_EQ(Pixel(pressed, 5, 20), QColor(112, 113, 113));
    // The caption is drawn in the normal face colour, one pixel lower right.
    const QRect pressedText = ColouredBox(pressed, face, inner);
    // A translated box keeps its width and height, so this checks the shift and also that the
    // caption keeps its extent.
    EXPECT_EQ(pressedText, normalText.translated(1, 1));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, 20));
    // The cursor is still over the button after the release, so the face is the hover colour and
    // not the normal one.
    EXPECT_EQ(Pixel(button.Surface(), 5, 20), ToQColor(button.FaceColors().HoverFace));

    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/lvButtons_H.png");
    // Writes a picture of the window beside the test program; a directory that cannot be written
    // to fails the test.
    EXPECT_TRUE(shown.window.grab().save(png));
}

// A negative colour is the system colour its low byte names, whatever the
// bits above it; the face of a style 0 button paints what it becomes.
TEST(LvButtons, NegativeBackColourPaintsTheSystemColourOfItsLowByte)
{
    ShownButton shown(QRect(10, 10, 120, 40), false);
    lvButtons_H& button = shown.button;
    ASSERT_TRUE(shown.Exposed());
    struct Case
    {
        const char* name;
        // Unsigned, because values from 0x80000000 up do not fit a signed 32-bit number; the casts
        // below turn them into the negative colours.
        quint32 colour;
        QColor face;
    };
    // 0x8000FF05 must give the same white as 0x80000005, since both end in 05, and 0x80001200 is
    // read as index 0. An index without a colour gives black. The plain 0x00123456 has red in its
    // low byte: 0x56, 0x34, 0x12.
    const Case cases[] = {
        { "window background", 0x80000005u, QColor(255, 255, 255) },
        { "window background, bits above the index", 0x8000FF05u, QColor(255, 255, 255) },
        { "button face", 0x8000000Fu, QColor(240, 240, 240) },
        { "scroll bars, bits above the index", 0x80001200u, QColor(200, 200, 200) },
        { "no system colour of that index", 0x800000FFu, QColor(0, 0, 0) },
        { "plain colour", 0x00123456u, QColor(0x56, 0x34, 0x12) },
    };
    for (const Case& c : cases) {
        button.SetBackColor(static_cast<qint32>(c.colour));
        EXPECT_EQ(ToQColor(TranslateColor(static_cast<qint32>(c.colour))), c.face) << c.name;
        // No events are processed between setting the colour and reading the surface, so the new
        // face must be there without waiting for a paint event.
        EXPECT_EQ(Pixel(button.Surface(), 5, 20), c.face) << c.name;
    }
}

TEST(LvButtons, OnlyTheLeftButtonClicks)
{
    test::TestApp();
    lvButtons_H button;
    button.resize(80, 30);
    QSignalSpy downs(&button, &lvButtons_H::MouseDown);
    QSignalSpy ups(&button, &lvButtons_H::MouseUp);
    QSignalSpy clicks(&button, &lvButtons_H::Click);
    QTest::mouseClick(&button, Qt::RightButton);
    // The right button still raises MouseDown and MouseUp, with the button as first argument; it
    // is Click and the pressed state that it must not cause.
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(ups.count(), 1);
    EXPECT_EQ(downs.at(0).at(0).toInt(), lvButtons_H::RightButton);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(button.ButtonStateBits() & lvButtons_H::StatePressed);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);

    // Released off the button: no click.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // x 200 is beyond the 80 pixel width, and the count stays at 1 from the click before.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicks.count(), 1);

    // A double-click gives one Click (its first half), a DoubleClick and a
    // second MouseDown.
    clicks.clear();
    downs.clear();
    QSignalSpy doubles(&button, &lvButtons_H::DoubleClick);
    QTest::mouseClick(&button, Qt::LeftButton);
    const QPointF at(20, 10);
    // Qt delivers a double-click event in place of the second press, so the whole sequence is
    // press, release, double-click, release. The last two are built by hand here.
    QMouseEvent second(QEvent::MouseButtonDblClick, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &second);
    // A release reports the buttons still held, which is none.
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &release);
    EXPECT_EQ(doubles.count(), 1);
    // The release after the double-click adds no second Click.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(downs.count(), 2);
}

TEST(LvButtons, CheckButtonTogglesOnEveryClick)
{
    test::TestApp();
    lvButtons_H button;
    button.resize(80, 30);
    button.SetMode(lvButtons_H::ModeCheck);
    QSignalSpy clicks(&button, &lvButtons_H::Click);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.Value());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.Value());
    EXPECT_EQ(clicks.count(), 2);
    // Put in first, so that the false value below can come from leaving check mode.
    button.SetValue(true);
    button.SetMode(lvButtons_H::ModeCommand);
    EXPECT_FALSE(button.Value());
}

TEST(LvButtons, SpaceClicksOnceWithKeyUpOrderedByMode)
{
    test::TestApp();
    for (int mode : { 0, 1 }) {
        lvButtons_H button;
        button.resize(80, 30);
        button.SetMode(mode);
        // One list takes both signals, because two separate spies would give counts but not which
        // signal came first.
        QStringList order;
        QObject::connect(&button, &lvButtons_H::Click, [&] { order << QStringLiteral("Click"); });
        QObject::connect(&button, &lvButtons_H::KeyUp, [&](int code, int) {
            order << QStringLiteral("KeyUp %1").arg(code);
        });
        QTest::keyPress(&button, Qt::Key_Space);
        // Auto-repeat: the key stays down.
        QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(&button, &repeatUp);
        QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(&button, &repeatDown);
        EXPECT_TRUE(order.isEmpty()) << "mode " << mode;
        QTest::keyRelease(&button, Qt::Key_Space);
        // Mode 0 raises Click before KeyUp, mode 1 after it. 32 is the key code of the space bar.
        const QStringList expected = mode == 0 ? QStringList { QStringLiteral("Click"), QStringLiteral("KeyUp 32") }
                                               : QStringList { QStringLiteral("KeyUp 32"), QStringLiteral("Click") };
        EXPECT_EQ(order, expected) << "mode " << mode;
    }
}

TEST(LvButtons, EnterActsOnCommandButtonsOnlyAndArrowsGoToTheWindow)
{
    test::TestApp();
    QWidget window;
    lvButtons_H check(&window);
    check.SetMode(lvButtons_H::ModeCheck);
    lvButtons_H command(&window);
    QSignalSpy checkClicks(&check, &lvButtons_H::Click);
    QSignalSpy commandClicks(&command, &lvButtons_H::Click);
    QTest::keyClick(&check, Qt::Key_Return);
    EXPECT_EQ(checkClicks.count(), 0);
    EXPECT_FALSE(check.Value());
    QTest::keyClick(&command, Qt::Key_Return);
    EXPECT_EQ(commandClicks.count(), 1);

    // Attached after the Enter key has been sent, so its events are not in these counts.
    QSignalSpy keyDowns(&command, &lvButtons_H::KeyDown);
    QSignalSpy keyUps(&command, &lvButtons_H::KeyUp);
    QTest::keyClick(&command, Qt::Key_Left);
    QTest::keyClick(&command, Qt::Key_A);
    // Two keys were sent but one KeyDown arrived, that of A with code 65: the left arrow raises
    // neither KeyDown nor KeyUp on a command button.
    ASSERT_EQ(keyDowns.count(), 1);
    EXPECT_EQ(keyDowns.at(0).at(0).toInt(), 65);
    EXPECT_EQ(keyUps.count(), 1);

    // An arrow key selects an option button that is out.
    lvButtons_H option(&window);
    option.SetMode(lvButtons_H::ModeOption);
    QTest::keyClick(&option, Qt::Key_Down);
    EXPECT_TRUE(option.Value());
}

TEST(LvButtons, AccessKeyIsTheLetterAfterTheLastAmpersand)
{
    test::TestApp();
    lvButtons_H button;
    button.SetCaption(QStringLiteral("Вк&лючить"));
    EXPECT_EQ(button.AccessKey(), QStringLiteral("л"));
    button.SetCaption(QStringLiteral("Стоп"));
    EXPECT_EQ(button.AccessKey(), QStringLiteral("л")) << "no ampersand keeps the key";
    // An ampersand at the very end has no letter after it and clears the key, unlike a caption
    // with no ampersand at all.
    button.SetCaption(QStringLiteral("Стоп&"));
    EXPECT_TRUE(button.AccessKey().isEmpty());

    QSignalSpy clicks(&button, &lvButtons_H::Click);
    // The stored key is empty at this point, so the click does not depend on the code matching it.
    button.AccessKeyPress(QChar(u'л').unicode());
    EXPECT_EQ(clicks.count(), 1);
}

TEST(LvButtons, HoverStartsOnceAndEndsWhenTheCursorLeaves)
{
    ShownButton shown(QRect(10, 10, 80, 30));
    lvButtons_H& button = shown.button;
    ASSERT_TRUE(shown.Exposed());
    QSignalSpy over(&button, &lvButtons_H::MouseOnButton);
    QTest::mouseMove(&button, QPoint(10, 10));
    QTest::mouseMove(&button, QPoint(20, 12));
    QTest::mouseMove(&button, QPoint(30, 14));
    ASSERT_EQ(over.count(), 1);
    EXPECT_TRUE(over.at(0).at(0).toBool());
    EXPECT_TRUE(button.HoverActive());

    // (150, 80) is in the window but outside the button, which ends at x 89 and y 39.
    QTest::mouseMove(&shown.window, QPoint(150, 80));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    // wait() counts signals raised after it starts, so the hover must end later, from the event
    // loop, and not inside the handling of the leave event.
    EXPECT_TRUE(over.wait(test::EventWaitMs));
    ASSERT_EQ(over.count(), 2);
    EXPECT_FALSE(over.at(1).at(0).toBool());
    EXPECT_FALSE(button.HoverActive());
}

TEST(LvButtons, StoredPropertiesReadBackAndMissingOnesTakeTheirDefaults)
{
    test::TestApp();
    QWidget window;
    LvPropertyBag bag;
    bag.WriteProperty(QStringLiteral("backstyle"), 7);
    bag.WriteProperty(QStringLiteral("capalign"), 2);
    bag.WriteProperty(QStringLiteral("mode"), 0);
    bag.WriteProperty(QStringLiteral("value"), false);
    // Stored as the positive 64-bit number 2147483663; it must still come back as the system
    // colour VbButtonFace.
    bag.WriteProperty(QStringLiteral("cback"), static_cast<qint64>(0x8000000Fu));
    lvButtons_H button(&window);
    button.resize(100, 30);
    // The second argument is a fallback: this bag holds a back colour, so the fallback must not
    // show up. The empty bag below does take it.
    button.ReadProperties(bag, VbRgb(10, 20, 30));
    EXPECT_EQ(button.ButtonStyle(), 7);
    EXPECT_EQ(button.Mode(), lvButtons_H::ModeCommand);
    EXPECT_FALSE(button.Value());
    EXPECT_EQ(button.BackColor(), VbButtonFace);
    EXPECT_EQ(button.HoverBackColor(), VbButtonFace);
    EXPECT_EQ(button.CaptionAlign(), lvButtons_H::AlignCenter);
    EXPECT_EQ(button.GradientColor(), VbButtonFace);
    EXPECT_EQ(button.PictureBox(), 16);

    LvPropertyBag empty;
    lvButtons_H bare(&window);
    bare.ReadProperties(empty, VbRgb(10, 20, 30));
    EXPECT_EQ(bare.BackColor(), VbRgb(10, 20, 30)) << "the container's colour";

    button.SetCaptionAlign(lvButtons_H::AlignLeft);
    button.SetCaption(QStringLiteral("Ремонт"));
    LvPropertyBag stored;
    button.WriteProperties(stored);
    EXPECT_EQ(stored.Names().first(), QStringLiteral("caption"));
    EXPECT_FALSE(stored.Contains(QStringLiteral("Shape"))) << "defaults are not stored";
    // Mode and Value are stored even though they hold what a fresh button has, unlike the shape.
    EXPECT_TRUE(stored.Contains(QStringLiteral("Mode")));
    EXPECT_TRUE(stored.Contains(QStringLiteral("Value")));
    lvButtons_H copy(&window);
    copy.ReadProperties(stored);
    EXPECT_EQ(copy.CaptionAlign(), lvButtons_H::AlignLeft);
    EXPECT_EQ(copy.Caption(), QStringLiteral("Ремонт"));
    EXPECT_EQ(copy.ButtonStyle(), 7);
}

TEST(LvButtons, HoverBackColourFollowsTheBackColourUnlessLocked)
{
    test::TestApp();
    lvButtons_H button;
    button.SetBackColor(VbRed);
    EXPECT_EQ(button.HoverBackColor(), VbRed);
    button.SetHoverBackColor(VbYellow);
    // Setting the hover colour directly is what locks it; setting the back colour before did not.
    EXPECT_EQ(button.HoverColorLocks(), 1);
    button.SetBackColor(VbGreen);
    EXPECT_EQ(button.HoverBackColor(), VbYellow);
}

}  // namespace
}  // namespace granary
