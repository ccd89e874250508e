// The workplace and route toolbars of the main window at every size of the
// window, back and forth: every button the station shows stays in sight, in
// its bar, under no other button and no other widget, with no extension
// button anywhere; the mimic area starts below the bars and does not move
// when the route toolbar comes and goes.
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "ui/main/general_window.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/workplace_toolbar.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace granary {
namespace {

// The route toolbar's buttons a conveying route shows (the branch button is
// offered only where the toolbar file asks for it; the demonstration does not).
const char* const RouteKeys[]
    = { "tbr1Select", "tbr1Prepare", "tbr1Unselect", "tbr1Start", "tbr1Stop", "tbr1Rebuild", "tbr1Stop1" };

// A size of the window; an empty size is the window maximised.
struct Step
{
    const char* name;
    QSize size;
};

const Step Steps[] = {
    { "maximised", {} },
    { "600x450", { 600, 450 } },
    { "360x300", { 360, 300 } },
    { "maximised again", {} },
    { "360x300 again", { 360, 300 } },
    { "180x300", { 180, 300 } },
    { "the least the window allows", { 1, 1 } },
    { "1000x700", { 1000, 700 } },
    { "maximised at last", {} },
};

// The parameter: the number of workplaces (routes) of the station.
class ToolbarRows : public test::DemoMainWindowTest, public ::testing::WithParamInterface<int>
{
protected:
    // The demonstration station with `routes` workplaces.
    void Open(int routes)
    {
        QString text = test::DemoDescription();
        text.replace(QStringLiteral("project demo routes=4"), QStringLiteral("project demo routes=%1").arg(routes));
        OpenDemoMainWindow(text);
        ASSERT_FALSE(HasFatalFailure());
        workplaces = window->WorkplaceToolbar();
        routeBar = window->RouteToolbar1();
        ASSERT_NE(workplaces, nullptr);
        ASSERT_NE(routeBar, nullptr);
        ASSERT_EQ(station->tables.RouteCount, routes);
        for (int n = 1; n <= station->tables.RouteCount; ++n) {
            shown.push_back(workplaces->Button(3 * n - 2));
            shown.push_back(workplaces->Button(3 * n - 1));
        }
        for (const char* key : RouteKeys)
            shown.push_back(routeBar->Button(QString::fromLatin1(key)));
        for (QToolButton* b : shown)
            ASSERT_NE(b, nullptr);
    }

