/*
 * Asks for the settings password in a modal dialog and leaves the result in settingsPasswordOk_
 * for the caller. The buttons and the keys caught in the password box all end in Yes_Click() or
 * No_Click(), which set the result and close the dialog. A wrong password keeps it open for
 * another try.
 */
#include "ui/operator/settings_password_window.h"

#include "startup/settings_password.h"
#include "util/dialog_service.h"
#include "util/twips.h"

#include <QKeyEvent>

namespace granary {

frmInputPasswordNew::frmInputPasswordNew(
    std::function<SettingsPassword()> readPassword, DialogService& dialogs, QWidget* parent)
    : QDialog(parent)
    , readPassword_(std::move(readPassword))
    , dialogs_(dialogs)
    , Lable1_(new QLabel(QStringLiteral("ВВЕДИТЕ ПАРОЛЬ!"), this))
    , txtPassw_(new QLineEdit(this))
    , Yes_(new QPushButton(QStringLiteral("OK"), this))
    , No_(new QPushButton(QStringLiteral("ОТМЕНА"), this))
{
    setWindowTitle(QStringLiteral("ВВОД ПАРОЛЯ!"));
    setModal(true);
    // Sizes are in twips. The box spans 240 to 3960 of 4200, which leaves the same margin of 240
    // on both sides, and the buttons end on the same edges.
    setFixedSize(TwipsToPixels(4200), TwipsToPixels(2100));
    Lable1_->setGeometry(TwipsToPixels(240), TwipsToPixels(180), TwipsToPixels(3720), TwipsToPixels(315));
    Lable1_->setAlignment(Qt::AlignCenter);
    txtPassw_->setGeometry(TwipsToPixels(240), TwipsToPixels(660), TwipsToPixels(3720), TwipsToPixels(315));
    txtPassw_->setEchoMode(QLineEdit::Password);
    Yes_->setGeometry(TwipsToPixels(240), TwipsToPixels(1260), TwipsToPixels(1680), TwipsToPixels(435));
    No_->setGeometry(TwipsToPixels(2280), TwipsToPixels(1260), TwipsToPixels(1680), TwipsToPixels(435));
    txtPassw_->installEventFilter(this);
    connect(Yes_, &QPushButton::clicked, this, &frmInputPasswordNew::Yes_Click);
    connect(No_, &QPushButton::clicked, this, &frmInputPasswordNew::No_Click);
}

// Takes Enter and Escape before the dialog's own key handling, which would close on Escape by
// reject() without passing No_Click(). Returning true keeps the key from being handled a second
// time.
bool frmInputPasswordNew::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPassw_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Yes_Click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            No_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmInputPasswordNew::Yes_Click()
{
    const SettingsPassword password = readPassword_ ? readPassword_() : SettingsPassword {};
    if (password.Accepts(txtPassw_->text())) {
        // Set before accept(), so the result is in place when the modal call returns to the
        // caller.
        settingsPasswordOk_ = 1;
        accept();
        return;
    }
    dialogs_.MsgBox(QStringLiteral("Неверный пароль"), DialogButtons::Ok, DialogIcon::Critical, QStringLiteral("Ошибка"));
    txtPassw_->clear();
}

void frmInputPasswordNew::No_Click()
{
    settingsPasswordOk_ = 0;
    reject();
}

}  // namespace granary
