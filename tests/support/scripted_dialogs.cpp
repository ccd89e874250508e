/*
 * Answers dialogs without showing anything and keeps a record of each. MsgBox() takes its answer
 * from the front of the queue the test filled, and both it and Notify() add to one list, which
 * Texts() and Contains() search. Wait notes are logged apart, with a count of those still open.
 */
#include "support/scripted_dialogs.h"

namespace granary::test {

DialogResult ScriptedDialogService::MsgBox(
    const QString& text, DialogButtons buttons, DialogIcon icon, const QString& title)
{
    // The default stands when the queue is empty, so a test scripts only the answers that matter
    // to it.
    DialogResult answer = DefaultAnswer(buttons);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    shown_.push_back({ text, true, buttons, icon, title, answer });
    return answer;
}

void ScriptedDialogService::Notify(const QString& text, DialogIcon icon, const QString& title)
{
    shown_.push_back({ text, false, DialogButtons::Ok, icon, title, DialogResult::Ok });
}

namespace {

class CountedWaitNote : public WaitNote
{
public:
    // The count is shared, so a note that outlives the service can still lower it.
    explicit CountedWaitNote(std::shared_ptr<int> open)
        : open_(std::move(open))
    {
        ++*open_;
    }
    ~CountedWaitNote() override { --*open_; }

private:
    std::shared_ptr<int> open_;
};

}  // namespace

std::unique_ptr<WaitNote> ScriptedDialogService::ShowWaitNote(const QString& text, const QString& title)
{
    waitNotes_.append(title + QLatin1Char('|') + text);
    return std::make_unique<CountedWaitNote>(openWaitNotes_);
}

QStringList ScriptedDialogService::Texts() const
{
    QStringList texts;
    for (const Shown& s : shown_)
        texts.append(s.text);
    return texts;
}

bool ScriptedDialogService::Contains(const QString& part) const
{
    for (const Shown& s : shown_) {
        if (s.text.contains(part))
            return true;
    }
    return false;
}

}  // namespace granary::test
