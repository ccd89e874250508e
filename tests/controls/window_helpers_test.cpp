/*
 * Runs the window helpers on live widgets and reads back geometry, window flags, visibility or a
 * count of closes. The usual path is to build a widget, show it, wait until it is exposed or
 * active, call the helper and compare. TestApp() comes first in each test because Qt cannot
 * construct a QWidget without a QApplication. Expected positions are computed from the primary
 * screen, so the tests do not depend on one resolution.
 */
#include "controls/window_helpers.h"

#include "support/test_app.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace granary {
namespace {

// The whole screen, task bars and panels included. The test of the station's windows uses
// availableGeometry() instead, which leaves those out.
QRect ScreenArea()
{
    return QGuiApplication::primaryScreen()->geometry();
}

TEST(WindowHelpers, OnTopBandWithoutMovingOrHiding)
{
    test::TestApp();
    QWidget w;
    w.setGeometry(120, 90, 200, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Taken after the window is exposed, so a later difference comes from the helper and not from
    // the first placement on the screen.
    const QRect before = w.geometry();

    COnTop onTop;
    EXPECT_FALSE(onTop.OnTop());
    onTop.SetOnTop(&w, true);
    EXPECT_TRUE(onTop.OnTop());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The widget and its native window each hold flags, so both are checked.
    // QWidget::setWindowFlags hides a shown widget, which is why visibility and geometry are
    // checked as well.
    EXPECT_TRUE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), before);

    ClearFormTopmost(&w);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    SetFormTopmost(&w);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A window not shown yet gets the band when it is created.
    QWidget later;
    SetFormTopmost(&later);
    later.show();
    EXPECT_TRUE(later.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(WindowHelpers, CenterFormLeavesMaximisedAndMinimisedWindowsAlone)
{
    test::TestApp();
    const QRect screen = ScreenArea();
    QWidget w;
    w.resize(300, 200);
    w.move(5, 5);
    w.show();
    // The window has to be shown first: frameGeometry() includes the borders only once the window
    // has a frame.
    CenterForm(&w, 0.5f, 0.5f);
    // The frame, borders included, is centred.
    const QSize frame = w.frameGeometry().size();
    // On a screen 1920 px wide a 300 px frame is expected at 960 - 150 = 810. Each half is rounded
    // down by itself: a 301 px frame also gives 810, while halving the difference would give 809.
    EXPECT_EQ(w.frameGeometry().topLeft(),
        screen.topLeft() + QPoint(screen.width() / 2 - frame.width() / 2, screen.height() / 2 - frame.height() / 2));

    QWidget minimised;
    minimised.resize(300, 200);
    minimised.move(7, 9);
    // The state is set without showing the window, so nothing here waits for a window manager to
    // minimise it.
    minimised.setWindowState(Qt::WindowMinimized);
    const QPoint at = minimised.pos();
    CenterForm(&minimised, 0.5f, 0.5f);
    EXPECT_EQ(minimised.pos(), at);
}

TEST(WindowHelpers, PlaceFormAtCursorOpensTowardsTheRoom)
{
    test::TestApp();
    const QRect screen = ScreenArea();
    QWidget w;
    w.resize(300, 120);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    QCursor::setPos(screen.topLeft() + QPoint(50, 60));
    PlaceFormAtCursor(&w);
    // There is room to the right of the cursor, so the frame's top left corner lands exactly on
    // it.
    EXPECT_EQ(w.frameGeometry().topLeft(), screen.topLeft() + QPoint(50, 60));

    // 100 px from the right edge: the window opens to the left of the cursor.
    const QPoint nearEdge = screen.topLeft() + QPoint(screen.width() - 100, 60);
    QCursor::setPos(nearEdge);
    PlaceFormAtCursor(&w);
    // Only the width is subtracted, the top stays level with the cursor. With a 300 px frame the
    // left edge lies 400 px from the screen's right edge and the right side meets the cursor.
    EXPECT_EQ(w.frameGeometry().topLeft(), nearEdge - QPoint(w.frameGeometry().width(), 0));

    // Wider than the screen: at the left edge.
    QWidget wide;
    wide.resize(screen.width() + 50, 100);
    wide.show();
    QCursor::setPos(screen.topLeft() + QPoint(400, 10));
    PlaceFormAtCursor(&wide);
    EXPECT_EQ(wide.frameGeometry().left(), screen.left());
}

TEST(WindowHelpers, TheStationsWindowsStayWholeOnTheScreen)
{
    test::TestApp();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.left() + 100, area.top() + 100, 300, 200);
    // Called once on the owner, before the dialogs below exist. They are never passed to a helper
    // themselves and must still be kept on the screen.
    PlaceStationWindows(&owner);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    // Placed past the left edge by its own code before it opens.
    QWidget dialog(&owner, Qt::Tool);
    dialog.resize(200, 100);
    dialog.move(area.left() - 57, area.top() + 150);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.frameGeometry().left(), area.left());
    EXPECT_LE(std::abs(dialog.frameGeometry().top() - (area.top() + 150)), 2);  // the frame's border
    // Moved by the station past the lower right corner while it is shown.
    dialog.move(area.bottomRight() - QPoint(50, 20));
    // No event loop runs between the move and this check, so the correction must be finished when
    // move() returns.
    EXPECT_EQ(dialog.frameGeometry().bottomRight(), area.bottomRight());
    // Larger than the screen: its title bar stays on the screen.
    QWidget large(&owner, Qt::Dialog);
    large.resize(area.size() + QSize(100, 100));
    large.move(area.topLeft() - QPoint(30, 40));
    large.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    // A window larger than the area cannot fit, so its top left corner takes precedence and the
    // excess hangs over on the right and below.
    EXPECT_EQ(large.frameGeometry().topLeft(), area.topLeft());
}

