// The trend window: live, stepping back an hour, and the picture it draws.
#include "alarms/trend_files.h"
#include "ui/operator/trend_plot.h"
#include "ui/operator/trend_viewer_ui.h"
#include "support/settable_clock.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtMath>
#include <gtest/gtest.h>

#include "support/test_app.h"

namespace granary::test {
namespace {

TEST(frmGraf, FollowsThePresentUntilTheOperatorSteps)
{
    TestApp();
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QDateTime start(QDate(2026, 3, 17), QTime(13, 47));
    for (int s = 0; s < 3600; s += 20)
        AppendTrendRecord(folder, { 5, start.addSecs(s), float(40 + 15 * qSin(s / 600.0)) });
    SettableClock clock;
    clock.SetNow(QDateTime(QDate(2026, 3, 17), QTime(14, 37)));
    TrendView view;
    view.Channel = 5;
    view.ItemName = QStringLiteral("Температура силоса 3");
    view.YCaption = QStringLiteral(" °C");
    view.Norm = 50;
    frmGraf window(view, folder, clock);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(900, 420);
    EXPECT_TRUE(window.Timer1().isActive());
    EXPECT_EQ(window.View().WindowStart, start);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Температура силоса 3  13:47 по 14:47   17.03.2026"));
    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGraf.png");
    EXPECT_TRUE(window.grab().save(png));

    window.Menu_left_hour_Click();
    EXPECT_FALSE(window.Timer1().isActive());
    EXPECT_EQ(window.View().WindowStart, QDateTime(QDate(2026, 3, 17), QTime(12, 0)));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Нет данных ")));
}

}  // namespace
}  // namespace granary::test
