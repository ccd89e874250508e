/*
 * Places windows on the screen, keeps a window open and on top while it shows a child dialog, and
 * turns numeric box styles into calls of the dialog service. The guard's state lives in the window
 * itself, so each begin needs its end on the same window. ConfirmByPassword joins these parts: it
 * guards the window around a message or the prompt and records an accepted password there.
 */
#include "util/form_helpers.h"
#include "util/text_trim.h"

#include "util/dialog_service.h"
#include "util/packed.h"
#include "util/vb.h"

namespace granary {

namespace {

// Opens to the other side of the point when the far edge is crossed. On a screen of 1000, an
// extent of 300 at 800 moves to 500; 600 at 500 fits on neither side and ends at 400; 1200 gets 0.
int ClampAxis(int at, int extent, int screen)
{
    if (at + extent <= screen)
        return at;
    at -= extent;
    if (at < 0)
        at = qMax(0, screen - extent);
    return at;
}

DialogButtons ButtonsOf(qint32 style)
{
    // The mask drops the icon and default button: 292 (4 + 32 + 256) leaves 4, YesNo.
    switch (style & 0x0F) {
    case MsgBoxStyle::OkCancel:
        return DialogButtons::OkCancel;
    case MsgBoxStyle::AbortRetryIgnore:
        return DialogButtons::AbortRetryIgnore;
    case MsgBoxStyle::YesNoCancel:
        return DialogButtons::YesNoCancel;
    case MsgBoxStyle::YesNo:
        return DialogButtons::YesNo;
    case MsgBoxStyle::RetryCancel:
        return DialogButtons::RetryCancel;
    default:
        return DialogButtons::Ok;
    }
}

DialogIcon IconOf(qint32 style)
{
    // Icons are compared as whole values, not tested bit by bit: Exclamation (48) contains the
    // bits of both Critical (16) and Question (32).
    switch (style & 0x70) {
    case MsgBoxStyle::Critical:
        return DialogIcon::Critical;
    case MsgBoxStyle::Question:
        return DialogIcon::Question;
    case MsgBoxStyle::Exclamation:
        return DialogIcon::Warning;
    case MsgBoxStyle::Information:
        return DialogIcon::Information;
    default:
        return DialogIcon::None;
    }
}

qint32 StyledMsgBox(DialogService& dialogs, BoxOwner owner, const QString& text, QString& title, qint32 style)
{
    if (title.isEmpty())
        title = ApplicationTitle;
    return static_cast<qint32>(dialogs.MsgBoxOnTop(owner, text, ButtonsOf(style), IconOf(style), title));
}

}  // namespace

QPoint ClampPopupPosition(QPoint point, QSize size, QSize screen)
{
    return QPoint(
        ClampAxis(point.x(), size.width(), screen.width()), ClampAxis(point.y(), size.height(), screen.height()));
}

QPoint CenteredTopLeft(QSize screen, QSize window, float x, float y)
{
    // Dividing by 2.0 keeps the half pixel of an odd width for the rounding: 1000 * 0.5 - 301 /
    // 2.0 is 349.5.
    const double left = static_cast<double>(screen.width()) * x - window.width() / 2.0;
    const double top = static_cast<double>(screen.height()) * y - window.height() / 2.0;
    return QPoint(static_cast<int>(RoundHalfEven(left)), static_cast<int>(RoundHalfEven(top)));
}

void BeginModalGuard(GuardedWindow& window)
{
    window.SetTopmost(true);
    // Only the outermost guard saves the flag; an inner one would save the true set below, and the
    // window could not unload itself after both ended.
    if (window.guardDepth_++ == 0)
        window.isNotAllowUnload_Stack = window.isNotAllowUnload;
    window.isNotAllowUnload = true;
}

void EndModalGuard(GuardedWindow& window)
{
    if (window.guardDepth_ == 0)
        return;  // no guard open: nothing to undo
    window.PostActivate();
    if (--window.guardDepth_ > 0)
        return;
    // A window that was already held open before the guard stays on top as well.
    if (!window.isNotAllowUnload_Stack)
        window.SetTopmost(false);
    window.isNotAllowUnload = window.isNotAllowUnload_Stack;
}

void ShowMessage(DialogService& dialogs, const QString& text, const QString& title, bool isAdjustPosition)
{
    dialogs.Message(text, title, MessageMode::Modal, isAdjustPosition);
}

void ShowMessageModeless(DialogService& dialogs, const QString& text, const QString& title, bool isAdjustPosition)
{
    dialogs.Message(text, title, MessageMode::Modeless, isAdjustPosition);
}

void ShowMessageWhileActive(DialogService& dialogs, const QString& text, const QString& title, bool isAdjustPosition)
{
    dialogs.Message(text, title, MessageMode::WhileActive, isAdjustPosition);
}

qint32 MsgBoxActive(DialogService& dialogs, const QString& text, QString& title, qint32 style)
{
    return StyledMsgBox(dialogs, BoxOwner::ActiveWindow, text, title, style);
}

qint32 MsgBoxTopmost(DialogService& dialogs, const QString& text, QString& title, qint32 style)
{
    return StyledMsgBox(dialogs, BoxOwner::None, text, title, style);
}

bool PasswordEntryAccepted(const QString& entry, const QString& validPassword)
{
    // Without the empty test, an entry of blanks would trim to nothing and equal a missing
    // password.
    return !validPassword.isEmpty() && Trim(entry) == validPassword;
}

bool RequestPassword(PasswordPrompt& prompt, const QString& validPassword, const QString& title)
{
    return prompt.Request(validPassword, title);
}

QString NoChiefPasswordText(const QString& projectName)
{
    return QStringLiteral("Пароль не задан! Укажите ChiefPassword в разделе [Common] файла ") + projectName
        + QStringLiteral("_Devices.ini");
}

bool ConfirmByPassword(GuardedWindow& window, PasswordPrompt& prompt, const QString& chiefPassword,
    DialogService* dialogs, const QString& projectName)
{
    // Tested before PasswordConfirmed, so even a window confirmed earlier is refused when no
    // password is set.
    if (chiefPassword.isEmpty()) {
        if (dialogs) {
            // The message takes the activation: the window stays while it is up.
            BeginModalGuard(window);
            ShowMessage(*dialogs, NoChiefPasswordText(projectName), QStringLiteral("Внимание!"));
            EndModalGuard(window);
        }
        return false;
    }
    // The operator proved himself to this window already; only a new window asks again.
    if (window.PasswordConfirmed)
        return true;
    BeginModalGuard(window);
    const bool confirmed = RequestPassword(prompt, chiefPassword, QStringLiteral("Разрешить выполнение команды"));
    if (confirmed)
        window.PasswordConfirmed = true;
    EndModalGuard(window);
    return confirmed;
}

}  // namespace granary
