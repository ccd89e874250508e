/*
 * Runs one registry through steps that build on each other: handlers answer whether they showed a
 * request, and the results, the handlers' own records and the log gathered since the start are
 * compared along the way.
 */
#include "ui/operator/window_registry.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <vector>

namespace granary {
namespace {

TEST(WindowRegistry, ShowsWhatIsRegisteredAndLogsEachWindowWithoutOneOnce)
{
    test::LogCapture log("granary.menus");
    WindowRegistry windows;
    std::vector<int> opened;
    windows.Register(MenuWindow::frmTrolMov, [&](const MenuRequest& request) {
        opened.push_back(request.Element);
        return true;
    });
    // Known, but not for every element: a declined request counts as unshown.
    windows.Register(MenuWindow::frmInHumChange, [](const MenuRequest& request) { return request.Element == 7; });

    EXPECT_TRUE(windows.Show({ MenuWindow::frmTrolMov, 12 }));
    EXPECT_TRUE(windows.Show({ MenuWindow::frmTrolMov, 13 }));
    EXPECT_EQ(opened, (std::vector<int> { 12, 13 }));
    // None has no handler here, yet it counts as shown and logs nothing.
    EXPECT_TRUE(windows.Show({ MenuWindow::None, 12 }));
    EXPECT_TRUE(windows.Show({ MenuWindow::frmInHumChange, 7 }));
    EXPECT_TRUE(log.Lines().isEmpty());

    // Elements 12 and 13 both fail but share one log line, as it is kept per window: the three
    // failures here leave two lines.
    EXPECT_FALSE(windows.Show({ MenuWindow::prop_Sensor, 12 }));
    EXPECT_FALSE(windows.Show({ MenuWindow::prop_Sensor, 13 }));
    EXPECT_FALSE(windows.Show({ MenuWindow::frmInHumChange, 8 }));
    EXPECT_EQ(log.Lines(),
        (QStringList { QStringLiteral("prop_Sensor: no window to show it yet"),
            QStringLiteral("frmInHumChange: no window to show it yet") }));

    // A later registration replaces the earlier one.
    int replaced = 0;
    windows.Register(MenuWindow::frmTrolMov, [&](const MenuRequest&) { return ++replaced > 0; });
    EXPECT_TRUE(windows.Show({ MenuWindow::frmTrolMov, 14 }));
    EXPECT_EQ(replaced, 1);
    // Still only 12 and 13: request 14 did not reach the replaced handler.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(windows.Has(MenuWindow::frmTrolMov));
    // Failed requests do not make a window count as registered.
    EXPECT_FALSE(windows.Has(MenuWindow::prop_Sensor));
}

}  // namespace
}  // namespace granary
