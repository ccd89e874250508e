#include "ui/operator/input_password_ui.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace granary {

frmInputPassword::frmInputPassword(QWidget* parent)
    : QDialog(parent)
    , txtPassword_(new QLineEdit(this))
{
    txtPassword_->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtPassword_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool frmInputPassword::Request(const QString& validPassword, const QString& title)
{
    setWindowTitle(title);
    txtPassword_->clear();
    const bool accepted = exec() == QDialog::Accepted && PasswordEntryAccepted(txtPassword_->text(), validPassword);
    txtPassword_->clear();
    return accepted;
}

}  // namespace granary
