/*
 * Drives the input-widget helpers with real Qt widgets and checks what the widgets report
 * afterwards. The helpers select text, build a label's tool tip, measure captions in twips, and
 * switch or style controls. Each test calls test::TestApp() first, because Qt widgets and font
 * metrics need an application object.
 */
#include "controls/input_widgets.h"

#include "support/test_app.h"
#include "util/twips.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(InputWidgets, SelectAllTextLetsTypingReplaceTheValue)
{
    test::TestApp();
    QLineEdit edit(QStringLiteral("12,5"));
    // Puts the cursor inside the text, so the later position 4 can only come from the selection.
    edit.setCursorPosition(1);
    SelectAllText(&edit);
    EXPECT_EQ(edit.selectionStart(), 0);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("12,5"));
    EXPECT_EQ(edit.cursorPosition(), 4);
    // Typing replaces the selection. With the cursor at 4 and nothing selected, the result would
    // be "12,57".
    QTest::keyClicks(&edit, QStringLiteral("7"));
    EXPECT_EQ(edit.text(), QStringLiteral("7"));

    // An empty edit gains no selection, and a null pointer must be tolerated.
    QLineEdit empty;
    SelectAllText(&empty);
    EXPECT_FALSE(empty.hasSelectedText());
    SelectAllText(nullptr);
}

TEST(InputWidgets, ToolTipSaysWhatTheLabelCannotShow)
{
    test::TestApp();
    QLabel label;
    const QString name = QStringLiteral("Заданный расход зерна");
    struct Case
    {
        const char* what;
        int labelWidth;
        const char* shown;
        const char* unit;
        QString tip;
    };
    // At width 2 the tip carries name, value and unit. At width 1000 it carries the name, plus the
    // unit only when the shown text lacks it.
    const Case cases[] = {
        { "too wide, with unit", 2, "125,5", "т/ч", name + QStringLiteral(": 125,5 т/ч") },
        { "too wide, no unit", 2, "125,5", "", name + QStringLiteral(": 125,5") },
        { "fits, unit shown", 1000, "125,5 т/ч", "т/ч", name },
        { "fits, unit not shown", 1000, "125,5", "т/ч", name + QStringLiteral(", т/ч") },
        { "fits, no unit", 1000, "125,5", "", name },
    };
    for (const Case& c : cases) {
        label.resize(c.labelWidth, 20);
        SetLabelToolTip(&label, QString::fromUtf8(c.shown), name, QString::fromUtf8(c.unit));
        EXPECT_EQ(label.toolTip(), c.tip) << c.what;
    }
    label.resize(2, 20);
    // An empty name drops the ": " separator too.
    SetLabelToolTip(&label, QStringLiteral("125,5"), QString(), QStringLiteral("т/ч"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("125,5 т/ч"));
}

TEST(InputWidgets, MeasuringIsInTwips)
{
    test::TestApp();
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const QString text = QStringLiteral("Влажность");
    EXPECT_FLOAT_EQ(
        MeasureCaptionWidth(text, font), static_cast<float>(PixelsToTwips(QFontMetrics(font).horizontalAdvance(text))));
    // The two measurements may differ by up to one pixel's worth of twips.
    EXPECT_NEAR(MeasureTextWidth(text, font), MeasureCaptionWidth(text, font), TwipsPerPixel);
    EXPECT_EQ(MeasureCaptionWidth(QString(), font), 0.0f);
}

TEST(InputWidgets, ControlsAndFonts)
{
    test::TestApp();
    QPushButton a;
    QPushButton b;
    // The null entry is skipped and must not stop b from being reached.
    SetControlsEnabled(false, { &a, nullptr, &b });
    EXPECT_FALSE(a.isEnabled());
    EXPECT_FALSE(b.isEnabled());
    SetControlsEnabled(true, {});
    SetControlsEnabled(true, { &b });
    EXPECT_TRUE(b.isEnabled());
    EXPECT_FALSE(a.isEnabled());

    QLabel label;
    SetDeviceLabelFont(&label);
    EXPECT_EQ(label.font().family(), QStringLiteral("Arial Cyr"));
    EXPECT_EQ(label.font().pointSize(), 8);
    EXPECT_TRUE(label.font().bold());
}

}  // namespace
}  // namespace granary
