#pragma once
// A dialog service for tests: records every message in order and answers
// MsgBox from a queue of scripted answers, else with the default button.
#include "util/dialog_service.h"

#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

namespace granary::test {

class ScriptedDialogService : public DialogService
{
public:
    struct Shown
    {
        QString text;
        bool modal;  // MsgBox (true) or Notify (false)
        DialogButtons buttons;  // Ok for Notify
        DialogIcon icon;
        QString title;
        DialogResult answer;  // what MsgBox returned; Ok for Notify
    };

    DialogResult MsgBox(const QString& text, DialogButtons buttons = DialogButtons::Ok,
        DialogIcon icon = DialogIcon::None, const QString& title = {}) override;
    void Notify(const QString& text, DialogIcon icon = DialogIcon::None, const QString& title = {}) override;
    // Recorded apart from the messages ("title|text"); open until the note is destroyed.
    std::unique_ptr<WaitNote> ShowWaitNote(const QString& text, const QString& title) override;
    const QStringList& WaitNotes() const { return waitNotes_; }
    int OpenWaitNotes() const { return *openWaitNotes_; }

    // The next MsgBox returns `answer` (answers are used in the order given).
    void Answer(DialogResult answer) { answers_.push_back(answer); }
    std::size_t PendingAnswers() const { return answers_.size(); }

    const std::vector<Shown>& Messages() const { return shown_; }
    // Every text, MsgBox and Notify alike, in the order shown.
    QStringList Texts() const;
    int Count() const { return static_cast<int>(shown_.size()); }
    // True when some text contains `part`.
    bool Contains(const QString& part) const;
    void Clear() { shown_.clear(); }

private:
    std::deque<DialogResult> answers_;
    std::vector<Shown> shown_;
    QStringList waitNotes_;
    std::shared_ptr<int> openWaitNotes_ = std::make_shared<int>(0);
};

}  // namespace granary::test
