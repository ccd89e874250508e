// The panels of the demonstration's regulator and humidifier on the mimic:
// sizes, captions and colours from the devices' own display data, and a
// repaint when a device changes.
#include "commands/device_menus.h"
#include "devices/humidifier.h"
#include "devices/urz_device.h"
#include "plant/plant_context.h"
#include "support/demo_main_window.h"
#include "ui/main/mimic_canvas.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Regulator = 51;
constexpr int Humid = 53;

class DevicePanelsTest : public DemoMainWindowTest
{
protected:
    void SetUp() override { OpenDemoMainWindow(); }
    PlantContext& Plant() { return station->runtime.engine.Context(); }
    MimicCanvas& Canvas() { return *window->Canvas(); }
    DevicePanelPaint Panel(int index)
    {
        const auto panel = Canvas().devicePanel ? Canvas().devicePanel(index) : std::nullopt;
        EXPECT_TRUE(panel.has_value()) << index;
        return panel.value_or(DevicePanelPaint {});
    }
    QImage Shot()
    {
        QImage image(Canvas().size(), QImage::Format_RGB32);
        QPainter painter(&image);
        Canvas().Paint(painter, image.rect());
        return image;
    }
    // The colour in the middle of label `k` of a panel.
    static QColor LabelColour(const QImage& shot, const DevicePanelPaint& panel, size_t k)
    {
        const QRect r = panel.Labels.at(k).Twips.translated(panel.Frame.topLeft());
        return shot.pixelColor(r.center() / 15 + QPoint(r.width() / 30 - 4, 0));
    }
};

TEST_F(DevicePanelsTest, BothPanelsShowTheirLabelsInTheirSizes)
{
    const DevicePanelPaint urz = Panel(Regulator);
    EXPECT_EQ(urz.Frame, QRect(1200, 10500, 980, 800));
    EXPECT_EQ(urz.Caption, QStringLiteral("УРЗ 1"));
    ASSERT_EQ(urz.Labels.size(), 2u);
    EXPECT_EQ(urz.Labels[1].Twips, QRect(60, 500, 860, 240));
    const DevicePanelPaint humid = Panel(Humid);
    EXPECT_EQ(humid.Frame.size(), QSize(1320, 1400));  // its own label width, 1200 twips
    ASSERT_EQ(humid.Labels.size(), 4u);
    EXPECT_EQ(humid.Labels[3].Twips.top(), 200 + 3 * 300);

    // The panel takes the clicks on it.
    const QRect lab2 = urz.Labels[1].Twips.translated(urz.Frame.topLeft());
    EXPECT_EQ(Canvas().ElementAt(lab2.center() / 15), Regulator);
    EXPECT_EQ(Canvas().ElementAt(humid.Frame.bottomRight() / 15 - QPoint(3, 3)), Humid);

    const QImage shot = Shot();
    EXPECT_EQ(LabelColour(shot, urz, 0), QColor(224, 224, 224));
    EXPECT_EQ(LabelColour(shot, humid, 3), QColor(224, 224, 224));
    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/device_panels.png");
    const QRect both = QRect(urz.Frame).united(humid.Frame);
    EXPECT_TRUE(shot.copy(QRect(both.topLeft() / 15 - QPoint(20, 20), both.size() / 15 + QSize(40, 40))).save(png));
}

TEST_F(DevicePanelsTest, ARepairRepaintsThePanelBlueAndItsEndGrey)
{
    const size_t before = Canvas().RepaintRequests().size();
    DeviceSetRepair(Plant(), Regulator, true);
    EXPECT_GT(Canvas().RepaintRequests().size(), before);
    const DevicePanelPaint urz = Panel(Regulator);
    EXPECT_EQ(LabelColour(Shot(), urz, 1), QColor(0, 0, 255));
    EXPECT_EQ(Plant().tables.EquipState[Regulator].InRepair, 1);
    DeviceSetRepair(Plant(), Regulator, false);
    EXPECT_EQ(LabelColour(Shot(), Panel(Regulator), 1), QColor(224, 224, 224));
    EXPECT_EQ(Plant().tables.EquipState[Regulator].InRepair, 0);
}

}  // namespace
}  // namespace granary::test
