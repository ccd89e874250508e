#include "controls/widget_dialog_service.h"

#include "support/loopback_peer.h"
#include "support/test_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

TEST(WidgetDialogService, NotifyDoesNotStackTheSameText)
{
    test::TestApp();
    WidgetDialogService dialogs;
    const QString text = QStringLiteral("Нет связи с контроллером 3");
    dialogs.Notify(text);
    dialogs.Notify(text);
    dialogs.Notify(QStringLiteral("Другое"));

    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes.append(box);
    }
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(dialogs.IsShown(text));

    // Answering the box frees the text: the next Notify shows it again.
    for (QMessageBox* box : boxes) {
        if (box->text() == text)
            box->button(QMessageBox::Ok)->click();
    }
    EXPECT_FALSE(dialogs.IsShown(text));
    EXPECT_TRUE(dialogs.IsShown(QStringLiteral("Другое")));
    dialogs.Notify(text);
    EXPECT_TRUE(dialogs.IsShown(text));

    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialogs.IsShown(text));
    EXPECT_FALSE(dialogs.IsShown(QStringLiteral("Другое")));
}

TEST(WidgetDialogService, MsgBoxReturnsTheButtonPressed)
{
    test::TestApp();
    WidgetDialogService dialogs;
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(
        dialogs.MsgBox(QStringLiteral("Остановить?"), DialogButtons::YesNo, DialogIcon::Question), DialogResult::No);
}

// A message of the cycle while the operator works in a window kept on top:
// the box stands above that window, kept on top with it, or the window would
// hide it; over an ordinary window it is an ordinary window itself.
TEST(WidgetDialogService, ANotifyBoxStandsAboveTheActiveWindowAndKeepsOnTopWithIt)
{
    test::TestApp();
    for (const bool keptOnTop : { true, false }) {
        SCOPED_TRACE(keptOnTop);
        auto owner = std::make_unique<QWidget>(
            nullptr, keptOnTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
        owner->show();
        owner->activateWindow();
        ASSERT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == owner.get(); }, 30000));
        WidgetDialogService dialogs;
        const QString text = QStringLiteral("Нет связи с контроллером 3");
        dialogs.Notify(text);
        QPointer<QMessageBox> box;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text() == text)
                box = b;
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(box->windowHandle()->transientParent(), owner->windowHandle());
        EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), keptOnTop);
        // The box outlives its owner: the message stays until it is answered.
        owner.reset();
        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(box->isVisible());
        box->button(QMessageBox::Ok)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace granary