    // Workplace 1's start button pressed or released, as the operator does,
    // and the route toolbar shown or gone.
    void ClickWorkplace1(bool routeBarShown)
    {
        QTest::mouseClick(workplaces->Button(1), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return routeBar->isVisible() == routeBarShown; }, test::EventWaitMs))
            << (routeBarShown ? "the route toolbar did not come" : "the route toolbar did not go");
    }

    // The rows of the tool bars are as tall as their bars need at their
    // width: the window has laid them out since they last changed.
    bool LaidOut() const
    {
        const QWidget* rows = window->findChild<QWidget*>(QStringLiteral("ToolbarRows"));
        return !rows || rows->height() == rows->heightForWidth(rows->width());
    }

    // `widget`'s rectangle in the window.
    QRect InWindow(const QWidget* widget) const
    {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }

    // What is wrong with the bars as the window shows them now; empty when
    // nothing is.
    QStringList Problems(bool routeBarShown) const
    {
        QStringList problems;
        const QRect client = InWindow(window->ClientArea());
        std::vector<std::pair<QToolButton*, QRect>> placed;
        for (QToolButton* b : shown) {
            const bool wanted = routeBarShown || !b->objectName().startsWith(QLatin1String("tbr1"));
            if (!wanted)
                continue;
            const QString name = b->objectName() + QLatin1Char(' ') + b->text();
            if (!b->isVisible()) {
                problems << name + QStringLiteral(" hidden");
                continue;
            }
            const QRect at = InWindow(b);
            placed.push_back({ b, at });
            // Inside the window and inside every widget around it: nothing of
            // it is cut off.
            for (const QWidget* w = b->parentWidget(); w; w = w->parentWidget()) {
                const QRect around = w == window.get() ? window->rect() : InWindow(w);
                if (!around.contains(at))
                    problems << QStringLiteral("%1 at %2,%3 %4x%5 outside %6 %7,%8 %9x%10")
                                    .arg(name)
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(at.width())
                                    .arg(at.height())
                                    .arg(w->objectName())
                                    .arg(around.x())
                                    .arg(around.y())
                                    .arg(around.width())
                                    .arg(around.height());
            }
            // A click on its middle reaches it.
            QWidget* under = window->childAt(at.center());
            if (under != b)
                problems << name + QStringLiteral(" covered by ")
                        + (under ? under->objectName() : QStringLiteral("nothing"));
            if (at.intersects(client))
                problems << name + QStringLiteral(" over the mimic area");
        }
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                if (placed[i].second.intersects(placed[j].second))
                    problems << placed[i].first->objectName() + QStringLiteral(" overlaps ")
                            + placed[j].first->objectName();
        // No other button of the bars: no extension button "»".
        for (QToolButton* b : window->findChildren<QToolButton*>()) {
            if (b->isVisible() && std::find(shown.begin(), shown.end(), b) == shown.end()
                && (workplaces->parentWidget()->isAncestorOf(b) || routeBar->isAncestorOf(b)))
                problems << QStringLiteral("another button in a tool bar: ") + b->objectName();
        }
        for (const QWidget* bar : { workplaces->parentWidget(), static_cast<QWidget*>(routeBar) }) {
            if (bar->isVisible() && InWindow(bar).intersects(client))
                problems << bar->objectName() + QStringLiteral(" over the mimic area");
        }
        if (client.isEmpty())
            problems << QStringLiteral("no mimic area");
        return problems;
    }

    // The window at `step`, waited for until it has that size (or the least
    // the window allows) and the bars are laid out.
    void Resize(const Step& step, bool routeBarShown)
    {
        const bool maximised = step.size.isEmpty();
        if (maximised) {
            window->showMaximized();
        } else {
            window->showNormal();
            window->resize(step.size);
        }
        const QRect screen = window->screen()->availableGeometry();
        const auto sized = [&] {
            if (maximised)
                return window->isMaximized() && window->frameGeometry() == screen;
            return !window->isMaximized() && window->size() == step.size.expandedTo(window->minimumSize());
        };
        (void)QTest::qWaitFor(
            [&] { return sized() && LaidOut() && Problems(routeBarShown).isEmpty(); }, test::EventWaitMs);
        ASSERT_TRUE(sized()) << step.name << ": " << window->width() << "x" << window->height();
    }

    Toolbar2* workplaces = nullptr;
    RouteToolbarUi* routeBar = nullptr;
    std::vector<QToolButton*> shown;
};

// Back and forth through the sizes; at each size the route toolbar goes and
// comes again without moving the mimic area or a workplace button.
TEST_P(ToolbarRows, EveryButtonStaysInSightAtEverySizeOfTheWindow)
{
    Open(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    ClickWorkplace1(true);
    ASSERT_FALSE(HasFatalFailure());
    for (const Step& step : Steps) {
        Resize(step, true);
        ASSERT_FALSE(HasFatalFailure());
        const QStringList problems = Problems(true);
        EXPECT_TRUE(problems.isEmpty()) << step.name << " (" << window->width() << "x" << window->height() << "):\n"
                                        << qPrintable(problems.join('\n'));
        if (step.size == QSize(1, 1) || step.size == QSize(360, 300)) {
            const QString png = QCoreApplication::applicationDirPath()
                + QStringLiteral("/toolbars-%1-%2x%3.png").arg(GetParam()).arg(window->width()).arg(window->height());
            EXPECT_TRUE(window->grab().save(png));
        }
        const QRect client = InWindow(window->ClientArea());
        const QRect workplace2 = InWindow(workplaces->Button(4));
        ClickWorkplace1(false);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([this] { return LaidOut(); }, test::EventWaitMs)) << step.name;
        EXPECT_EQ(InWindow(window->ClientArea()), client) << step.name << ": the mimic area moved";
        EXPECT_EQ(InWindow(workplaces->Button(4)), workplace2) << step.name << ": a workplace button moved";
        const QStringList without = Problems(false);
        EXPECT_TRUE(without.isEmpty()) << step.name << " without the route toolbar:\n"
                                       << qPrintable(without.join('\n'));
        ClickWorkplace1(true);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The demonstration's four workplaces, and a whole row of twelve.
INSTANTIATE_TEST_SUITE_P(Workplaces, ToolbarRows, ::testing::Values(4, 12),
    [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workplaces"; });

}  // namespace
}  // namespace granary
