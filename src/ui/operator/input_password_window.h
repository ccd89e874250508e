#pragma once
// The login window on screen: the prompt, the password box (every character
// shown as "*"), "ПОДТВЕРЖДЕНИЕ" and "ОТМЕНА". Enter confirms. Closing it
// before an operator was admitted, or "ОТМЕНА", ends the program: nothing else
// of the station is loaded yet.
#include "startup/input_password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace granary {

class ProgramEnd;

class frmInputPasswWindow : public QWidget
{
    Q_OBJECT
public:
    frmInputPasswWindow(frmInputPassw& login, ProgramEnd& programEnd, QWidget* parent = nullptr);

    QLabel* Label1() const { return label1_; }
    QLineEdit* txtPassw() const { return txtPassw_; }
    QPushButton* cmdYES() const { return cmdYES_; }
    QPushButton* cmdNO() const { return cmdNO_; }

    void cmdYES_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmInputPassw& login_;
    ProgramEnd& programEnd_;
    QLabel* label1_;
    QLineEdit* txtPassw_;
    QPushButton* cmdYES_;
    QPushButton* cmdNO_;
    bool done_ = false;
};

}  // namespace granary
