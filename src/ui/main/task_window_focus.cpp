#include "ui/main/task_window_focus.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace granary {

namespace {

class FocusDefault : public QObject
{
public:
    FocusDefault(QWidget* field, QPushButton* button, bool selectText)
        : QObject(field)
        , button_(button)
        , selectText_(selectText)
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        button_->setDefault(true);
        // A mouse press places the caret after the focus arrives, so the
        // selection is made once the press has been handled.
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && selectText_)
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }

private:
    QPushButton* button_;
    const bool selectText_;
};

}  // namespace

void DefaultButtonOnFocus(QWidget* field, QPushButton* button, bool selectText)
{
    new FocusDefault(field, button, selectText);
}

}  // namespace granary
