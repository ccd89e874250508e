#pragma once
// The dialog service of the running station: Qt message boxes. The program
// makes it (src/app/main.cpp) and hands it to the Station; the plant and the
// start-up reach it only through DialogService.
#include "util/dialog_service.h"

#include <QSet>
#include <QString>
#include <memory>

namespace granary {

// Qt message boxes. MsgBox runs a modal box; Notify shows a box without
// waiting (show(), not exec()). Without a QApplication (a headless run that
// still picked this service) both behave as HeadlessDialogService.
class WidgetDialogService : public DialogService
{
public:
    DialogResult MsgBox(const QString& text, DialogButtons buttons = DialogButtons::Ok,
        DialogIcon icon = DialogIcon::None, const QString& title = {}) override;
    void Notify(const QString& text, DialogIcon icon = DialogIcon::None, const QString& title = {}) override;

    // True while a Notify box with this text is open.
    bool IsShown(const QString& text) const { return shown_->contains(text); }

private:
    // Shared with the boxes, which may outlive the service and remove their text on close.
    std::shared_ptr<QSet<QString>> shown_ = std::make_shared<QSet<QString>>();
};

}  // namespace granary
