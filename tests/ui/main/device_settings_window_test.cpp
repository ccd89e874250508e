// What the device settings put on the main window: the background picture
// they name (shown under the mimic from the start, gone when the devices
// unload, never taken from outside the data folder) and the milling-batch
// button above the route status row.
#include "devices/start_devices.h"
#include "plant/plant_context.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_status_labels.h"
#include "ui/main/start_devices_window.h"
#include "ui/main/status_area.h"
#include "util/twips.h"

#include <QLabel>
#include <QPushButton>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Writes one extra setting into the demonstration description, opens the main window on it and
// checks what appears there. Picture files go into the station folder before the window opens, and
// the result is read back at three stages: the stored setting, the picture the canvas holds and a
// painted pixel. The button test adds the status area and route row itself, has the devices window
// place the button, and compares positions in window coordinates. Opening steps can fail inside a
// helper, so each test checks for that before it uses station or window.
const QColor Marked(12, 140, 90);

class DeviceSettingsWindow : public DemoMainWindowTest
{
protected:
    // A 6 x 4 picture in one colour at `relPath` of the station folder.
    void WritePicture(const QString& relPath)
    {
        // PNG keeps pixel values exactly, so a painted pixel can be compared with Marked without
        // any tolerance.
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Marked);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        ASSERT_TRUE(folder.WriteBytes(relPath, png));
    }
    void OpenNaming(const char* name)
    {
        // The leading line break puts the setting on a line of its own, whatever the description
        // ends with.
        OpenDemoMainWindow(DemoDescription() + QStringLiteral("\nini demo_Devices.ini Common BackgroundImageFileName \"")
            + QString::fromLatin1(name) + QStringLiteral("\"\n"));
    }
    template <typename W> W* Named(const char* name) const
    {
        // The search goes through nested children too and gives null when type or name does not
        // match, so callers check the result.
        return window->findChild<W*>(QString::fromLatin1(name));
    }
    QColor CornerOfTheMimic() const
    {
        QImage shot(10, 10, QImage::Format_RGB32);
        // Declared after the image, so the painter is destroyed first, as QPainter requires of its
        // device.
        QPainter painter(&shot);
        window->Canvas()->Paint(painter, shot.rect());
        // A 6 x 4 picture drawn from the corner covers this point, since 2 < 6 and 2 < 4.
        return shot.pixelColor(2, 2);
    }
};

TEST_F(DeviceSettingsWindow, TheNamedPictureLiesUnderTheMimicUntilTheDevicesUnload)
{
    WritePicture(QStringLiteral("DATA/back.png"));
    OpenNaming("back.png");
    // A fatal assertion inside a helper leaves only that helper, so the test has to stop here
    // itself.
    ASSERT_FALSE(HasFatalFailure());
    frmStartDevices& host = station->runtime.startDevices;
    EXPECT_EQ(host.Settings.BackgroundImageFileName, folder.FilePath(QStringLiteral("DATA/back.png")));
    EXPECT_EQ(window->Canvas()->BackgroundPicture().size(), QSize(6, 4));
    EXPECT_EQ(CornerOfTheMimic(), Marked);

    UnloadDevices(station->runtime.engine.Context(), host);
    EXPECT_TRUE(window->Canvas()->BackgroundPicture().isNull());
    EXPECT_NE(CornerOfTheMimic(), Marked);
}

TEST_F(DeviceSettingsWindow, ANameLeavingTheDataFolderOrAFileThatIsNoPictureShowsNothing)
{
    // The file is a valid picture just above DATA, so an empty result cannot come from a missing
    // or damaged file.
    WritePicture(QStringLiteral("back.png"));
    OpenNaming("..\\back.png");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(station->runtime.startDevices.Settings.BackgroundImageFileName.isEmpty());
    EXPECT_TRUE(window->Canvas()->BackgroundPicture().isNull());

    // The window goes before the station it was opened on; the folder stays and serves the second
    // opening.
    window.reset();
    station.reset();
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("DATA/broken.png"), QByteArray("not a picture")));
    OpenNaming("broken.png");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(window->Canvas()->BackgroundPicture().isNull());
    EXPECT_TRUE(window->isVisible()) << "the start-up goes on";
}

TEST_F(DeviceSettingsWindow, TheMillingBlendButtonStandsAboveTheRouteRowLeftOfTheClockAndFollowsTheRow)
{
    OpenDemoMainWindow(DemoDescription() + QStringLiteral("\nini demo_Devices.ini Common MillingBlendFlag \"True\"\n"));
    ASSERT_FALSE(HasFatalFailure());
    // The status area and its route row, as the station lays them out once
    // the window shows.
    StatusAreaConfig config;
    config.ProjectName = station->settings.ProjectName;
    config.ControllerCount = station->settings.ControllerCount;
    config.ControllerList = station->settings.ControllerList;
    StatusArea* area = window->AddStatusArea(config);
    auto* labels = new RouteStatusLabels(station->runtime.engine.Context(), *window->Picking(), *area, *window->picClient(), area);
    labels->ArrangeRouteStatusLabels(StatusArea::TwipsRect(area->lblNetStatus()));
    ASSERT_NE(window->findChild<StartDevicesWindow*>(), nullptr);
    // Called once the route row is arranged, because the button's height on screen is measured
    // from that row.
    window->findChild<StartDevicesWindow*>()->Place();

    auto* button = Named<QPushButton>("cmdMillingBlend");
    auto* row = Named<QLabel>("lblRouteStat_1");
    auto* clock = Named<QLabel>("lblTime");
    ASSERT_TRUE(button && row && clock);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Задание помольной партии"));
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->size(), QSize(TwipsToPixels(3000), TwipsToPixels(400)));
    // A lambda, so the row is measured afresh after the window changes size.
    const auto expectedTop = [&] {
        return row->mapTo(window.get(), QPoint(0, 0)).y() - row->height() - TwipsToPixels(70);
    };
    const int clockLeft = clock->parentWidget()->parentWidget()->mapTo(window.get(), QPoint(0, 0)).x() + clock->x();
    EXPECT_EQ(button->y(), expectedTop());
    // The button is 3000 twips wide, so 3100 leaves a gap of about 100 twips before the clock.
    EXPECT_EQ(button->x(), clockLeft - TwipsToPixels(3100));

    const int rowBefore = row->mapTo(window.get(), QPoint(0, 0)).y();
    window->showNormal();
    window->resize(window->width() - 100, window->height() - 120);
    // Delivers queued events, such as layout requests, at once without running an event loop.
    QCoreApplication::sendPostedEvents();
    // Had the row stayed put, the last check would pass even for a button that never moves.
    ASSERT_NE(row->mapTo(window.get(), QPoint(0, 0)).y(), rowBefore) << "the status area follows the window";
    EXPECT_EQ(button->y(), expectedTop());
}

}  // namespace
}  // namespace granary::test
