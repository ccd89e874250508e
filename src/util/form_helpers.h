#pragma once
// Window rules shared by the dialogs: where a pop-up goes on the screen, the
// guard that keeps a self-closing pop-up open while it shows a child dialog,
// the message helpers and the chief-password confirmation. The widget side
// (keeping a window on top, moving it) is in controls/window_helpers.h.
#include <QPoint>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace granary {

class DialogService;

// Top-left corner that puts a `size` rectangle starting at `point` on a
// screen of `screen` pixels: a rectangle that would run off the right (or
// bottom) edge opens to the left of (above) the point instead; when that
// runs off too, it sits against the far edge, and never before 0.
QPoint ClampPopupPosition(QPoint point, QSize size, QSize screen);

// Top-left corner that puts the centre of a `window` rectangle at the
// fractions x and y of the screen's width and height.
QPoint CenteredTopLeft(QSize screen, QSize window, float x, float y);

// A window that can be guarded: a self-closing pop-up unloads itself when it
// loses activation unless isNotAllowUnload is true. While it shows a child
// dialog (a value input, a password prompt, a message), the guard keeps it on
// top and open. The window implements the two window actions.
class GuardedWindow
{
public:
    virtual ~GuardedWindow() = default;

    bool isNotAllowUnload = false;
    // isNotAllowUnload as it was when the outermost guard now open began.
    bool isNotAllowUnload_Stack = false;
    // The chief password was accepted for a command of this window. Only
    // the fact is kept, never the text.
    bool PasswordConfirmed = false;

    // Into (true) or out of (false) the always-on-top band, not moved.
    virtual void SetTopmost(bool on) = 0;
    // Asks for the window to be activated once pending events have run.
    virtual void PostActivate() = 0;

private:
    friend void BeginModalGuard(GuardedWindow& window);
    friend void EndModalGuard(GuardedWindow& window);
    // Guards now open: a guard begun inside another (a message shown from a
    // value input) must not end the outer one.
    int guardDepth_ = 0;
};

// Keeps the window on top and open. Pairs with EndModalGuard.
void BeginModalGuard(GuardedWindow& window);
// Undoes one BeginModalGuard: the window is re-activated; when the outermost
// guard ends, the window leaves the top band and isNotAllowUnload returns to
// what it was before (unless its owner had set it). Pending events are
// not run first (no loop is pumped here): the re-activation is posted, so a
// loss of activation still queued reaches the window while it is guarded.
void EndModalGuard(GuardedWindow& window);

// The message window: the text under the title, with an OK button, next to
// the mouse pointer when isAdjustPosition is set, else centred.
// ShowMessage waits for it; the two others return at once and are not
// stacked while the same text is still shown; the last closes itself when
// another window becomes active.
void ShowMessage(DialogService& dialogs, const QString& text, const QString& title, bool isAdjustPosition = false);
void ShowMessageModeless(
    DialogService& dialogs, const QString& text, const QString& title, bool isAdjustPosition = false);
void ShowMessageWhileActive(
    DialogService& dialogs, const QString& text, const QString& title, bool isAdjustPosition = false);

// Title of a message box given none.
inline const QString ApplicationTitle = QStringLiteral("Granary");

// Message box styles as the callers give them (buttons + icon + default).
namespace MsgBoxStyle {
inline constexpr qint32 OkOnly = 0;
inline constexpr qint32 OkCancel = 1;
inline constexpr qint32 AbortRetryIgnore = 2;
inline constexpr qint32 YesNoCancel = 3;
inline constexpr qint32 YesNo = 4;
inline constexpr qint32 RetryCancel = 5;
inline constexpr qint32 Critical = 16;
inline constexpr qint32 Question = 32;
inline constexpr qint32 Exclamation = 48;
inline constexpr qint32 Information = 64;
inline constexpr qint32 DefaultButton2 = 256;
inline constexpr qint32 DefaultButton3 = 512;
}  // namespace MsgBoxStyle

// A modal message box with the buttons and icon of `style`; returns the
// button code (Yes 6, No 7, ...). An empty title becomes ApplicationTitle,
// also in the caller's variable. Both are modal boxes of the service kept
// above every window: MsgBoxActive, owned by the active window, is the box of
// an operator's action there; MsgBoxTopmost, owned by none, that of the
// start-up questions before any window is up.
qint32 MsgBoxActive(DialogService& dialogs, const QString& text, QString& title, qint32 style);
qint32 MsgBoxTopmost(DialogService& dialogs, const QString& text, QString& title, qint32 style);

// The password prompt: asks for a password and reports whether the
// operator confirmed the valid one (PasswordEntryAccepted). Its entry field
// always starts empty; a wrong entry is the prompt's own business.
class PasswordPrompt
{
public:
    virtual ~PasswordPrompt() = default;
    virtual bool Request(const QString& validPassword, const QString& title) = 0;
};

// The prompt's test of an entry: the entry without surrounding blanks equals
// the valid password exactly. An empty valid password accepts nothing: a
// station without a password must not wave commands through.
bool PasswordEntryAccepted(const QString& entry, const QString& validPassword);

bool RequestPassword(PasswordPrompt& prompt, const QString& validPassword, const QString& title);

// The message of a protected command on a station without a chief password;
// it names the setting, never a password.
QString NoChiefPasswordText(const QString& projectName);

// Asks for the chief password before a device command, with the window
// guarded while the prompt (titled "Разрешить выполнение команды") is
// open. True when the operator entered it; the window then has
// PasswordConfirmed set, and later commands of the same window are confirmed
// without asking. Refused without asking when no chief password is
// configured, with NoChiefPasswordText shown when `dialogs` is given.
bool ConfirmByPassword(GuardedWindow& window, PasswordPrompt& prompt, const QString& chiefPassword,
    DialogService* dialogs = nullptr, const QString& projectName = QString());

}  // namespace granary
