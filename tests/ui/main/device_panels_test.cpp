// The panels of the demonstration's regulator and humidifier on the mimic:
// sizes, captions and colours from the devices' own display data, a
// repaint when a device changes, and the frames round a panel picked or found.
#include "commands/device_menus.h"
#include "devices/humidifier.h"
#include "devices/urz_device.h"
#include "mimic/element_display.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/operator_dialogs.h"
#include "ui/operator/equip_search_ui.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// Whether a frame of `colour` is painted round `panel` (twips): a line of it
// runs along the whole of each side, a few pixels outside the panel.
::testing::AssertionResult FramedBy(const QImage& shot, const QRect& panel, const QColor& colour)
{
    const QRect p(QPoint(int(std::floor(panel.left() / 15.0)), int(std::floor(panel.top() / 15.0))),
        QPoint(int(std::ceil((panel.left() + panel.width()) / 15.0)) - 1,
            int(std::ceil((panel.top() + panel.height()) / 15.0)) - 1));
    constexpr int Strip = 8;
    if (!shot.rect().contains(p.adjusted(-Strip, -Strip, Strip, Strip)))
        return ::testing::AssertionFailure() << "the panel lies outside the mimic";
    auto painted = [&](QPoint from, QPoint step) {
        for (int k = 0; k < Strip; ++k, from += step)
            if (shot.pixelColor(from) == colour)
                return true;
        return false;
    };
    QStringList open;
    for (int x = p.left(); x <= p.right(); ++x) {
        if (!painted(QPoint(x, p.top() - 1), QPoint(0, -1)))
            open << QStringLiteral("top at x %1").arg(x);
        if (!painted(QPoint(x, p.bottom() + 1), QPoint(0, 1)))
            open << QStringLiteral("bottom at x %1").arg(x);
    }
    for (int y = p.top(); y <= p.bottom(); ++y) {
        if (!painted(QPoint(p.left() - 1, y), QPoint(-1, 0)))
            open << QStringLiteral("left at y %1").arg(y);
        if (!painted(QPoint(p.right() + 1, y), QPoint(1, 0)))
            open << QStringLiteral("right at y %1").arg(y);
    }
    if (open.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the frame is open " << open.size() << " times, first "
                                         << open.first().toStdString();
}

// A click on a device's panel makes the device the current element and puts
// the red selection frame round the whole panel, as round every element;
// the frame stays round it where the scroll buttons move it, and the search
// frame goes round a panel found.
TEST_F(DevicePanelsTest, TheSelectionAndSearchFramesGoRoundTheWholePanel)
{
    const QColor red(255, 0, 0);
    auto grab = [this] { return Canvas().grab().toImage(); };
    auto click = [this](int index) {
        QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, (QRectF(Panel(index).Frame).center() / 15).toPoint());
    };
    std::vector<int> devices;
    for (int i = 1; i <= station->tables.EquipCount; ++i) {
        const qint16 mode = station->tables.Equip[size_t(i)].Mode;
        if (mode == ElementMode::GrainRegulator || mode == ElementMode::Humidifier)
            devices.push_back(i);
    }
    ASSERT_EQ(devices.size(), 6u);  // five regulators and the humidifier
    for (int index : devices) {
        SCOPED_TRACE(station->tables.Equip[size_t(index)].Name.trimmed().toStdString());
        click(index);
        ASSERT_EQ(station->mimicSelection.CurEquipIndex, index);
        EXPECT_TRUE(FramedBy(grab(), Panel(index).Frame, red));
    }

    // The device picked last, the mimic moved left and up; then the
    // humidifier picked where it stands now.
    const int last = devices.back();
    const QRect before = Panel(last).Frame;
    for (QToolButton* button : { window->comRightScr(), window->comRightScr(), window->comUpScr() })
        QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel(last).Frame == before.translated(-1000, -500); }, EventWaitMs));
    EXPECT_TRUE(FramedBy(grab(), Panel(last).Frame, red)) << "after the scroll";
    click(Humid);
    ASSERT_EQ(station->mimicSelection.CurEquipIndex, Humid);
    EXPECT_TRUE(FramedBy(grab(), Panel(Humid).Frame, red)) << "picked after the scroll";

    SearchEquipNew* search = window->Dialogs()->ShowSearch();
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search->txtTextIndex(), QString::number(Regulator));
    QTest::mouseClick(search->SearchButton(), Qt::LeftButton);
    search->close();
    EXPECT_TRUE(FramedBy(grab(), Panel(Regulator).Frame, QColor(0, 0, 255))) << "the search frame";
    EXPECT_EQ(station->mimicSelection.CurEquipIndex, Humid);
}

// The other marks round a panel: in point-route mode a device that starts
// routes gets the route start point's mark when it is picked, and a device
// with a sensor in repair the repair frame from the start.
class DevicePanelMarksTest : public DevicePanelsTest
{
protected:
    void SetUp() override
    {
        QString demo = DemoDescription();
        ASSERT_TRUE(demo.contains(QStringLiteral("name=\"УРЗ 1\" ")));
        demo.replace(QStringLiteral("name=\"УРЗ 1\" "), QStringLiteral("name=\"УРЗ 1\" role=1 "));
        OpenDemoMainWindow(demo
            + QStringLiteral("\ncontrol \"[МАРШРУТОВ]\" \"4;0;;1\"\n"
                             "sensor 51 0 kind=1 addr=1.2.28 flags=-32768 name=\"Связь\"\n"));
    }
};

TEST_F(DevicePanelMarksTest, TheStartPointAndRepairMarksGoRoundTheWholePanel)
{
    const QRect panel = Panel(Regulator).Frame;
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const ElementDisplayRecord* d = Plant().mimic.Find(Regulator);
            return d && d->RepairMarker.Visible;
        },
        EventWaitMs));
    EXPECT_TRUE(FramedBy(Canvas().grab().toImage(), panel, QColor(0, 128, 255))) << "the repair frame";

    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, (QRectF(panel).center() / 15).toPoint());
    ASSERT_EQ(station->mimicSelection.CurEquipIndex, Regulator);
    EXPECT_EQ(station->mimicSelection.RouteStartPoint, Regulator);
    EXPECT_TRUE(FramedBy(Canvas().grab().toImage(), panel, QColor(0, 160, 0))) << "the start point's mark";
}

}  // namespace
}  // namespace granary::test
