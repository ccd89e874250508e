#pragma once
// frmInHumChange ("Изменение входной влажности"): the input-humidity watch of
// one humidifier. A new window each time; it closes on accept, write, cancel
// or loss of focus (not while the entry check's message is up).
#include "controls/window_helpers.h"
#include "devices/in_hum_change.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace granary {

class DialogService;

class frmInHumChange : public GuardedPopup
{
    Q_OBJECT
public:
    // `name` is the element's Name as stored.
    frmInHumChange(HumidityWatch& device, DialogService& dialogs, const QString& name, QWidget* parent = nullptr);

    QRadioButton* optOn() const { return optOn_; }
    QRadioButton* optOff() const { return optOff_; }
    QLineEdit* txtChangeLimit() const { return txtChangeLimit_; }
    QPushButton* cmdOk() const { return cmdOk_; }
    QPushButton* cmdWrite() const { return cmdWrite_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

private:
    void Apply(bool write);

    InHumChangeLogic logic_;
    DialogService& dialogs_;
    QRadioButton* optOn_;
    QRadioButton* optOff_;
    QLineEdit* txtChangeLimit_;
    QPushButton* cmdOk_;
    QPushButton* cmdWrite_;
    QPushButton* cmdCancel_;
};

}  // namespace granary