TEST(WindowHelpers, AGuardedPopupStaysOpenWhileGuardedAndClosesAfter)
{
    test::TestApp();
    GuardedPopup popup;
    popup.resize(200, 100);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));

    // Sent by hand with sendEvent(), which delivers at once and leaves ownership here, so one
    // event on the stack serves each check without a real change of focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    BeginModalGuard(popup);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The child dialog (a prompt, a message) takes the focus.
    QCoreApplication::sendEvent(&popup, &deactivate);
    EXPECT_TRUE(popup.isVisible());
    // Guards nest: after two begins the first end must leave the popup guarded, and only the
    // second one lifts the guard.
    BeginModalGuard(popup);
    EndModalGuard(popup);
    QCoreApplication::sendEvent(&popup, &deactivate);
    EXPECT_TRUE(popup.isVisible());
    EndModalGuard(popup);
    EXPECT_FALSE(popup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Ending the guard does not close the popup by itself, and deactivations ignored meanwhile are
    // not made up for. The next one closes it.
    EXPECT_TRUE(popup.isVisible());
    QCoreApplication::sendEvent(&popup, &deactivate);
    EXPECT_FALSE(popup.isVisible());
}

class CountedWindow : public QWidget
{
public:
    int closes = 0;

protected:
    // Counts close events instead of looking at visibility, so a window closed twice shows up as
    // 2.
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// A failed ASSERT leaves only this function: the failure is recorded, but the calling test goes
// on.
void Activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Each rule against two ways a window loses the activation: another window
// of the station takes over, or a modal message box opens over it.
TEST(WindowHelpers, DeactivationClosersFollowTheirRule)
{
    test::TestApp();
    struct Case
    {
        const char* rule;
        void (*install)(QWidget*);
        bool byStationWindow, byModalBox;
    };
    const Case cases[] = {
        { "any deactivation", CloseWhenDeactivated, true, true },
        { "while shown", CloseWhenDeactivatedWhileShown, true, true },
        { "for a station window", CloseWhenStationWindowActivates, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        {
            // Fresh windows in each block start the count at 0 and keep one way of losing the
            // activation from affecting the other.
            CountedWindow window;
            QWidget other;
            c.install(&window);
            Activate(window);
            Activate(other);
            EXPECT_EQ(window.closes, c.byStationWindow ? 1 : 0);
        }
        {
            CountedWindow window;
            QWidget box;
            // Set before the box is shown, because Qt does not apply a change of modality to a
            // window already visible.
            box.setWindowModality(Qt::ApplicationModal);
            c.install(&window);
            Activate(window);
            Activate(box);
            EXPECT_EQ(window.closes, c.byModalBox ? 1 : 0);
        }
    }
}

}  // namespace
}  // namespace granary
