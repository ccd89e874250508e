// The trend window: live, stepping back an hour, and the picture it draws.
#include "alarms/trend_files.h"
#include "support/recording_paint_device.h"
#include "support/settable_clock.h"
#include "ui/operator/trend_plot.h"
#include "ui/operator/trend_viewer_ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QtMath>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_app.h"

namespace granary::test {
namespace {

// A channel recorded every 20 s over the hour 13:47 to 14:47, looked at
// live at 14:37.
struct TrendWindow : ::testing::Test
{
    TrendWindow()
    {
        TestApp();
        for (int s = 0; s < 3600; s += 20)
            AppendTrendRecord(folder, { 5, start.addSecs(s), float(40 + 15 * qSin(s / 600.0)) });
        clock.SetNow(QDateTime(QDate(2026, 3, 17), QTime(14, 37)));
        view.Channel = 5;
        view.ItemName = QStringLiteral("Температура силоса 3");
        view.YCaption = QStringLiteral(" °C");
        view.Norm = 50;
    }
    // The toolbar button of `text`, pressed as the operator presses it.
    static void Press(frmGraf& window, const QString& text)
    {
        auto* bar = window.findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions())
            if (a->text() == text) {
                QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
                return;
            }
        FAIL() << qPrintable(text);
    }

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QDateTime start { QDate(2026, 3, 17), QTime(13, 47) };
    SettableClock clock;
    TrendView view;
};

TEST_F(TrendWindow, FollowsThePresentUntilTheOperatorSteps)
{
    frmGraf window(view, folder, clock);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(900, 420);
    window.show();
    EXPECT_TRUE(window.Timer1().isActive());
    EXPECT_EQ(window.View().WindowStart, start);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Температура силоса 3  13:47 по 14:47   17.03.2026"));
    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGraf.png");
    EXPECT_TRUE(window.grab().save(png));

    Press(window, QStringLiteral(" <"));
    EXPECT_FALSE(window.Timer1().isActive());
    EXPECT_EQ(window.View().WindowStart, QDateTime(QDate(2026, 3, 17), QTime(12, 0)));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Нет данных ")));
}

// What the plot draws: the curve across the whole window, the value labels
// on the right and the time labels below, every label inside the window;
// an hour without samples keeps both axes and says so on the plot.
TEST_F(TrendWindow, ThePlotFillsTheWindowWithBothAxesLabelled)
{
    frmGraf window(view, folder, clock);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(900, 420);
    window.show();
    TrendPlot& plot = *window.Plot();
    const QRectF inside(plot.rect());
    const QRect area = plot.PlotRect();

    const std::vector<PaintedItem> items = RecordPainting(plot);
    const auto curve = std::find_if(items.begin(), items.end(), [&plot](const PaintedItem& i) {
        return i.kind == PaintedItem::Shape && i.pen == plot.ColorGraf && i.penWidth == 2;
    });
    ASSERT_NE(curve, items.end());
    // The samples run to the end of the hour, so the curve reaches the right edge.
    EXPECT_GT(curve->bounds.right(), 0.85 * plot.width());
    EXPECT_GT(area.right(), 0.85 * plot.width());

    const auto texts = PaintedTexts(items);
    QStringList values, times;
    for (const PaintedItem& t : texts) {
        EXPECT_TRUE(inside.contains(t.bounds)) << qPrintable(t.text);
        if (t.bounds.left() >= area.right())
            values << t.text;
        else if (t.bounds.top() >= area.bottom())
            times << t.text;
    }
    EXPECT_EQ(values, QStringList({ "10,0", "20,0", "30,0", "40,0", "50,0", "60,0 °C" }));
    EXPECT_EQ(times, QStringList({ "13:57", "14:07", "14:17", "14:27", "14:37", "14:47" }));
    EXPECT_FALSE(std::any_of(
        texts.begin(), texts.end(), [](const PaintedItem& t) { return t.text == TrendPlot::NoDataText(); }));

    Press(window, QStringLiteral(" <"));
    const std::vector<PaintedItem> empty = PaintedTexts(RecordPainting(plot));
    const auto noData = std::find_if(
        empty.begin(), empty.end(), [](const PaintedItem& t) { return t.text == TrendPlot::NoDataText(); });
    ASSERT_NE(noData, empty.end());
    EXPECT_TRUE(QRectF(plot.PlotRect()).contains(noData->bounds));
    int valueLabels = 0;
    for (const PaintedItem& t : empty)
        valueLabels += t.bounds.left() >= plot.PlotRect().right() ? 1 : 0;
    EXPECT_EQ(valueLabels, 6);
    EXPECT_TRUE(window.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmGraf_empty.png")));
}

}  // namespace
}  // namespace granary::test
