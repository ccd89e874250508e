// The weight server's messages: records parsed into the scale slots, stale
// records taken as no data, the display frame sent at each message, and a
// message cut by the network taken whole.
#include "exchange/site_tcp_client.h"
#include "exchange/truck_intake.h"
#include "exchange/weight_display.h"
#include "link/link_fixture.h"
#include "support/loopback_peer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Feeds weight server messages to the parser, first directly and then through a real loopback
// connection, and checks the scale slots and the display frames queued on the link. A message
// starts with the word data and a space, and each record in it ends with a bar. Record ages are
// measured against this fixed moment, so the results do not depend on the day the tests run. Scale
// n fills slot 5 - n: scale 1 goes to slot 4 and scale 5 to slot 0.
const QDateTime Now(QDate(2026, 12, 10), QTime(3, 40, 20));

// Fields are separated by single spaces, and the underscore between date and time keeps the
// timestamp in one field.
QString Record(int scale, const QDateTime& when, const char* weight = "12345.6", const char* gate = "G1",
    const char* bottom = "B0")
{
    return QStringLiteral("W%1 Time:%2 Ves:%3 ArhivVes:500.5 %4 %5")
        .arg(scale)
        .arg(when.toString(QStringLiteral("dd.MM.yyyy_hh:mm:ss")))
        .arg(QLatin1String(weight), QLatin1String(gate), QLatin1String(bottom));
}

class WeightMessages : public ::testing::Test, public LinkFixture
{
protected:
    void SetUp() override
    {
        settings.ControllerComPort = 0;
        // Starts from known values: a weight of 100000 and status 2 stand for no data in each
        // slot.
        scales.SetNoData();
        scales.creditGain = [this](int slot) { credited.push_back(slot); };
    }
    void Rx(const QString& message) { RxDataMsg(scales, link, message, Now); }
    ScaleWeightTable scales;
    std::vector<int> credited;
};

TEST_F(WeightMessages, ARecordFillsItsSlotAndTheNextMessageShowsIt)
{
    Rx(QStringLiteral("data ") + Record(1, Now.addSecs(-8)) + QLatin1Char('|'));
    EXPECT_EQ(scales.ScaleWeights[4], 12345.6);
    EXPECT_EQ(scales.ScaleStatusHigh[4], 1);
    EXPECT_EQ(scales.ScaleStatusLow[4], 0);
    EXPECT_EQ(scales.ScaleArchiveWeights[4], 500.5);
    EXPECT_EQ(scales.ScaleTimes[4], Now.addSecs(-8));
    EXPECT_EQ(credited, std::vector<int> { 4 });
    EXPECT_EQ(scales.ScaleWeights[0], ScaleWeightTable::NoDataWeight);
    // The display sent with a message shows what was held before it.
    ASSERT_EQ(link.TxQueue.Count(), 1);
    // The bytes hold a tenth of the weight, low byte first: 0x2710 is 10000, from the no-data
    // weight 100000.
    EXPECT_EQ(link.TxQueue.Item(1).mid(13, 2), Bytes({ 0x10, 0x27 }));
    // A message without records still queues a frame, which now shows the weight stored by the one
    // before.
    Rx(QStringLiteral("data |"));
    ASSERT_EQ(link.TxQueue.Count(), 2);
    const QByteArray frame = link.TxQueue.Item(2);
    EXPECT_EQ(frame.first(5), Bytes({ 24, 15, 0, 4, 60 }));
    // 4 * 256 + 210 is 1234: a tenth of 12345.6 with the fraction dropped.
    EXPECT_EQ(frame.mid(13, 2), Bytes({ 210, 4 }));
    EXPECT_EQ(frame[19], 16);
}

