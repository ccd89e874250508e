#pragma once
// frmInputPasswordNew "ВВОД ПАРОЛЯ!": asks for the settings password before a
// protected setting may be changed. Shown modal; SettingsPasswordOk() tells
// the caller whether the right password was given.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace granary {

class DialogService;
struct SettingsPassword;

class frmInputPasswordNew : public QDialog
{
    Q_OBJECT
public:
    // readPassword reads the settings password anew at each try.
    frmInputPasswordNew(std::function<SettingsPassword()> readPassword, DialogService& dialogs,
        QWidget* parent = nullptr);

    void Yes_Click();
    void No_Click();
    int SettingsPasswordOk() const { return settingsPasswordOk_; }

    QLineEdit* txtPassw() const { return txtPassw_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<SettingsPassword()> readPassword_;
    DialogService& dialogs_;
    QLabel* Lable1_;
    QLineEdit* txtPassw_;
    QPushButton* Yes_;
    QPushButton* No_;
    int settingsPasswordOk_ = 0;
};

}  // namespace granary
