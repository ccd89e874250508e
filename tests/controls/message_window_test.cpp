// The message window, alone and as the widget dialog service shows it for the
// station's messages.
#include "controls/message_window.h"
#include "controls/widget_dialog_service.h"
#include "support/test_app.h"
#include "util/form_helpers.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace granary {
namespace {

// The message windows on screen now.
QList<frmMsg*> ShownMessages()
{
    QList<frmMsg*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The visibility check matters: a closed window can stay in the list of top level widgets
        // until its deferred deletion runs.
        if (auto* message = qobject_cast<frmMsg*>(w); message && message->isVisible())
            shown.append(message);
    }
    return shown;
}

// A deferred deletion is a posted event. Sending those events here makes closed windows disappear
// at a known point, instead of whenever an event loop next runs.
void DeleteClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Windows a failed test leaves open would be counted by the next one.
struct MessageWindow : ::testing::Test
{
    // The application must exist before a test body creates its first widget.
    MessageWindow() { test::TestApp(); }
    ~MessageWindow() override
    {
        // The loop runs over a list collected beforehand, so closing a window does not disturb it.
        for (frmMsg* message : ShownMessages())
            message->close();
        DeleteClosed();
    }
};

TEST_F(MessageWindow, KeepsItsCaptionForABlankTitleAndClosesWhenLeft)
{
    // Becomes null when the window is deleted, which is how the test sees that the window removed
    // itself.
    QPointer<frmMsg> message = new frmMsg;
    message->DisplayWhileActive(QStringLiteral("ТЕКСТ"), QStringLiteral("   "), false);
    EXPECT_EQ(message->windowTitle(), QStringLiteral("Сообщение"));
    EXPECT_EQ(message->TextField()->text(), QStringLiteral("ТЕКСТ"));
    message->activateWindow();
    // Makes the message active first; otherwise activating the other window would not count as
    // leaving it.
    QApplication::setActiveWindow(message);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(message.isNull());
    // Does nothing when the window is already gone, and frees it when the check above has failed.
    delete message.data();
}

// ShowMessage waits in a message window until "Ok" is pressed.
TEST_F(MessageWindow, ShowMessageWaitsForOk)
{
    WidgetDialogService dialogs;
    QString title;
    QString text;
    bool okShown = false;
    // Queued before the blocking call, because ShowMessage returns only after "Ok". The timer
    // fires inside the event loop of that wait and presses the button.
    QTimer::singleShot(0, [&] {
        auto* message = qobject_cast<frmMsg*>(QApplication::activeModalWidget());
        ASSERT_NE(message, nullptr);
        // The texts are copied out here, as the window may be gone by the time they are checked.
        title = message->windowTitle();
        text = message->TextField()->text();
        okShown = message->btnOk()->isVisible();
        message->btnOk()->click();
    });
    ShowMessage(dialogs, QStringLiteral("Значение должно быть числом"), QStringLiteral("Ошибка ввода"));
    EXPECT_EQ(title, QStringLiteral("Ошибка ввода"));
    EXPECT_EQ(text, QStringLiteral("Значение должно быть числом"));
    EXPECT_TRUE(okShown);
    DeleteClosed();
    EXPECT_TRUE(ShownMessages().isEmpty());
}

// A message raised again by the cycle while the first is still up is not
// stacked; "Ok" closes it and frees the text for the next one.
TEST_F(MessageWindow, AModelessTextIsShownOnceUntilOkClosesIt)
{
    WidgetDialogService dialogs;
    const QString text = QStringLiteral("Случай не обрабатывается!");
    ShowMessageModeless(dialogs, text, QStringLiteral("Увлажнитель 1"));
    ShowMessageModeless(dialogs, text, QStringLiteral("Увлажнитель 1"));
    // The other way of showing a message is refused as well while the same text is up.
    ShowMessageWhileActive(dialogs, text, QString());
    ShowMessageModeless(dialogs, QStringLiteral("Другое"), QString());
    QList<frmMsg*> shown = ShownMessages();
    // Four calls leave two windows, one for each distinct text.
    ASSERT_EQ(shown.size(), 2);
    // The order of the top level widgets is not fixed, so the window is picked by its text.
    frmMsg* first = shown[0]->TextField()->text() == text ? shown[0] : shown[1];
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Увлажнитель 1"));
    EXPECT_TRUE(dialogs.IsShown(text));

    first->btnOk()->click();
    DeleteClosed();
    EXPECT_FALSE(dialogs.IsShown(text));
    // "Ok" closed its own window; the one with the other text is still there.
    ASSERT_EQ(ShownMessages().size(), 1);
    ShowMessageModeless(dialogs, text, QString());
    EXPECT_EQ(ShownMessages().size(), 2);

    // Closing a window without "Ok" must free its text too, as the last check shows.
    for (frmMsg* message : ShownMessages())
        message->close();
    DeleteClosed();
    EXPECT_TRUE(ShownMessages().isEmpty());
    EXPECT_FALSE(dialogs.IsShown(text));
}

TEST_F(MessageWindow, AWhileActiveMessageClosesWhenAnotherWindowActivates)
{
    WidgetDialogService dialogs;
    const QString text = QStringLiteral("Силосов для управления нет!");
    ShowMessageWhileActive(dialogs, text, QStringLiteral("Выбор силосов 'С1' - Управление"), true);
    QList<frmMsg*> shown = ShownMessages();
    ASSERT_EQ(shown.size(), 1);
    QPointer<frmMsg> message = shown[0];
    EXPECT_EQ(message->windowTitle(), QStringLiteral("Выбор силосов 'С1' - Управление"));
    EXPECT_EQ(message->TextField()->text(), text);

    // The message has to be active before the main window takes over, since losing activation is
    // what closes it.
    QApplication::setActiveWindow(message);
    QWidget mainWindow;
    mainWindow.show();
    QApplication::setActiveWindow(&mainWindow);
    DeleteClosed();
    EXPECT_TRUE(message.isNull());
    // The service must forget the text when the window closes by itself, or the message could not
    // be shown again.
    EXPECT_FALSE(dialogs.IsShown(text));
}

// The wait note has no button to press: it goes when the step ends.
TEST_F(MessageWindow, AWaitNoteHasNoOkAndClosesWithItsStep)
{
    WidgetDialogService dialogs;
    // The returned object stands for the wait: the window stays up for as long as the caller holds
    // it.
    std::unique_ptr<WaitNote> note
        = dialogs.ShowWaitNote(QStringLiteral("Подождите, пожалуйста.."), QStringLiteral("Открытие базы данных лога"));
    ASSERT_NE(note, nullptr);
    QList<frmMsg*> shown = ShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->windowTitle(), QStringLiteral("Открытие базы данных лога"));
    EXPECT_EQ(shown[0]->TextField()->text(), QStringLiteral("Подождите, пожалуйста.."));
    EXPECT_FALSE(shown[0]->btnOk()->isVisible());
    // Destroying the note closes its window.
    note.reset();
    DeleteClosed();
    EXPECT_TRUE(ShownMessages().isEmpty());
}

}  // namespace
}  // namespace granary
