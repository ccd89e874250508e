#include "controls/widget_dialog_service.h"

#include "support/test_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace granary
