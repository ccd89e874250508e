#pragma once
// The next modal message box, seen from inside its own loop: what it showed,
// whom it belongs to and whether it is kept on top; then it is answered with
// the button given, as the operator clicks it.
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace granary::test {

struct SeenBox
{
    bool shown = false;
    QString text;
    QString title;
    QWindow* owner = nullptr;  // the box's transient parent
    bool keptOnTop = false;
};

// Call just before the action that opens the box; the result is filled in
// once the box has been answered.
inline std::shared_ptr<SeenBox> AnswerNextBox(QMessageBox::StandardButton button)
{
    auto seen = std::make_shared<SeenBox>();
    QTimer::singleShot(0, [seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        *seen = { true, box->text(), box->windowTitle(), box->windowHandle()->transientParent(),
            box->windowFlags().testFlag(Qt::WindowStaysOnTopHint) };
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    });
    return seen;
}

}  // namespace granary::test
