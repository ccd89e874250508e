// The shared fixtures of tests/support, checked once here.
#include "support/loopback_peer.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace granary {
namespace {

// A socket that connects by name has Qt look the name up on a pooled thread.
// A test that ends with the lookup still running must leave a program that
// ends cleanly (ctest runs each test in a program of its own and judges its
// exit): the test programs' main ends the application object, which waits for
// the lookup, before static destruction takes away what the thread uses.
TEST(SupportFixtures, AHostLookupStillRunningWhenTheTestEnds)
{
    test::EnsureCoreApp();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("localhost"), 1);
    EXPECT_EQ(socket.state(), QAbstractSocket::HostLookupState);
}

TEST(SupportFixtures, SettableClock)
{
    test::SettableClock clock;
    const QDateTime start = clock.Now();
    EXPECT_EQ(clock.TickMs(), 0);
    clock.Advance(1500);
    EXPECT_EQ(clock.TickMs(), 1500);
    EXPECT_EQ(clock.Now(), start.addMSecs(1500));
    clock.SetTick(10);
    clock.SetNow(QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59)));
    clock.Advance(1000);
    EXPECT_EQ(clock.TickMs(), 1010);
    EXPECT_EQ(clock.Now(), QDateTime(QDate(2020, 3, 1), QTime(0, 0, 0)));
}

TEST(SupportFixtures, ScriptedDialogs)
{
    test::ScriptedDialogService dialogs;
    dialogs.Answer(DialogResult::No);
    EXPECT_EQ(dialogs.MsgBox(QStringLiteral("first?"), DialogButtons::YesNo), DialogResult::No);
    dialogs.Notify(QStringLiteral("note"));
    dialogs.Notify(QStringLiteral("note"));  // recorded every time
    EXPECT_EQ(dialogs.MsgBox(QStringLiteral("second?"), DialogButtons::OkCancel), DialogResult::Ok);
    EXPECT_EQ(dialogs.Texts(), QStringList({ "first?", "note", "note", "second?" }));
    EXPECT_TRUE(dialogs.Contains(QStringLiteral("sec")));
    EXPECT_FALSE(dialogs.Messages()[1].modal);
    EXPECT_EQ(dialogs.Messages()[0].answer, DialogResult::No);
    EXPECT_EQ(dialogs.PendingAnswers(), 0u);
}

TEST(SupportFixtures, TempStationWritesCp1251)
{
    test::TempStation st;
    ASSERT_TRUE(st.IsValid());
    ASSERT_TRUE(st.WriteText(QStringLiteral("a/b/c.txt"), QStringLiteral("Нория")));
    EXPECT_EQ(st.ReadBytes(QStringLiteral("a/b/c.txt")), QByteArray("\xCD\xEE\xF0\xE8\xFF"));
    EXPECT_EQ(st.ReadText(QStringLiteral("a/b/c.txt")), QStringLiteral("Нория"));
    ASSERT_TRUE(st.WriteLines(QStringLiteral("x.ini"), { QStringLiteral("[A]"), QStringLiteral("k=1") }));
    EXPECT_EQ(st.ReadBytes(QStringLiteral("x.ini")), QByteArray("[A]\r\nk=1\r\n"));
    ASSERT_TRUE(st.WriteBytes(QStringLiteral("raw.bin"), QByteArray("\0\1", 2)));
    EXPECT_EQ(st.ReadBytes(QStringLiteral("raw.bin")).size(), 2);
    EXPECT_TRUE(st.Exists(QStringLiteral("raw.bin")));
    EXPECT_FALSE(st.Exists(QStringLiteral("none")));
    EXPECT_TRUE(st.ReadBytes(QStringLiteral("none")).isEmpty());
}

}  // namespace
}  // namespace granary