TEST_F(WeightMessages, OldRecordsAndStateDigitsOutsideTheCodesMeanNoData)
{
    // A value put in beforehand shows whether the stale record's archive weight of 500.5 gets
    // through.
    scales.ScaleArchiveWeights[4] = 77;
    // At 21 s the record is one second too old: weight and both states are set to no data, and no
    // gain is credited.
    Rx(QStringLiteral("data ") + Record(1, Now.addSecs(-21)) + QLatin1Char('|'));
    EXPECT_EQ(scales.ScaleWeights[4], ScaleWeightTable::NoDataWeight);
    EXPECT_EQ(scales.ScaleStatusHigh[4], 2);
    EXPECT_EQ(scales.ScaleStatusLow[4], 2);
    EXPECT_EQ(scales.ScaleArchiveWeights[4], 77) << "the archive weight of a stale record is not read";
    EXPECT_TRUE(credited.empty());
    // 20 s exactly is still fresh.
    Rx(QStringLiteral("data ") + Record(2, Now.addSecs(-20), "7.5", "G7", "B1") + QLatin1Char('|'));
    EXPECT_EQ(scales.ScaleWeights[3], 7.5);
    // G7 is no known state and is stored as 2, the no-data state, while B1 in the same record is
    // taken as it stands.
    EXPECT_EQ(scales.ScaleStatusHigh[3], 2);
    EXPECT_EQ(scales.ScaleStatusLow[3], 1);
}

TEST_F(WeightMessages, TheFirstRecordThatIsNoneEndsTheMessage)
{
    const QString fresh = Now.addSecs(-1).toString(QStringLiteral("dd.MM.yyyy_hh:mm:ss"));
    // Scale 6 would need slot -1, so reading ends there and the valid record of scale 3 after it
    // is lost.
    Rx(QStringLiteral("data ") + Record(5, Now) + QStringLiteral("|") + Record(6, Now) + QStringLiteral("|")
        + Record(3, Now) + QStringLiteral("|"));
    EXPECT_EQ(scales.ScaleWeights[0], 12345.6);
    EXPECT_EQ(scales.ScaleWeights[2], ScaleWeightTable::NoDataWeight) << "after scale 6 nothing is read";

    // Each failing token; what the record stored before it stays.
    const struct
    {
        QString record;
        // What slot 1, that of scale 4, holds afterwards. It is 100000 when the record fails
        // before its weight is stored and 1.5 when a later field is the bad one. A record short of
        // fields fails before anything is stored, and a doubled space counts as an extra empty
        // field.
        double weight;
    } bad[] = {
        { QStringLiteral("W4 Time:") + fresh + QStringLiteral(" Ves:1.5 ArhivVes:2"), 100000 },
        { QStringLiteral("W4 Time:") + fresh + QStringLiteral("  Ves:1.5 ArhivVes:2 G1 B0"), 100000 },
        { QStringLiteral("W0 Time:") + fresh + QStringLiteral(" Ves:1.5 ArhivVes:2 G1 B0"), 100000 },
        { QStringLiteral("W4 Time:31.02.2026_03:40:19 Ves:1.5 ArhivVes:2 G1 B0"), 100000 },
        { QStringLiteral("W4 Time: Ves:1.5 ArhivVes:2 G1 B0"), 100000 },
        { QStringLiteral("W4 Time:") + fresh + QStringLiteral(" Ves:abc ArhivVes:2 G1 B0"), 100000 },
        { QStringLiteral("W4 Time:") + fresh + QStringLiteral(" Weight:1.5 ArhivVes:2 G1 B0"), 100000 },
        { QStringLiteral("W4 Time:") + fresh + QStringLiteral(" Ves:1.5 Arhiv:2 G1 B0"), 1.5 },
        { QStringLiteral("W4 Time:") + fresh + QStringLiteral(" Ves:1.5 ArhivVes:2 G B0"), 1.5 },
    };
    for (const auto& c : bad) {
        // Partly stored values stay in the slot, so they must be cleared or one case would show in
        // the next.
        scales.SetNoData();
        // A copy that can be changed, because the parser trims the text it is given.
        QString record = c.record + QStringLiteral("  ");
        EXPECT_EQ(ParseWeightMsg(scales, record, Now), -1) << c.record.toStdString();
        EXPECT_EQ(scales.ScaleWeights[1], c.weight) << c.record.toStdString();
        EXPECT_EQ(scales.ScaleStatusHigh[1], 2) << c.record.toStdString();
    }
    QString padded = QStringLiteral("  ") + Record(4, Now) + QStringLiteral(" ");
    EXPECT_EQ(ParseWeightMsg(scales, padded, Now), 1);
    EXPECT_EQ(padded, Record(4, Now)) << "the caller's record comes back trimmed";
}

