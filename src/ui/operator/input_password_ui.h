#pragma once
// frmInputPassword ("Разрешить выполнение команды"): the chief-password
// prompt of the protected device commands. A modal window with the masked
// entry and "Принять", "Отмена", "Выход"; a wrong entry is told and the
// window stays for another try. The entry is compared by
// PasswordEntryAccepted and never kept: it starts empty on every request.
#include "util/form_helpers.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace granary {

class DialogService;

class frmInputPassword : public QDialog, public PasswordPrompt
{
    Q_OBJECT
public:
    explicit frmInputPassword(DialogService& dialogs, QWidget* parent = nullptr);

    // Runs the window modally; true only when "Принять" was pressed on the
    // valid password. A blank title keeps the window's own caption.
    bool Request(const QString& validPassword, const QString& title) override;

    QLineEdit* txtEnter() const { return txtEnter_; }
    QPushButton* cmdYes() const { return cmdYes_; }
    QPushButton* cmdNo() const { return cmdNo_; }
    QPushButton* cmdQuit() const { return cmdQuit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void cmdYes_Click();

    DialogService& dialogs_;
    QLineEdit* txtEnter_;
    QPushButton* cmdYes_;
    QPushButton* cmdNo_;
    QPushButton* cmdQuit_;
    QString valid_;
    bool result_ = false;
};

}  // namespace granary
