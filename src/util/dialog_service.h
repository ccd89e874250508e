#pragma once
// Message boxes of the station. Every message goes through one service, which
// tests script and the headless run writes to standard error; the program
// installs the widget one (controls/widget_dialog_service.h).
#include <QSet>
#include <QString>
#include <cstdio>
#include <functional>
#include <memory>

namespace granary {

enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class DialogIcon { None, Information, Warning, Critical, Question };
// Values as the message box functions return them.
enum class DialogResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// How the message window is shown: waiting for "Ok", without waiting, or
// without waiting and closing itself once another window becomes active.
enum class MessageMode { Modal, Modeless, WhileActive };
// Whom a box kept above every window belongs to: the active window, or no
// window at all (the start-up's questions, asked before any window is up).
enum class BoxOwner { ActiveWindow, None };

// A note the station shows while one long step holds the thread; it closes
// when the handle is destroyed.
class WaitNote
{
public:
    virtual ~WaitNote() = default;
};

// The button a message box answers with when nobody is there to press one.
DialogResult DefaultAnswer(DialogButtons buttons);

class DialogService
{
public:
    virtual ~DialogService() = default;

    // Modal question or message; returns the button pressed. Only for code
    // that runs outside the main cycle (start-up, operator actions).
    virtual DialogResult MsgBox(const QString& text, DialogButtons buttons = DialogButtons::Ok,
        DialogIcon icon = DialogIcon::None, const QString& title = {})
        = 0;

    // A modal box that no window may cover: kept above every window and
    // owned as `owner` says. Only outside the main cycle, like MsgBox, which
    // it is by default.
    virtual DialogResult MsgBoxOnTop(
        BoxOwner owner, const QString& text, DialogButtons buttons, DialogIcon icon, const QString& title);

    // A message raised inside the cycle, a timer or a receive handler: shown
    // without waiting, and not stacked twice while the same text is still shown.
    virtual void Notify(const QString& text, DialogIcon icon = DialogIcon::None, const QString& title = {}) = 0;

    // The station's message window: the text under the title, with an "Ok"
    // button, next to the mouse pointer when isAdjustPosition is set, else
    // centred. Modal waits like MsgBox (so only outside the main cycle); the
    // two others return at once and, like Notify, are not stacked twice.
    // By default a modal message is a MsgBox and the others are Notify.
    virtual void Message(
        const QString& text, const QString& title, MessageMode mode, bool isAdjustPosition = false);

    // "Please wait" for a step that holds the thread (opening a database):
    // shown and painted at once, no button, closed with the returned note.
    // By default nothing is shown (nullptr): the step does not wait for it.
    virtual std::unique_ptr<WaitNote> ShowWaitNote(const QString& text, const QString& title);
};

// No windows: each text is one line on standard error (line breaks of the
// text become blanks), answered with the default button.
class HeadlessDialogService : public DialogService
{
public:
    explicit HeadlessDialogService(std::FILE* out = stderr)
        : out_(out)
    {
    }

    DialogResult MsgBox(const QString& text, DialogButtons buttons = DialogButtons::Ok,
        DialogIcon icon = DialogIcon::None, const QString& title = {}) override;
    void Notify(const QString& text, DialogIcon icon = DialogIcon::None, const QString& title = {}) override;

    // The line written for a text: line breaks replaced by blanks.
    static QString OneLine(const QString& text);

private:
    std::FILE* out_;
};

}  // namespace granary
