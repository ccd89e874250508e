/*
 * Measures text in twips and applies fonts, colours, tool tips and values to controls handed in by
 * the caller. The functions keep no state and own nothing, except that NamedCaption creates a
 * label for the parent it is given.
 */
#include "controls/input_widgets.h"

#include "util/twips.h"
#include "util/vb_color.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace granary {

float MeasureTextWidth(const QString& text, const QFont& font)
{
    // Keeps fractions of a pixel, unlike MeasureCaptionWidth, which counts whole pixels.
    return static_cast<float>(QFontMetricsF(font).horizontalAdvance(text) * TwipsPerPixel);
}

float MeasureCaptionWidth(const QString& text, const QFont& font)
{
    return static_cast<float>(PixelsToTwips(QFontMetrics(font).horizontalAdvance(text)));
}

void SetLabelToolTip(QLabel* label, const QString& shown, const QString& name, const QString& unit)
{
    if (!label)
        return;
    QString tip;
    // Uses the label's present font and width, so call it again after either changes. For "12.5",
    // "Level" and "m" the tip is "Level: 12.5 m" when the text is cut off, and "Level, m" when it
    // fits.
    if (MeasureCaptionWidth(shown, label->font()) > static_cast<float>(PixelsToTwips(label->width()))) {
        tip = name.isEmpty() ? shown : name + QStringLiteral(": ") + shown;
        if (!unit.isEmpty())
            tip += QLatin1Char(' ') + unit;
    } else {
        tip = name;
        if (!unit.isEmpty() && !shown.contains(unit))
            tip += QStringLiteral(", ") + unit;
    }
    label->setToolTip(tip);
}

void SelectAllText(QLineEdit* edit)
{
    if (edit)
        edit->setSelection(0, static_cast<int>(edit->text().size()));
}

void SetControlsEnabled(bool enabled, std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls) {
        if (control)
            control->setEnabled(enabled);
    }
}

void SetDeviceLabelFont(QWidget* control)
{
    if (!control)
        return;
    QFont font(QStringLiteral("Arial Cyr"), 8);
    font.setBold(true);
    control->setFont(font);
}

void PaintVbColour(QWidget* control, qint32 vbColour, QPalette::ColorRole role)
{
    if (vbColour < 0) {
        control->setPalette(QPalette());
        control->setAutoFillBackground(false);
        return;
    }
    QPalette p = control->palette();
    p.setColor(role, ToQColor(vbColour));
    control->setPalette(p);
    // Without this a plain child widget would not fill its background from the palette.
    control->setAutoFillBackground(true);
}

QLabel* NamedCaption(QWidget* parent, const QString& text, const QString& name)
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

void SetTickedSilently(QCheckBox* box, bool ticked)
{
    // Silences every signal of the box, not only the click, until the function returns.
    const QSignalBlocker block(box);
    box->setChecked(ticked);
}

void SetTextWhenChanged(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

}  // namespace granary
