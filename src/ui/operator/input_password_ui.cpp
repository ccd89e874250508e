/*
 * Asks for a password in a modal dialog and tells the caller whether the right one was given.
 * Request sets up the state, blocks in exec, and returns the result that cmdYes_Click leaves
 * behind. The window object can serve many requests, so the entry and the expected password are
 * wiped after each one. The show and hide events keep it topmost only while it is visible.
 */
#include "ui/operator/input_password_ui.h"

#include "controls/window_helpers.h"
#include "util/text_trim.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

namespace {
const QString Caption = QStringLiteral("Разрешить выполнение команды");
}

frmInputPassword::frmInputPassword(DialogService& dialogs, QWidget* parent)
    : QDialog(parent)
    , dialogs_(dialogs)
    , txtEnter_(new QLineEdit(this))
    , cmdYes_(new QPushButton(QStringLiteral("Принять"), this))
    , cmdNo_(new QPushButton(QStringLiteral("Отмена"), this))
    , cmdQuit_(new QPushButton(QStringLiteral("Выход"), this))
{
    setObjectName(QStringLiteral("frmInputPassword"));
    setWindowTitle(Caption);
    txtEnter_->setObjectName(QStringLiteral("txtEnter"));
    txtEnter_->setEchoMode(QLineEdit::Password);
    cmdYes_->setObjectName(QStringLiteral("cmdYes"));
    cmdNo_->setObjectName(QStringLiteral("cmdNo"));
    cmdQuit_->setObjectName(QStringLiteral("cmdQuit"));
    cmdYes_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите пароль:"), this));
    layout->addWidget(txtEnter_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdYes_);
    buttons->addWidget(cmdNo_);
    buttons->addWidget(cmdQuit_);
    layout->addLayout(buttons);
    connect(cmdYes_, &QPushButton::clicked, this, &frmInputPassword::cmdYes_Click);
    connect(cmdNo_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdQuit_, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmInputPassword::Request(const QString& validPassword, const QString& title)
{
    // The confirmed window does not ask again, so nothing is ever pre-filled.
    txtEnter_->clear();
    valid_ = validPassword;
    // Cancel, exit and Esc end the dialog without touching the result, so it has to start as
    // false.
    result_ = false;
    if (!Trim(title).isEmpty())
        setWindowTitle(title);
    // Returns only once the dialog is accepted or rejected; a wrong password does neither.
    exec();
    txtEnter_->clear();
    valid_.clear();
    return result_;
}

void frmInputPassword::cmdYes_Click()
{
    result_ = PasswordEntryAccepted(txtEnter_->text(), valid_);
    if (result_) {
        accept();
        return;
    }
    QString title = QStringLiteral("Внимание!");
    MsgBoxActive(dialogs_, QStringLiteral("Введен неверный пароль!"), title, MsgBoxStyle::Critical);
    // The rejected entry is selected, so that typing replaces it at once.
    txtEnter_->selectAll();
    txtEnter_->setFocus();
}

void frmInputPassword::showEvent(QShowEvent* event)
{
    SetFormTopmost(this);
    QDialog::showEvent(event);
}

void frmInputPassword::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains activation and when it loses it, and only the
    // gain should move the focus. This also brings the cursor back to the entry after another
    // window was in front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        txtEnter_->setFocus();
}

// Undoes what showEvent set, so the two calls stay paired however the dialog ends.
void frmInputPassword::hideEvent(QHideEvent* event)
{
    ClearFormTopmost(this);
    QDialog::hideEvent(event);
}

}  // namespace granary
