// The failure text board the mill's two stations share follows the failure
// line: a file that could not be written goes to the board with the line,
// and once the file is written again it goes off the board as off the line.
// A failure shown after the file's stays on both.
#include "sites/display_board.h"
#include "sites/site_station.h"
#include "support/file_size_limit.h"
#include "util/file_lookup.h"
#include "util/file_write_report.h"

#include "alarms/failure_messages.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

struct BoardStation : test::SiteStation
{
    // What the board was told, in order: the board's own packets' texts
    // ("dorv2"), or the texts passed on to the board's station ("dorv3").
    QStringList told;

    bool Start(const QString& project)
    {
        if (!SiteStation::Start(QStringLiteral("dorv2"), project))
            return false;
        DisplayBoardLink& board = plant->displayBoard;
        // Without the board's character table the text travels in cp1251,
        // after the header and before the blanks around the time.
        board.charTable = nullptr;
        board.sendBoardPacket = [this](const QByteArray& packet) {
            told << FromCp1251(packet.mid(DisplayHeaderBytes)).section(QStringLiteral("       "), 0, 0);
            return true;
        };
        board.SocketConnected = true;
        board.sendSocketText = [this](const QString& text) { told << text; };
        return true;
    }
    // The main cycle and the second timer until the clock has passed the
    // next full minute, when the station rewrites the status history, and on
    // past the half minute, when the board's station rewrites its board.
    void TickPastTheMinute()
    {
        const QTime now = clock.Now().time();
        const QDateTime next = QDateTime(clock.Now().date(), QTime(now.hour(), now.minute())).addSecs(60 + 31);
        while (clock.Now() <= next) {
            Tick();
            s->runtime.engine.Timer2_Timer();
        }
    }
    QString History() const
    {
        return FindFileCaseInsensitive(JoinPath(s->settings.DataPath, QStringLiteral("HistStatus.dt")));
    }
    QString LastTold() const { return told.isEmpty() ? QStringLiteral("(nothing)") : told.last(); }
};

TEST(FailureBoard, TheBoardFollowsTheFailureLineOfAFileWrittenAgain)
{
    for (const char* project : { "dorv2", "dorv3" }) {
        SCOPED_TRACE(project);
        const bool boardsOwn = QLatin1String(project) == QLatin1String("dorv2");
        BoardStation st;
        ASSERT_TRUE(st.Start(QString::fromLatin1(project)));
        MainWindowDisplay& w = st.plant->mainWindow;
        st.TickPastTheMinute();
        const QString failure = FileWriteFailedText(st.History());

        // The disk is full over a minute's turn: the line and the board name
        // the status history.
        {
            test::FileSizeLimit full(64);
            ASSERT_TRUE(full.Active());
            st.TickPastTheMinute();
        }
        ASSERT_TRUE(w.FailureLineVisible);
        ASSERT_EQ(w.FailureCaption, failure);
        EXPECT_TRUE(st.LastTold().startsWith(failure + QLatin1Char('['))) << qPrintable(st.LastTold());

        // Room again: written at the next minute, the file goes off the line
        // and off the board, and the board's rewrites keep it off.
        st.told.clear();
        st.TickPastTheMinute();
        EXPECT_FALSE(w.FailureLineVisible);
        EXPECT_EQ(w.FailureMsgShown, 0);
        const QString clear = boardsOwn ? QString() : QStringLiteral(" ");
        const qsizetype cleared = st.told.indexOf(clear);
        ASSERT_GE(cleared, 0) << "the board still shows " << qPrintable(st.LastTold());
        EXPECT_EQ(st.told.mid(cleared), QStringList(st.told.size() - cleared, clear));
        // The board's own station rewrote it at the half minute.
        EXPECT_EQ(st.told.size() - cleared > 1, boardsOwn);

        // Another failure after the file's: the file written again leaves it
        // on the line and on the board.
        {
            test::FileSizeLimit full(64);
            ASSERT_TRUE(full.Active());
            st.TickPastTheMinute();
        }
        ASSERT_EQ(w.FailureCaption, failure);
        const QString trip = QStringLiteral("Авария АС! Нория 21");
        ShowFailureMsg(*st.plant, trip);
        st.told.clear();
        st.TickPastTheMinute();
        EXPECT_TRUE(w.FailureLineVisible);
        EXPECT_EQ(w.FailureCaption, trip);
        EXPECT_EQ(w.FailureMsgShown, 1);
        EXPECT_TRUE(st.LastTold().startsWith(trip + QLatin1Char('['))) << qPrintable(st.LastTold());
    }
}

}  // namespace
}  // namespace granary
