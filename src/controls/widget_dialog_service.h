#pragma once
// The dialog service of the running station: Qt message boxes. The program
// makes it (src/app/main.cpp) and hands it to the Station; the plant and the
// start-up reach it only through DialogService.
#include "util/dialog_service.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <memory>

namespace granary {

// Qt message boxes and the message window frmMsg. MsgBox runs a modal box;
// Notify shows a box without waiting (show(), not exec()); both stand above
// the active window, and are kept on top with it when it is kept on top.
// MsgBoxOnTop's box is kept on top in any case. Message shows a new frmMsg
// (which keeps itself on top) in the mode asked (Display, DisplayModeless,
// DisplayWhileActive).
// Without a QApplication (a headless run that still picked this service)
// every call behaves as HeadlessDialogService.
class WidgetDialogService : public DialogService
{
public:
    DialogResult MsgBox(const QString& text, DialogButtons buttons = DialogButtons::Ok,
        DialogIcon icon = DialogIcon::None, const QString& title = {}) override;
    DialogResult MsgBoxOnTop(
        BoxOwner owner, const QString& text, DialogButtons buttons, DialogIcon icon, const QString& title) override;
    void Notify(const QString& text, DialogIcon icon = DialogIcon::None, const QString& title = {}) override;
    void Message(
        const QString& text, const QString& title, MessageMode mode, bool isAdjustPosition = false) override;
    std::unique_ptr<WaitNote> ShowWaitNote(const QString& text, const QString& title) override;

    // True while a Notify box or a message window shown without waiting has this text.
    bool IsShown(const QString& text) const { return shown_->contains(text); }

private:
    // Keeps `text` in shown_ until `window` is answered or destroyed.
    void Remember(QDialog* window, const QString& text);

    // Shared with the boxes, which may outlive the service and remove their text on close.
    std::shared_ptr<QSet<QString>> shown_ = std::make_shared<QSet<QString>>();
};

}  // namespace granary
