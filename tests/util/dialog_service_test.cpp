/*
 * Checks which button counts as the default answer for each button set, and how the dialog service
 * without a screen uses it. That service writes each message to a stream as one line and returns
 * the default at once, so the test hands it a temporary file and reads the lines back.
 */
#include "util/dialog_service.h"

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
    // The numbers are the Win32 IDYES and IDCANCEL, which callers working with plain integers
    // compare against.
    EXPECT_EQ(static_cast<int>(DialogResult::Yes), 6);
    EXPECT_EQ(static_cast<int>(DialogResult::Cancel), 2);
}

QString ReadAll(std::FILE* f)
{
    // The stream was just written to, and C requires a reposition before it may be read.
    std::rewind(f);
    QByteArray bytes;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, static_cast<qsizetype>(n));
    // Decoded once at the end, because a two-byte Cyrillic letter may straddle two 256-byte
    // chunks.
    return QString::fromUtf8(bytes);
}

TEST(DialogService, HeadlessWritesOneLineAndAnswersTheDefault)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    HeadlessDialogService dialogs(out);
    // The \r\n pair must become one space, not two, or the message would not stay on one line.
    EXPECT_EQ(dialogs.MsgBox(QStringLiteral("Продолжить?\r\nДа или нет"), DialogButtons::YesNo), DialogResult::Yes);
    EXPECT_EQ(dialogs.MsgBox(QStringLiteral("Повторить?"), DialogButtons::RetryCancel), DialogResult::Retry);
    EXPECT_EQ(dialogs.MsgBox(QStringLiteral("Ошибка")), DialogResult::Ok);
    dialogs.Notify(QStringLiteral("Нет связи\nс контроллером 3"));
    EXPECT_EQ(ReadAll(out), QStringLiteral("Продолжить? Да или нет\nПовторить?\nОшибка\nНет связи с контроллером 3\n"));
    std::fclose(out);
}

}  // namespace
}  // namespace granary
