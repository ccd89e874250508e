#pragma once
// Focus rules the device control windows share: a field that gets the focus
// makes its own button the default one, so Enter acts on that field; a box
// also has its whole text selected, ready to be typed over.
class QPushButton;
class QWidget;

namespace granary {

void DefaultButtonOnFocus(QWidget* field, QPushButton* button, bool selectText);

}  // namespace granary
