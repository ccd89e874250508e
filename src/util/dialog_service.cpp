/*
 * Supplies the fallbacks of the message service and its windowless form. The base class routes its
 * richer calls to MsgBox and Notify, so a service need only implement those two. The headless one
 * writes the text through Notify and answers at once, so no caller is held up.
 */
#include "util/dialog_service.h"

namespace granary {

DialogResult DefaultAnswer(DialogButtons buttons)
{
    // The first button, as a message box without a default-button flag has it.
    switch (buttons) {
    case DialogButtons::Ok:
    case DialogButtons::OkCancel:
        return DialogResult::Ok;
    case DialogButtons::YesNo:
    case DialogButtons::YesNoCancel:
        return DialogResult::Yes;
    case DialogButtons::RetryCancel:
        return DialogResult::Retry;
    case DialogButtons::AbortRetryIgnore:
        return DialogResult::Abort;
    }
    return DialogResult::Ok;
}

DialogResult DialogService::MsgBoxOnTop(
    BoxOwner owner, const QString& text, DialogButtons buttons, DialogIcon icon, const QString& title)
{
    (void)owner;
    return MsgBox(text, buttons, icon, title);
}

void DialogService::Message(const QString& text, const QString& title, MessageMode mode, bool isAdjustPosition)
{
    (void)isAdjustPosition;
    // WhileActive is treated as Modeless here: Notify is not told when to close.
    if (mode == MessageMode::Modal)
        MsgBox(text, DialogButtons::Ok, DialogIcon::None, title);
    else
        Notify(text, DialogIcon::None, title);
}

std::unique_ptr<WaitNote> DialogService::ShowWaitNote(const QString& text, const QString& title)
{
    (void)text;
    (void)title;
    // Callers must accept a null handle; letting it go does nothing.
    return nullptr;
}

QString HeadlessDialogService::OneLine(const QString& text)
{
    QString line = text;
    // The pair goes first, so that a Windows line break becomes one blank and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

DialogResult HeadlessDialogService::MsgBox(
    const QString& text, DialogButtons buttons, DialogIcon icon, const QString& title)
{
    Notify(text, icon, title);
    return DefaultAnswer(buttons);
}

void HeadlessDialogService::Notify(const QString& text, DialogIcon icon, const QString& title)
{
    (void)icon;
    (void)title;
    // Without a stream the text is dropped, yet MsgBox still returns its default answer.
    if (!out_)
        return;
    const QByteArray line = OneLine(text).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out_);
    // Flushed per message, so the line is handed over even if the process dies right after.
    std::fflush(out_);
}

}  // namespace granary
