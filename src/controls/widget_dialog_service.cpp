#include "controls/widget_dialog_service.h"

#include "controls/message_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace granary {

namespace {

QMessageBox::Icon ToQtIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::None:
        return QMessageBox::NoIcon;
    case DialogIcon::Information:
        return QMessageBox::Information;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Critical:
        return QMessageBox::Critical;
    case DialogIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToQtButton(DialogResult r)
{
    switch (r) {
    case DialogResult::Ok:
        return QMessageBox::Ok;
    case DialogResult::Cancel:
        return QMessageBox::Cancel;
    case DialogResult::Abort:
        return QMessageBox::Abort;
    case DialogResult::Retry:
        return QMessageBox::Retry;
    case DialogResult::Ignore:
        return QMessageBox::Ignore;
    case DialogResult::Yes:
        return QMessageBox::Yes;
    case DialogResult::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons ToQtButtons(DialogButtons buttons)
{
    switch (buttons) {
    case DialogButtons::Ok:
        return QMessageBox::Ok;
    case DialogButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case DialogButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case DialogButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case DialogButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case DialogButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// Closing the box by its title bar or Escape: the answer a "no" button gives.
DialogResult EscapeAnswer(DialogButtons buttons)
{
    switch (buttons) {
    case DialogButtons::Ok:
        return DialogResult::Ok;
    case DialogButtons::YesNo:
        return DialogResult::No;
    case DialogButtons::AbortRetryIgnore:
        return DialogResult::Abort;
    default:
        return DialogResult::Cancel;
    }
}

DialogResult FromQtButton(int b, DialogButtons buttons)
{
    switch (b) {
    case QMessageBox::Ok:
        return DialogResult::Ok;
    case QMessageBox::Cancel:
        return DialogResult::Cancel;
    case QMessageBox::Abort:
        return DialogResult::Abort;
    case QMessageBox::Retry:
        return DialogResult::Retry;
    case QMessageBox::Ignore:
        return DialogResult::Ignore;
    case QMessageBox::Yes:
        return DialogResult::Yes;
    case QMessageBox::No:
        return DialogResult::No;
    default:
        return EscapeAnswer(buttons);
    }
}

QString TitleOrAppName(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The window a box answers: the modal window the operator is held in, else
// the window the operator works in; none while another program has the focus.
QWidget* ActiveOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Puts `box` (not shown yet) above `owner`. The owner is the window system's
// (the transient parent), not Qt's: a box must outlive a window that unloads
// while it is shown, such as a pop-up that closes as the box takes the focus.
// A box over a window kept on top is kept on top too, or the window would
// cover it.
void StandAbove(QWidget* box, QWidget* owner, bool keptOnTop)
{
    if (owner)
        owner = owner->window();
    if (keptOnTop || (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint)))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!owner || !owner->windowHandle())
        return;
    box->winId();  // makes the window handle that carries the owner
    box->windowHandle()->setTransientParent(owner->windowHandle());
}

DialogResult Ask(const QString& text, DialogButtons buttons, DialogIcon icon,
    const QString& title, QWidget* owner, bool keptOnTop)
{
    QMessageBox box(ToQtIcon(icon), TitleOrAppName(title), text, ToQtButtons(buttons));
    box.setDefaultButton(ToQtButton(DefaultAnswer(buttons)));
    if (QAbstractButton* esc = box.button(ToQtButton(EscapeAnswer(buttons))))
        box.setEscapeButton(esc);
    StandAbove(&box, owner, keptOnTop);
    box.exec();
    return FromQtButton(box.standardButton(box.clickedButton()), buttons);
}

}  // namespace

DialogResult WidgetDialogService::MsgBox(
    const QString& text, DialogButtons buttons, DialogIcon icon, const QString& title)
{
    if (!HaveWidgets())
        return HeadlessDialogService().MsgBox(text, buttons, icon, title);
    return Ask(text, buttons, icon, title, ActiveOwner(), false);
}

DialogResult WidgetDialogService::MsgBoxOnTop(
    BoxOwner owner, const QString& text, DialogButtons buttons, DialogIcon icon, const QString& title)
{
    if (!HaveWidgets())
        return HeadlessDialogService().MsgBox(text, buttons, icon, title);
    return Ask(text, buttons, icon, title, owner == BoxOwner::ActiveWindow ? ActiveOwner() : nullptr, true);
}

void WidgetDialogService::Notify(const QString& text, DialogIcon icon, const QString& title)
{
    if (!HaveWidgets()) {
        HeadlessDialogService().Notify(text, icon, title);
        return;
    }
    if (shown_->contains(text))
        return;
    auto* box = new QMessageBox(ToQtIcon(icon), TitleOrAppName(title), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    StandAbove(box, ActiveOwner(), false);
    Remember(box, text);
    box->show();
    box->raise();
}

void WidgetDialogService::Remember(QDialog* window, const QString& text)
{
    shown_->insert(text);
    std::weak_ptr<QSet<QString>> shown = shown_;
    auto forget = [shown, text] {
        if (auto set = shown.lock())
            set->remove(text);
    };
    // Answered (finished) or closed and deleted in any other way (destroyed).
    QObject::connect(window, &QDialog::finished, window, [window, forget] {
        forget();
        window->deleteLater();
    });
    QObject::connect(window, &QObject::destroyed, forget);
}

void WidgetDialogService::Message(const QString& text, const QString& title, MessageMode mode, bool isAdjustPosition)
{
    if (!HaveWidgets()) {
        DialogService::Message(text, title, mode, isAdjustPosition);
        return;
    }
    if (mode == MessageMode::Modal) {
        // Waits as MsgBox does: callers of a modal message are operator actions, never the cycle.
        auto* window = new frmMsg;
        window->Display(text, title, isAdjustPosition);
        return;
    }
    if (shown_->contains(text))
        return;
    auto* window = new frmMsg;
    Remember(window, text);
    if (mode == MessageMode::WhileActive)
        window->DisplayWhileActive(text, title, isAdjustPosition);
    else
        window->DisplayModeless(text, title, isAdjustPosition);
}

namespace {

class MessageWaitNote : public WaitNote
{
public:
    explicit MessageWaitNote(frmMsg* window)
        : window_(window)
    {
    }
    ~MessageWaitNote() override
    {
        if (window_)
            window_->close();
    }

private:
    QPointer<frmMsg> window_;
};

}  // namespace

std::unique_ptr<WaitNote> WidgetDialogService::ShowWaitNote(const QString& text, const QString& title)
{
    if (!HaveWidgets())
        return DialogService::ShowWaitNote(text, title);
    auto* window = new frmMsg;
    window->btnOk()->hide();
    window->DisplayModeless(text, title, false);
    // The step that follows holds the thread: paint now, not when the loop runs again.
    window->repaint();
    return std::make_unique<MessageWaitNote>(window);
}

}  // namespace granary
