#pragma once
// frmRepair ("Управление"): the notice a humidifier in repair shows in place
// of its input-humidity window. A new window each time; "Ok" or turning to
// another window closes it.
#include "controls/window_helpers.h"

class QLabel;
class QPushButton;

namespace granary {

class frmRepair : public GuardedPopup
{
    Q_OBJECT
public:
    explicit frmRepair(QWidget* parent = nullptr);

    QLabel* tasklab1() const { return tasklab1_; }
    QPushButton* cmdOk() const { return cmdOk_; }

private:
    QLabel* tasklab1_;
    QPushButton* cmdOk_;
};

}  // namespace granary
