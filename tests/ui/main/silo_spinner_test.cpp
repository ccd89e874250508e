// The silo element's spinner on the demonstration mimic while a route to the
// silo is composed: what the operator sees of its two arrows, and that each
// arrow moves the spinner its way.
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "ui/main/route_spinners.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace granary {
namespace {

constexpr int SiloElement = 24;

class SiloSpinner : public test::DemoRouteWindowTest
{
protected:
    // The spinner's place on the mimic, in its pixels.
    QRect SpinnerArea() const
    {
        const MimicElementRecord* e = station->runtime.elements.Element(SiloElement);
        for (const MimicPart& part : e->Parts)
            if (part.Kind == MimicPartKind::Spinner)
                return QRectF(part.Twips.topLeft() / 15, part.Twips.size() / 15)
                    .translated(QPointF(e->Twips.topLeft()) / 15)
                    .toAlignedRect();
        return {};
    }
};

// The widths of the dark rows of `image` between rows `top` and `bottom`,
// top down; an empty row ends nothing, it is left out.
std::vector<int> InkRows(const QImage& image, int top, int bottom)
{
    std::vector<int> widths;
    for (int y = top; y < bottom; ++y) {
        int w = 0;
        for (int x = 2; x < image.width() - 2; ++x)
            w += image.pixelColor(x, y).lightness() < 64 ? 1 : 0;
        if (w > 0)
            widths.push_back(w);
    }
    return widths;
}

TEST_F(SiloSpinner, ShowsAnUpAndADownArrowAndEachMovesItsWay)
{
    OpenRoute(2);
    Press("tbr1Select");
    Pick(1);
    Pick(SiloElement);
    const ElementDisplayRecord* d = station->runtime.mimic.Find(SiloElement);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->SpinnerEnabled);

    QWidget* canvas = window->picClient();
    const QRect area = SpinnerArea();
    ASSERT_GE(area.height(), 16);
    const QImage shot = canvas->grab(area).toImage();
    const int middle = area.height() / 2;
    // An arrow is a triangle: at least three rows, each wider than the one
    // before it (pointing up) or narrower (pointing down); a dash is one row.
    const std::vector<int> up = InkRows(shot, 1, middle);
    const std::vector<int> down = InkRows(shot, middle, area.height() - 1);
    ASSERT_GE(up.size(), 3u);
    ASSERT_GE(down.size(), 3u);
    for (size_t i = 1; i < up.size(); ++i)
        EXPECT_GT(up[i], up[i - 1]) << "up arrow row " << i;
    for (size_t i = 1; i < down.size(); ++i)
        EXPECT_LT(down[i], down[i - 1]) << "down arrow row " << i;

    RouteSpinners& spinners = *window->Spinners();
    const int before = spinners.SiloSpinnerValue(SiloElement);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(area.center().x(), area.top() + middle / 2));
    EXPECT_EQ(spinners.SiloSpinnerValue(SiloElement), before + 1);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(area.center().x(), area.top() + middle + middle / 2));
    EXPECT_EQ(spinners.SiloSpinnerValue(SiloElement), before);
}

}  // namespace
}  // namespace granary
