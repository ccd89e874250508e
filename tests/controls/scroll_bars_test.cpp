// The window's scroll bars: ranges, steps, the wheel and the events they raise.
#include "controls/scroll_bars.h"

#include "support/test_app.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace granary {
namespace {

// The application comes before the window.
struct App
{
    App() { test::TestApp(); }
};

struct Bars : App
{
    Bars()
    {
        bars.Create(&window);
        bars.SetWheelLines(3);
        QObject::connect(&bars, &cScrollBars::Change, [this](int bar) { changes.push_back(bar); });
        QObject::connect(&bars, &cScrollBars::Scroll, [this](int bar) { scrolls.push_back(bar); });
        QObject::connect(&bars, &cScrollBars::ScrollClick, [this](int bar, int button) {
            clicks.push_back(bar * 10 + button);
        });
    }
    QWidget window;
    cScrollBars bars;
    std::vector<int> changes;
    std::vector<int> scrolls;
    std::vector<int> clicks;
};

TEST(ScrollBars, MaxIsTheLastPositionAndLineStepsStopThere)
{
    Bars b;
    b.bars.SetLargeChange(1, 20);
    b.bars.SetMax(1, 100);
    EXPECT_EQ(b.bars.Max(1), 100);
    EXPECT_EQ(b.bars.LargeChange(1), 20);
    b.bars.ScrollAction(1, cScrollBars::LineUp);  // at 0: nothing moves, nothing is raised
    EXPECT_TRUE(b.changes.empty());
    b.bars.SetValue(1, 99);
    b.bars.ScrollAction(1, cScrollBars::LineDown);
    b.bars.ScrollAction(1, cScrollBars::LineDown);
    EXPECT_EQ(b.bars.Value(1), 100);
    EXPECT_EQ(b.changes, (std::vector<int> { 1, 1 }));
    b.bars.ScrollAction(1, cScrollBars::PageUp);
    EXPECT_EQ(b.bars.Value(1), 80);
    b.bars.ScrollAction(1, cScrollBars::Top);
    EXPECT_EQ(b.bars.Value(1), 0);
    b.bars.ScrollAction(1, cScrollBars::ThumbPosition, 50);
    b.bars.ScrollAction(1, 9, 50);
    EXPECT_EQ(b.bars.Value(1), 0);
    // Dragging reports each new position once, as a change.
    b.changes.clear();
    b.bars.ScrollAction(1, cScrollBars::ThumbTrack, 40);
    b.bars.ScrollAction(1, cScrollBars::ThumbTrack, 40);
    EXPECT_EQ(b.changes, std::vector<int> { 1 });
    EXPECT_TRUE(b.scrolls.empty());
}

TEST(ScrollBars, OneWheelNotchTowardsTheOperatorScrollsDownByTheWheelLines)
{
    Bars b;
    b.bars.SetMax(1, 100);
    int seenBar = -1;
    int seenAmount = 0;
    b.bars.MouseWheel = [&](int& bar, int& amount) {
        seenBar = bar;
        seenAmount = amount;
    };
    EXPECT_TRUE(b.bars.Wheel(-120));
    EXPECT_EQ(seenBar, 1);
    EXPECT_EQ(seenAmount, 3);
    EXPECT_EQ(b.bars.Value(1), 3);
    // The handler may cancel the step.
    b.bars.MouseWheel = [](int&, int& amount) { amount = 0; };
    EXPECT_FALSE(b.bars.Wheel(120));
    EXPECT_EQ(b.bars.Value(1), 3);
    // Less than a notch moves nothing.
    b.bars.MouseWheel = nullptr;
    EXPECT_FALSE(b.bars.Wheel(-60));
}

TEST(ScrollBars, VisibilityStyleAndClicksOnTheBars)
{
    Bars b;
    b.bars.SetVisible(0, true);
    EXPECT_TRUE(b.bars.Visible(0));
    EXPECT_FALSE(b.bars.Visible(1));
    // Without flat bars a flat style is ignored.
    EXPECT_FALSE(b.bars.CanBeFlat());
    for (int style : { 1, 2, -1 }) {
        b.bars.SetStyle(style);
        EXPECT_EQ(b.bars.Style(), 0) << style;
    }
    b.bars.SetStyle(0);
    EXPECT_EQ(b.bars.Style(), 0);
    b.bars.ButtonOnBar(1, 1);
    EXPECT_EQ(b.clicks, std::vector<int> { 11 });
    // A smaller range pulls the value back and reports it.
    b.bars.SetMax(0, 50);
    b.bars.SetValue(0, 50);
    b.changes.clear();
    b.bars.SetMax(0, 10);
    EXPECT_EQ(b.bars.Value(0), 10);
    EXPECT_EQ(b.changes, std::vector<int> { 0 });
}

}  // namespace
}  // namespace granary
