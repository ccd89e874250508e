#pragma once
// The chief-password prompt of the protected commands ("Разрешить выполнение
// команды"): a modal window with one masked entry field, OK and Cancel. The
// entry is compared by PasswordEntryAccepted and never kept.
#include "util/form_helpers.h"

#include <QDialog>

class QLineEdit;

namespace granary {

class frmInputPassword : public QDialog, public PasswordPrompt
{
    Q_OBJECT
public:
    explicit frmInputPassword(QWidget* parent = nullptr);

    // Runs the window modally; true when OK was pressed on the valid password.
    bool Request(const QString& validPassword, const QString& title) override;

    QLineEdit* txtPassword() const { return txtPassword_; }

private:
    QLineEdit* txtPassword_;
};

}  // namespace granary
