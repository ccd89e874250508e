#include "util/dialog_service.h"

#include "test_app.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(DialogService, DefaultAnswerIsTheFirstButton)
{
    EXPECT_EQ(DefaultAnswer(DialogButtons::Ok), DialogResult::Ok);
    EXPECT_EQ(DefaultAnswer(DialogButtons::OkCancel), DialogResult::Ok);
    EXPECT_EQ(DefaultAnswer(DialogButtons::YesNo), DialogResult::Yes);
    EXPECT_EQ(DefaultAnswer(DialogButtons::YesNoCancel), DialogResult::Yes);
    EXPECT_EQ(DefaultAnswer(DialogButtons::RetryCancel), DialogResult::Retry);
    EXPECT_EQ(DefaultAnswer(DialogButtons::AbortRetryIgnore), DialogResult::Abort);
    EXPECT_EQ(static_cast<int>(DialogResult::Yes), 6);
    EXPECT_EQ(static_cast<int>(DialogResult::Cancel), 2);
}

QString ReadAll(std::FILE* f)
{
    std::rewind(f);
    QByteArray bytes;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, static_cast<qsizetype>(n));
    return QString::fromUtf8(bytes);
}

TEST(DialogService, HeadlessWritesOneLineAndAnswersTheDefault)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    HeadlessDialogService dialogs(out);
    EXPECT_EQ(dialogs.MsgBox(QStringLiteral("Продолжить?\r\nДа или нет"), DialogButtons::YesNo), DialogResult::Yes);
    EXPECT_EQ(dialogs.MsgBox(QStringLiteral("Повторить?"), DialogButtons::RetryCancel), DialogResult::Retry);
    EXPECT_EQ(dialogs.MsgBox(QStringLiteral("Ошибка")), DialogResult::Ok);
    dialogs.Notify(QStringLiteral("Нет связи\nс контроллером 3"));
    EXPECT_EQ(ReadAll(out), QStringLiteral("Продолжить? Да или нет\nПовторить?\nОшибка\nНет связи с контроллером 3\n"));
    std::fclose(out);
}

TEST(DialogService, WidgetNotifyDoesNotStackTheSameText)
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

TEST(DialogService, WidgetMsgBoxReturnsTheButtonPressed)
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
