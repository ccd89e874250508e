/*
 * Shows a message in a dialog that frees itself on closing. The display calls go through Prepare,
 * which fills, sizes and places the window before it appears. changeEvent then moves the focus to
 * the button and, after DisplayWhileActive, closes the window when it loses activation.
 */
#include "controls/message_window.h"

#include "controls/window_helpers.h"
#include "util/text_trim.h"

#include <QEvent>
#include <QVBoxLayout>

namespace granary {

frmMsg::frmMsg(QWidget* parent)
    : QDialog(parent)
    , TextField_(new QLabel(this))
    , btnOk_(new QPushButton(QStringLiteral("Ok"), this))
{
    // The window is deleted once closed, even after exec() in Display, so it must come from new
    // and no pointer to it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Сообщение"));
    TextField_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextField_);
    layout->addWidget(btnOk_, 0, Qt::AlignHCenter);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    SetFormTopmost(this);
}

void frmMsg::Prepare(const QString& message, const QString& title, bool isAdjustPosition)
{
    TextField_->setText(message);
    if (!Trim(title).isEmpty())
        setWindowTitle(title);
    // The size follows the new text and has to be settled before the window is placed.
    adjustSize();
    if (isAdjustPosition)
        PlaceFormAtCursor(this);
    else
        CenterForm(this, 0.5f, 0.5f);
}

void frmMsg::Display(const QString& message, const QString& title, bool isAdjustPosition)
{
    Prepare(message, title, isAdjustPosition);
    exec();
}

void frmMsg::DisplayModeless(const QString& message, const QString& title, bool isAdjustPosition)
{
    Prepare(message, title, isAdjustPosition);
    show();
}

void frmMsg::DisplayWhileActive(const QString& message, const QString& title, bool isAdjustPosition)
{
    CloseOnDeactivate = true;
    Prepare(message, title, isAdjustPosition);
    show();
}

void frmMsg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        wasActive_ = true;
        if (btnOk_->isVisible())
            btnOk_->setFocus();
    } else if (wasActive_ && CloseOnDeactivate) {
        // Cleared first, because closing can bring another activation change into this handler.
        CloseOnDeactivate = false;
        close();
    }
}

}  // namespace granary
