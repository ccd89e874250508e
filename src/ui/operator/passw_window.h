#pragma once
// frmPassw "РЕГИСТРАЦИЯ СМЕНЫ": an operator registers the start or the end
// of his shift with his password. Not modal; the logic is ShiftRegistration.
#include "startup/shift_registration.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace granary {

class frmPassw : public QWidget
{
    Q_OBJECT
public:
    frmPassw(Station& station, ShiftRegistration::FindUserPassword findUserPassword, QWidget* owner = nullptr);

    void RegisterShift();

    QLineEdit* txtPassw() const { return txtPassw_; }
    QRadioButton* optPassw1() const { return optPassw1_; }
    QRadioButton* optPassw2() const { return optPassw2_; }
    QPushButton* OKButton() const { return OKButton_; }
    QPushButton* CancelButton() const { return CancelButton_; }
    QLabel* lblPassw1() const { return lblPassw1_; }
    ShiftRegistration& Logic() { return logic_; }

Q_SIGNALS:
    // A shift was started or ended: the main window recolours cmdRegistr.
    void ShiftChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Timer1_Timer();

    ShiftRegistration logic_;
    QLabel* lblPassw_;
    QLineEdit* txtPassw_;
    QRadioButton* optPassw1_;
    QRadioButton* optPassw2_;
    QPushButton* OKButton_;
    QPushButton* CancelButton_;
    QLabel* lblPassw1_;
    QTimer Timer1_;
};

}  // namespace granary
