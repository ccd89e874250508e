/*
 * Checks how StatusArea places, colours, hides and fills its controls for a given
 * StatusAreaConfig. A test builds an area, hands it a config through ArrangeStatusControls and
 * reads the widgets back through their accessors, positions in twips and colours from the palette.
 * The area is never shown, so the tests ask isHidden, which tells whether a widget itself was
 * hidden; isVisible would be false throughout.
 */
#include "ui/main/status_area.h"

#include "support/test_app.h"
#include "util/vb_color.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

StatusAreaConfig Config(bool workMode)
{
    StatusAreaConfig c;
    c.ProjectName = QStringLiteral("plant");
    c.WorkMode = workMode;
    c.BellPresent = true;
    c.BellZoneListOn = true;
    c.ControllerCount = 3;
    // The 9 behind the zero tells stopping from skipping: stopping leaves 5 and 7, skipping would
    // add a label for 9.
    c.ControllerList = { 5, 7, 0, 9 };
    c.ScreenTwips = QSize(1024 * 15, 768 * 15);
    c.MainWindowHeightTwips = 700 * 15;
    return c;
}

QColor Back(const QWidget* w)
{
    return w->palette().color(w->backgroundRole());
}

TEST(StatusArea, ControllerLabelsStopAtTheFirstZero)
{
    test::TestApp();
    StatusArea area;
    area.ArrangeStatusControls(Config(true));
    const auto& labels = area.labNetStat();
    // Index 0 is where the row starts, so controllers 5 and 7 make three elements. The assertion
    // ends the test before a shorter list could be indexed.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1]->text(), QStringLiteral("5"));
    EXPECT_EQ(labels[2]->text(), QStringLiteral("7"));
    for (size_t i = 1; i < labels.size(); ++i) {
        EXPECT_EQ(Back(labels[i]), QColor(255, 0, 0));
        EXPECT_FALSE(labels[i]->isHidden());
        const QRect r = StatusArea::TwipsRect(labels[i]);
        const QRect prev = StatusArea::TwipsRect(labels[i - 1]);
        EXPECT_EQ(r.left(), prev.left() + prev.width() + 20);
    }
    EXPECT_EQ(Back(area.shaReg()), QColor(0, 255, 0));
    EXPECT_FALSE(area.DemoCommandsOffered());
    EXPECT_TRUE(area.labSens()->isHidden());
    EXPECT_TRUE(area.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/statusArea_work.png")));

    StatusAreaConfig opc = Config(true);
    opc.OpcEnabled = true;
    // With no zero left to end the row the cap does: 32 labels after index 0 give 33.
    opc.ControllerList.fill(1);
    StatusArea all;
    all.ArrangeStatusControls(opc);
    ASSERT_EQ(all.labNetStat().size(), 33u) << "32 labels at most";
    EXPECT_TRUE(all.labNetStat()[32]->isHidden());
}

TEST(StatusArea, DemonstrationListsTheControllerGroups)
{
    test::TestApp();
    StatusArea area;
    StatusAreaConfig c = Config(false);
    c.BellPresent = false;
    area.ArrangeStatusControls(c);
    // The numbers run up to ControllerCount, 3, and are not the list's 5 and 7; the trailing space
    // is part of the text.
    EXPECT_EQ(area.lblNetStatus()->text(), QStringLiteral("Гр 1 2 3 "));
    EXPECT_TRUE(area.lblNetStatus()->isHidden());
    EXPECT_EQ(Back(area.shaReg()), QColor(255, 0, 0));
    EXPECT_FALSE(area.labSens()->isHidden());
    EXPECT_FALSE(area.txtCollection()->isHidden());
    EXPECT_TRUE(area.DemoCommandsOffered());
    // No bell: hidden and disabled, the row keeps its spacing.
    EXPECT_TRUE(area.comStopBell()->isHidden());
    EXPECT_FALSE(area.comStopBell()->isEnabled());
    EXPECT_TRUE(area.Shape1()->isHidden());
    // 1024 * 15 = 15360, so cmdArch starts at 14160 and comStopBell at 12045.
    const int w = c.ScreenTwips.width();
    EXPECT_EQ(StatusArea::TwipsRect(area.cmdArch()).left(), w - 1200);
    EXPECT_EQ(StatusArea::TwipsRect(area.comStopBell()).left(), w - 1200 - 615 - 1500);
    const QRect net = StatusArea::TwipsRect(area.lblNet());
    EXPECT_EQ(net.top(), c.ScreenTwips.height() - net.height() - 700);
    EXPECT_EQ(StatusArea::TwipsRect(area.labFailureMsg()).top(), net.top() - net.height() - 400);
    EXPECT_TRUE(area.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/statusArea_demo.png")));
}

TEST(StatusArea, ZoneListSendsThePositionAndProjectsDiffer)
{
    test::TestApp();
    StatusArea area;
    StatusAreaConfig c = Config(true);
    c.ProjectName = QStringLiteral("gurtelev");
    area.ArrangeStatusControls(c);
    // Arranged again on purpose: a second fill that appended would leave 26 entries.
    area.ArrangeStatusControls(c);
    ASSERT_EQ(area.cmbCodeBell()->count(), 13) << "filled once";
    EXPECT_EQ(area.cmbCodeBell()->itemText(12), QStringLiteral("Деж.электрик"));
    EXPECT_TRUE(area.labScal()->isHidden()) << "no host name";
    QSignalSpy zones(&area, &StatusArea::cmbCodeBell_Click);
    // Emitted by hand, because QComboBox does not send activated when code changes the index.
    area.cmbCodeBell()->activated(12);
    ASSERT_EQ(zones.count(), 1);
    EXPECT_EQ(zones.at(0).at(0).toInt() + 1, 13);
}

}  // namespace
}  // namespace granary
