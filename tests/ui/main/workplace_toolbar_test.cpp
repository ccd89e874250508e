// The workplace toolbar: the buttons the toolbar file gives, holding a route
// for the route toolbar, refusing a second workplace and a route another
// station commands, the immediate stop, and the toolbar on the
// demonstration station.
#include "ui/main/workplace_toolbar.h"

#include "mimic/mimic_selection.h"
#include "model/route_toolbar.h"
#include "routes/building/route_build_state.h"
#include "routes/sequencing/route_cycle.h"
#include "startup/input_password.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/plant_fixture.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_status_labels.h"
#include "support/test_app.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace granary::test {
namespace {

// Bench that builds a Toolbar2 over a plant fixture and feeds it a toolbar file written to a
// temporary directory. Workplace n has its start button at index 3n-2 and its stop button at 3n-1,
// so workplace 2 owns 4 and 5. Members that hold references stand after what they refer to, since
// destruction runs in reverse.
struct Workplaces
{
    explicit Workplaces(int routes = 3, qint16 perRow = 12)
    {
        // Comes first because Qt cannot create widgets before the application object exists.
        TestApp();
        plant.AddRoutes(routes);
        plant.settings.NumButtonInLine = perRow;
        plant.settings.StationNumber = 1;
        ctx = std::make_unique<PlantContext>(plant.Context());
        menus = std::make_unique<ElementMenus>(*ctx, selection);
        picking = std::make_unique<MimicPicking>(*ctx, selection, *menus, sensorsSuppressed);
        bar = std::make_unique<Toolbar2>(*ctx, *picking);
        // The hook only records each request, so a test can check what a stop button asked for
        // without starting a real stop.
        bar->Logic().hooks.showStartStop = [this](qint16 command, qint16 workplace) {
            startStop.push_back({ command, workplace });
        };
        // The toolbar file: one record per workplace, read by the start-up.
        QByteArray tol;
        // The file gets all ToolbarRecords records whatever the number of routes; routes is passed
        // separately to the loader.
        for (int k = 0; k < ToolbarRecords; ++k) {
            ToolbarRecord r;
            r.Name = QStringLiteral("Место %1").arg(k + 1);
            tol += PackToolbarRecord(r);
        }
        const QString base = dir.path() + QStringLiteral("/p");
        QFile file(base + QStringLiteral(".tol"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tol);
        // Closing flushes the buffered bytes before LoadToolbar opens the same file by its path.
        file.close();
        EXPECT_TRUE(LoadToolbar(base, QStringLiteral("demo"), routes, perRow, plant.tables.Toolbars, plant.dialogs, end));
        bar->LoadButtons();
        // Without this every isVisible() check would fail, as a child of a hidden widget counts as
        // hidden.
        bar->show();
    }
    void Click(int index)
    {
        // The click is delivered synchronously, so its effects can be checked on the next line.
        QTest::mouseClick(bar->Button(index), Qt::LeftButton);
    }
    // Only meaningful for start buttons; the stop buttons are not checkable and always give false.
    bool Pressed(int index) const { return bar->Button(index)->isChecked(); }
    RouteCycleState& Cycle() { return plant.routeCycle; }

    QTemporaryDir dir;
    PlantFixture plant;
    RecordingProgramEnd end;
    std::unique_ptr<PlantContext> ctx;
    MimicSelection selection;
    bool sensorsSuppressed = false;
    std::unique_ptr<ElementMenus> menus;
    std::unique_ptr<MimicPicking> picking;
    std::unique_ptr<Toolbar2> bar;
    // Pairs of command and workplace, in the order the toolbar asked for them.
    std::vector<std::pair<qint16, qint16>> startStop;
};

TEST(Toolbar2, ShowsTwoButtonsForEachConfiguredRoute)
{
    Workplaces w(3);
    // Indices 1 to 24 cover eight workplaces of three places each, of which only the first three
    // are configured.
    for (int k = 1; k <= 24; ++k) {
        QToolButton* b = w.bar->Button(k);
        const bool shown = k == 1 || k == 2 || k == 4 || k == 5 || k == 7 || k == 8;
        if (k % 3 == 0) {
            EXPECT_EQ(b, nullptr) << k;  // separators
            continue;
        }
        ASSERT_NE(b, nullptr) << k;
        // Buttons of unconfigured workplaces still exist, but hidden and disabled.
        EXPECT_EQ(b->isVisible(), shown) << k;
        EXPECT_EQ(b->isEnabled(), shown) << k;
    }
    EXPECT_EQ(w.bar->Button(4)->toolTip(), QStringLiteral("Место 2"));
    EXPECT_EQ(w.bar->Button(5)->toolTip(), QStringLiteral("НЕМЕДЛЕННЫЙ СТОП: Место 2"));
    EXPECT_TRUE(w.bar->Button(1)->isCheckable());
    EXPECT_FALSE(w.bar->Button(2)->isCheckable());
}

TEST(Toolbar2, AStartButtonHoldsItsRouteUntilReleased)
{
    Workplaces w(3);
    w.Click(1);
    EXPECT_TRUE(w.Pressed(1));
    // The flag is -1 while a workplace holds its route and returns to 0 on release.
    EXPECT_EQ(w.Cycle().RemoteRouteFlag, -1);
    EXPECT_EQ(w.Cycle().CurRouteNum, 1);
    // The picking side keeps its own current route number, which must agree with the route
    // cycle's.
    EXPECT_EQ(w.picking->route.CurRouteNum, 1);
    EXPECT_TRUE(w.Cycle().Window.Toolbar1Visible);
    EXPECT_TRUE(w.Cycle().Window.tbr1Select.Enabled);
    EXPECT_EQ(w.bar->Logic().Toolbar2RouteNum, 1);

    // A second workplace cannot be pressed while the first holds the selection.
    w.Click(4);
    // Qt toggles a checkable button by itself on a click, so a refusal has to put it back up.
    EXPECT_FALSE(w.Pressed(4));
    EXPECT_EQ(w.Cycle().CurRouteNum, 1);
    EXPECT_TRUE(w.Cycle().Window.Toolbar1Visible);

    // The stop button only asks for the immediate stop of its route.
    w.Click(8);
    ASSERT_EQ(w.startStop.size(), 1u);
    // Button 8 is 3*3-1, the stop of workplace 3, asked for with command 5 while route 1 stays
    // selected.
    EXPECT_EQ(w.startStop[0], std::make_pair(qint16(5), qint16(3)));
    EXPECT_EQ(w.Cycle().CurRouteNum, 1);

    // A route at status 2 falls back to 0 when its workplace is released, unlike one at status 4.
    w.plant.tables.Routes[0].Status = 2;
    w.Click(1);
    EXPECT_FALSE(w.Pressed(1));
    EXPECT_EQ(w.Cycle().RemoteRouteFlag, 0);
    EXPECT_EQ(w.Cycle().CurRouteNum, 0);
    EXPECT_FALSE(w.Cycle().Window.Toolbar1Visible);
    EXPECT_EQ(w.plant.tables.Routes[0].Status, 0);
}

TEST(Toolbar2, ReleasingARunningRouteKeepsItRunning)
{
    Workplaces w(3);
    // Routes counts from zero, so this is the route of workplace 2, whose start button is 4.
    RouteRecord& r = w.plant.tables.Routes[1];
    r.Status = 4;
    r.Phase = 7;
    w.Click(4);
    EXPECT_FALSE(w.Cycle().Window.tbr1Select.Enabled);
    w.Click(4);
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(w.Cycle().CurRouteNum, 0);
    EXPECT_FALSE(w.Cycle().Window.Toolbar1Visible);
}

TEST(Toolbar2, ARouteAnotherStationCommandsIsRefused)
{
    Workplaces w(3);
    RouteRecord& r = w.plant.tables.Routes[2];
    r.RemoteSet = 1;
    // Differs from the bench's own StationNumber of 1; together with RemoteSet this makes the
    // press refused.
    w.plant.tables.Commut.CommutRoutes[2].Station = 4;
    w.Click(7);
    EXPECT_FALSE(w.Pressed(7));
    EXPECT_EQ(w.Cycle().CurRouteNum, 0);
    EXPECT_FALSE(w.Cycle().Window.Toolbar1Visible);
    EXPECT_EQ(r.RemoteSet, 1);

    // This station's own record gives the route back.
    w.plant.tables.Commut.CommutRoutes[2].Station = 1;
    w.Click(7);
    EXPECT_TRUE(w.Pressed(7));
    // Taking the route back also clears its remote mark, which the refused press left at 1.
    EXPECT_EQ(r.RemoteSet, 0);
    EXPECT_EQ(w.Cycle().CurRouteNum, 3);
}

TEST(Toolbar2, AMillRouteHidesTheComposingButtons)
{
    Workplaces w(3);
    w.plant.tables.Routes[0].Kind = 1;
    w.Click(1);
    EXPECT_FALSE(w.Cycle().Window.ComposeButtonsVisible);
    // Releases workplace 1 first, since workplace 2 cannot be pressed while another is held.
    w.Click(1);
    w.plant.tables.Routes[1].Kind = 0;
    w.Click(4);
    EXPECT_TRUE(w.Cycle().Window.ComposeButtonsVisible);
}

TEST(Toolbar2, AtMostTwoRowsStayInView)
{
    // NumButtonInLine 2: two workplaces a row, the first two rows in view.
    Workplaces w(8, 2);
    // Heights are compared with the button's own size hint, so the limits follow the style and
    // font in use; 8 pixels are left for margins.
    const int row = w.bar->Button(1)->sizeHint().height();
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(w.bar->Button(3 * n - 2)->isVisible(), n <= 4) << n;
        EXPECT_EQ(w.bar->Button(3 * n - 1)->isVisible(), n <= 4) << n;
    }
    EXPECT_EQ(w.bar->Button(4)->y(), w.bar->Button(1)->y());
    EXPECT_GT(w.bar->Button(7)->y(), w.bar->Button(1)->y());
    EXPECT_EQ(w.bar->Button(10)->y(), w.bar->Button(7)->y());
    EXPECT_LE(w.bar->height(), 2 * row + 8);
    Workplaces one(2, 2);
    EXPECT_LE(one.bar->height(), row + 8);
}

TEST(RouteStatusLabels, OneRowRightOfTheNetStatusLabel)
{
    RouteToolbars bars;
    bars.Toolbars[0].LabelWidth = 500;
    bars.Toolbars[1].LabelWidth = 800;
    bars.Toolbars[2].LabelWidth = 300;
    const QRect net(1000, 9000, 2000, 255);
    const int x0 = 1000 + 2000 + 12000;
    const std::vector<RouteLabelPlace> places = RouteStatusLabelPlaces(bars, 3, net, false);
    ASSERT_EQ(places.size(), 3u);
    // The first label starts at 15000 - 5000 = 10000. Each next one follows after the previous
    // width plus 100: 10600, then 11500.
    EXPECT_EQ(places[0].Left, x0 - 5000);
    EXPECT_EQ(places[1].Left, x0 - 5000 + 600);
    EXPECT_EQ(places[2].Left, x0 - 5000 + 600 + 900);
    // The configured width of 300 comes out as 500.
    EXPECT_EQ(places[2].Width, 500);
    EXPECT_EQ(places[0].Top, 9000 - 250);
    EXPECT_EQ(RouteStatusLabelPlaces(bars, 1, net, true)[0].Top, 9000 - 600);
    // The file holds 24 workplaces; more routes get no label beyond them.
    EXPECT_EQ(RouteStatusLabelPlaces(bars, 30, net, false).size(), 24u);
}

// The demonstration station started as the program starts it.
using Toolbar2OnTheDemoStation = DemoMainWindowTest;

TEST_F(Toolbar2OnTheDemoStation, StartsWithAWorkplacePerRoute)
{
    OpenDemoMainWindow();
    ASSERT_FALSE(HasFatalFailure());
    Toolbar2* bar = window->WorkplaceToolbar();
    ASSERT_NE(bar, nullptr);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(bar->Button(3 * n - 2)->isVisible()) << n;
        EXPECT_TRUE(bar->Button(3 * n - 1)->isVisible()) << n;
    }
    // Index 13 is the start button of workplace 5, one beyond the demonstration's four routes.
    EXPECT_FALSE(bar->Button(13)->isVisible());
    EXPECT_EQ(bar->Button(1)->toolTip(), QStringLiteral("ЗЯ - СИЛОСА 1-6"));
    QTest::mouseClick(bar->Button(4), Qt::LeftButton);
    // Read through the engine's context, which shows that the click reached the running station
    // and not just the toolbar.
    EXPECT_EQ(station->runtime.engine.Context().routeCycle.CurRouteNum, 2);
    EXPECT_TRUE(bar->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/Toolbar2.png")));
}

}  // namespace
}  // namespace granary::test
