#pragma once
// Text measuring and small control utilities of the device windows.
#include <QFont>
#include <QPalette>
#include <QString>
#include <initializer_list>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace granary {

// Width of the text in the font, in twips.
float MeasureTextWidth(const QString& text, const QFont& font);
// Width a label that sizes itself to its caption takes for the text, in
// twips (whole pixels).
float MeasureCaptionWidth(const QString& text, const QFont& font = QFont());

// The tool tip of a value label. When the shown text does not fit the label:
// "name: shown unit" (name part and unit part only when given). When it
// fits: the name, with ", unit" when the shown text lacks the unit.
void SetLabelToolTip(QLabel* label, const QString& shown, const QString& name, const QString& unit);

// Selects the whole text, so that typing replaces it.
void SelectAllText(QLineEdit* edit);

// Enables or disables every control given; null entries are skipped.
void SetControlsEnabled(bool enabled, std::initializer_list<QWidget*> controls);

// The font of the value labels of the device windows: Arial Cyr, 8, bold.
void SetDeviceLabelFont(QWidget* control);
// Fills the control's `role` with a colour of the plant files (0x00BBGGRR);
// a negative colour gives the control back its default palette.
void PaintVbColour(QWidget* control, qint32 vbColour, QPalette::ColorRole role);

// A caption of a dialog, named for lookups when a name is given.
QLabel* NamedCaption(QWidget* parent, const QString& text, const QString& name = {});
// Ticks or clears the box as a load does: its click handler does not run.
void SetTickedSilently(QCheckBox* box, bool ticked);
// Sets the text only when it differs, so that an edit in progress keeps its
// cursor and no change is signalled for nothing.
void SetTextWhenChanged(QLineEdit* box, const QString& text);

}  // namespace granary
