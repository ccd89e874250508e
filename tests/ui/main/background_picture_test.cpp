// The main window's background picture that the device settings name: shown
// under the mimic from the start, gone when the devices unload, and never
// taken from outside the data folder.
#include "devices/start_devices.h"
#include "plant/plant_context.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "ui/main/mimic_canvas.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// PNG loses no colour and both images are RGB32, so a painted pixel can be compared with this
// exactly.
const QColor Marked(12, 140, 90);

class BackgroundPicture : public DemoMainWindowTest
{
protected:
    // A 6 x 4 picture in one colour at `relPath` of the station folder.
    void WritePicture(const QString& relPath)
    {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Marked);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        ASSERT_TRUE(folder.WriteBytes(relPath, png));
    }
    // Adds one settings line to the demo description and opens the window on it. A picture that
    // should show has to be in the folder before this call.
    void OpenNaming(const char* name)
    {
        OpenDemoMainWindow(DemoDescription() + QStringLiteral("\nini demo_Devices.ini Common BackgroundImageFileName \"")
            + QString::fromLatin1(name) + QStringLiteral("\"\n"));
    }
    QColor CornerOfTheMimic() const
    {
        QImage shot(10, 10, QImage::Format_RGB32);
        QPainter painter(&shot);
        window->Canvas()->Paint(painter, shot.rect());
        // Column 2 of 6 and row 2 of 4: inside the small picture when it lies at the mimic's
        // corner.
        return shot.pixelColor(2, 2);
    }
};

TEST_F(BackgroundPicture, TheNamedPictureLiesUnderTheMimicUntilTheDevicesUnload)
{
    WritePicture(QStringLiteral("DATA/back.png"));
    OpenNaming("back.png");
    // A fatal assertion in a helper only leaves that helper, so the test has to stop here itself
    // before it uses the station and window.
    ASSERT_FALSE(HasFatalFailure());
    frmStartDevices& host = station->runtime.startDevices;
    EXPECT_EQ(host.Settings.BackgroundImageFileName, folder.FilePath(QStringLiteral("DATA/back.png")));
    EXPECT_EQ(window->Canvas()->BackgroundPicture().size(), QSize(6, 4));
    EXPECT_EQ(CornerOfTheMimic(), Marked);

    UnloadDevices(station->runtime.engine.Context(), host);
    // The stored picture and the painted pixel are checked separately: dropping the one does not
    // prove that the other is gone.
    EXPECT_TRUE(window->Canvas()->BackgroundPicture().isNull());
    EXPECT_NE(CornerOfTheMimic(), Marked);
}

TEST_F(BackgroundPicture, ANameLeavingTheDataFolderOrAFileThatIsNoPictureShowsNothing)
{
    // A good picture really lies one level above DATA, where the name below points, so an empty
    // setting means the name was refused and not that the file was missing.
    WritePicture(QStringLiteral("back.png"));
    OpenNaming("..\\back.png");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(station->runtime.startDevices.Settings.BackgroundImageFileName.isEmpty());
    EXPECT_TRUE(window->Canvas()->BackgroundPicture().isNull());

    window.reset();
    station.reset();
    // This name stays inside DATA and the file exists; only its content fails to load as an image.
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("DATA/broken.png"), QByteArray("not a picture")));
    OpenNaming("broken.png");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(window->Canvas()->BackgroundPicture().isNull());
    EXPECT_TRUE(window->isVisible()) << "the start-up goes on";
}

}  // namespace
}  // namespace granary::test
