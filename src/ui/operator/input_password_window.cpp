/*
 * Shows the login window and passes the typed password to the login object. A wrong password keeps
 * the window open with a fresh prompt; other results close it. All ways out meet in closeEvent,
 * where done_ separates an admitted operator from one who gave up, which ends the program.
 */
#include "ui/operator/input_password_window.h"

#include "util/program_end.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace granary {

frmInputPasswWindow::frmInputPasswWindow(frmInputPassw& login, ProgramEnd& programEnd, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , login_(login)
    , programEnd_(programEnd)
    , label1_(new QLabel(login.Label1(), this))
    , txtPassw_(new QLineEdit(this))
    , cmdYES_(new QPushButton(QStringLiteral("ПОДТВЕРЖДЕНИЕ"), this))
    , cmdNO_(new QPushButton(QStringLiteral("ОТМЕНА"), this))
{
    setWindowTitle(frmInputPassw::Caption());
    label1_->setAlignment(Qt::AlignCenter);
    txtPassw_->setEchoMode(QLineEdit::Password);
    txtPassw_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    cmdYES_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_);
    layout->addWidget(txtPassw_);
    layout->addWidget(cmdYES_);
    layout->addWidget(cmdNO_);
    setFixedWidth(280);
    connect(cmdYES_, &QPushButton::clicked, this, &frmInputPasswWindow::cmdYES_Click);
    // The window is a plain QWidget, and Enter in a text box reaches a default button only in a
    // QDialog, so it is connected here.
    connect(txtPassw_, &QLineEdit::returnPressed, this, &frmInputPasswWindow::cmdYES_Click);
    connect(cmdNO_, &QPushButton::clicked, this, &QWidget::close);
}

void frmInputPasswWindow::cmdYES_Click()
{
    const frmInputPassw::Check result = login_.CheckPassword(txtPassw_->text());
    if (result == frmInputPassw::Check::Wrong) {
        // The prompt is read again because the login object supplies its text after the check.
        label1_->setText(login_.Label1());
        txtPassw_->clear();
        return;
    }
    // Admitted: the program runs (or the start-up has ended it); the login goes.
    done_ = true;
    close();
}

void frmInputPasswWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // An end already under way is not requested a second time.
    if (!done_ && !programEnd_.Ended())
        programEnd_.End(0);
}

}  // namespace granary
