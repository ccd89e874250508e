// The failure-message board of the mill dorv2: the packet the station sends
// for a text, its number on the counter shared with the devices, and the
// board's character set.
#include "devices/start_devices.h"
#include "sites/display_board.h"
#include "sites/site_hooks.h"
#include "sites/site_station.h"
#include "support/loopback_peer.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteStation;

// Each byte goes through quint8, so 0xFF compares as 255 and not as the -1 a signed char would
// give; ints also print as numbers when a comparison fails.
std::vector<int> Bytes(const QByteArray& b)
{
    std::vector<int> out;
    for (const char c : b)
        out.push_back(quint8(c));
    return out;
}

// The started station with its board sender swapped for a recorder: each packet lands in packets
// and is reported as sent, so no socket takes part.
struct Dorv2Board : SiteStation
{
    QList<QByteArray> packets;

    bool Start()
    {
        if (!SiteStation::Start(QStringLiteral("dorv2")))
            return false;
        DisplayBoardLink& board = plant->displayBoard;
        // Checked before the sender is replaced below, as the recorder would hide that the station
        // had never set one.
        if (!board.sendBoardPacket || !board.charTable || !board.packetCounter) {
            ADD_FAILURE() << "the station did not wire the board";
            return false;
        }
        board.sendBoardPacket = [this](const QByteArray& p) {
            packets << p;
            return true;
        };
        // A fixed time with one-digit parts, so the expected text 09:05:07 also proves the leading
        // zeros.
        clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
        return true;
    }
    qint32& Counter() { return s->runtime.startDevices.DevicePacketCounter; }
};

TEST(DisplayBoard, PacketHeader)
{
    // The number goes low byte first, 0x1234 as 0x34, 0x12. The text's length stands at offset 3,
    // here 2, and the second argument at offset 9, here 7.
    EXPECT_EQ(Bytes(BuildDisplayPacket(0x1234, 7, QByteArray("AB"))),
        (std::vector<int> { 0x34, 0x12, 0, 2, 0, 0, 10, 1, 0, 7, 255, 0, 0, 0, 'A', 'B' }));
    // A length above 255 needs its second byte: 300 is 0x012C, so offsets 3 and 4 hold 2C 01.
    EXPECT_EQ(BuildDisplayPacket(1, 0, QByteArray(300, 'x')).mid(3, 2), QByteArray("\x2c\x01", 2));
}

TEST(DisplayBoard, TheStationSendsTheTrimmedTextAndTheTimeInTheBoardsCharacters)
{
    Dorv2Board st;
    ASSERT_TRUE(st.Start());
    // The counter is raised before it is written: 41 here gives packet number 42.
    st.Counter() = 41;
    SendDisplayMessage(*st.plant, 0, QStringLiteral("  А-v x "));
    ASSERT_EQ(st.packets.size(), 1);
    const QByteArray p = st.packets[0];
    // The outer blanks are gone and the inner one stays. The length byte must be 5 + 7 + 8 + 7 =
    // 27.
    const QByteArray text = QByteArray("\x80\xdf\xfb x") + QByteArray(7, ' ') + "09:05:07" + QByteArray(7, ' ');
    EXPECT_EQ(Bytes(p.left(DisplayHeaderBytes)),
        (std::vector<int> { 42, 0, 0, int(text.size()), 0, 0, 10, 1, 0, 0, 255, 0, 0, 0 }));
    EXPECT_EQ(p.mid(DisplayHeaderBytes), text);

    // An empty text: only the time between the blanks.
    st.packets.clear();
    st.Counter() = 65535;
    SendDisplayMessage(*st.plant, 0, QString());
    ASSERT_EQ(st.packets.size(), 1);
    EXPECT_EQ(quint8(st.packets[0][0]), 0);
    EXPECT_EQ(quint8(st.packets[0][1]), 0) << "the number wraps to 0 after 65535";
    EXPECT_EQ(quint8(st.packets[0][3]), 14 + 8);
    EXPECT_EQ(st.packets[0].mid(DisplayHeaderBytes), QByteArray(7, ' ') + "09:05:07" + QByteArray(7, ' '));
}

TEST(DisplayBoard, TheCycleRewritesTheBoardEveryHalfMinute)
{
    Dorv2Board st;
    ASSERT_TRUE(st.Start());
    st.plant->mainWindow.FailureMsg = QStringLiteral("ОСТАНОВ");
    // Timer2_Timer is called by hand on a set clock: second 29 sends nothing, second 30 sends the
    // failure message.
    st.clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 29)));
    st.s->runtime.engine.Timer2_Timer();
    EXPECT_TRUE(st.packets.isEmpty());
    st.clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 30)));
    st.s->runtime.engine.Timer2_Timer();
    ASSERT_EQ(st.packets.size(), 1);
    // Only the start is compared, because the blanks and the time follow the message.
    EXPECT_TRUE(st.packets[0].mid(DisplayHeaderBytes).startsWith(QByteArray("\x8e\x91\x92\x80\x8d\x8e\x82")));
}

TEST(DisplayBoard, PacketsGoToTheBoardServerWhileItIsConnected)
{
    // The plain station and not Dorv2Board, whose recorder would keep the packets from the socket
    // tested here.
    SiteStation st;
    ASSERT_TRUE(st.Start(QStringLiteral("dorv2")));
    frmWinSocDorv2& win = st.s->links.WinSocDorv2;
    ASSERT_TRUE(win.Loaded());
    // Down: the packet is dropped, nothing queued for later.
    win.sckTCP_ModB.Close();
    SendDisplayMessage(*st.plant, 0, QStringLiteral("ПЕРВЫЙ"));

    test::LoopbackPeer board;
    win.displayServerPort = board.Port();
    win.sckTCP_ModB.ConnectTo(QStringLiteral("LocalHost"), board.Port());
    ASSERT_TRUE(test::WaitFor([&] { return win.sckTCP_ModB.IsConnected(); }));
    SendDisplayMessage(*st.plant, 0, QStringLiteral("x"));
    // 1 byte of text, 7 blanks, 8 characters of time and 7 blanks make the 23 bytes after the
    // header.
    ASSERT_TRUE(board.WaitForReceived(DisplayHeaderBytes + 1 + 7 + 8 + 7));
    const QByteArray got = board.Received();
    EXPECT_EQ(got.size(), DisplayHeaderBytes + 23);
    // Had the text sent while the link was down been queued, it would have arrived first and stood
    // here in place of x.
    EXPECT_EQ(got.mid(DisplayHeaderBytes, 1), QByteArray("x"));
}

TEST(DisplayBoard, OtherProjectsSendNothing)
{
    SiteStation st;
    ASSERT_TRUE(st.Start(QStringLiteral("dorv2"), QStringLiteral("dorv3")));
    QList<QByteArray> packets;
    // Set after Start so that it replaces whatever sender the station has; a packet sent under the
    // project name dorv3 would be caught here.
    st.plant->displayBoard.sendBoardPacket = [&packets](const QByteArray& p) {
        packets << p;
        return true;
    };
    SendDisplayMessage(*st.plant, 0, QStringLiteral("x"));
    EXPECT_TRUE(packets.isEmpty());
}

}  // namespace
}  // namespace granary