TEST_F(WeightMessages, TextsThatAreNoDataMessageOnlyRefreshTheDisplay)
{
    // In turn: nothing, no closing bar, another first word, and twice no space after data. None
    // reaches a slot, yet each queues a display frame, hence five.
    for (const QString& message : { QString(), QStringLiteral("data ") + Record(1, Now),
             QStringLiteral("weight ") + Record(1, Now) + QLatin1Char('|'), QStringLiteral("data|"),
             QStringLiteral("data") + Record(1, Now) + QLatin1Char('|') }) {
        Rx(message);
        EXPECT_EQ(scales.ScaleWeights[4], ScaleWeightTable::NoDataWeight) << message.toStdString();
    }
    EXPECT_EQ(link.TxQueue.Count(), 5);
}

TEST_F(WeightMessages, AMessageCutByTheNetworkIsTakenWhole)
{
    EnsureCoreApp();
    LoopbackPeer server;
    settings.ProjectName = QStringLiteral("gurtelev");
    settings.Site = MatchSiteProfile(settings.ProjectName);
    settings.TcpHostName = QStringLiteral("LocalHost");
    TruckIntake intake;
    // The client takes the time from this clock, so it must match the timestamps or the records
    // would count as stale.
    clock.SetNow(Now);
    SiteTcpClient client(settings, link, scales, intake, clock);
    client.weightServerPort = server.Port();
    client.TCP_Connect();
    ASSERT_TRUE(server.WaitForConnections(1));
    ASSERT_TRUE(WaitFor([&] { return client.sckTCP.IsConnected(); }));
    // Drops whatever connecting has queued, so that the count below covers this message alone.
    link.TxQueue.Clear();

    const QByteArray message = (QStringLiteral("data ") + Record(1, Now) + QLatin1Char('|') + Record(2, Now)
        + QLatin1Char('|')).toLatin1();
    // The cut falls inside the first weight's label. Taken separately, the first part has no bar
    // and the second does not start with data, so neither would fill a slot.
    const qsizetype cut = message.indexOf("Ves:") + 2;
    // The rest goes out as soon as the client has read the first part, so it
    // arrives before the quiet time can end: the event loop reads a ready
    // socket before it runs a timer that is due.
    QSignalSpy reads(&client.sckTCP.Socket(), &QIODevice::readyRead);
    ASSERT_TRUE(server.Send(message.left(cut)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 1; }, EventWaitMs));
    ASSERT_TRUE(server.Send(message.mid(cut)));
    // Slot 3 belongs to the second record, so once it is filled the first record has been read
    // too.
    ASSERT_TRUE(WaitFor([&] { return scales.ScaleWeights[3] != ScaleWeightTable::NoDataWeight; }));
    EXPECT_EQ(scales.ScaleWeights[4], 12345.6);
    EXPECT_EQ(scales.ScaleWeights[3], 12345.6);
    EXPECT_EQ(link.TxQueue.Count(), 1) << "one message, one display frame";

    // A server that never pauses: its first 4096 bytes are a message of their own.
    link.TxQueue.Clear();
    ASSERT_TRUE(server.Send(QByteArray(5000, 'x')));
    // The 5000 bytes give a message of 4096 and, after the quiet time, one of the remaining 904.
    // Neither is weight data, but each queues a frame.
    ASSERT_TRUE(WaitFor([&] { return link.TxQueue.Count() == 2; }));
}

}  // namespace
}  // namespace granary::test
