// The crop message: its exact text, its cp1251 bytes as a receiver on the
// plant network gets them from the configured local port, and its settings.
#include "exchange/culture_datagram.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// The DOM writer puts a line break after the declaration.
const QString Expected = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n"
                                        "<ROOT><NameBunker>Б1</NameBunker><NameCulture>пшеница</NameCulture></ROOT>");

// A UDP port nobody holds right now.
quint16 FreePort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}

TEST(CultureDatagram, TheTextIsTheDeclarationAndTheTwoNamesInOrder)
{
    EXPECT_EQ(CultureDatagramText(QStringLiteral("Б1"), QStringLiteral("пшеница")), Expected);
    // Markup in a name stays text.
    EXPECT_EQ(CultureDatagramText(QStringLiteral("A<B"), QStringLiteral("x&y")),
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n"
                       "<ROOT><NameBunker>A&lt;B</NameBunker><NameCulture>x&amp;y</NameCulture></ROOT>"));
}

TEST(CultureDatagram, TheReceiverGetsTheCp1251BytesFromTheLocalPort)
{
    // The receivers listen on 12345; a test run beside a station that holds
    // it listens elsewhere. The local port 1002 needs privileges, so the test
    // sends from a free one through the same setting.
    QUdpSocket receiver;
    CultureDatagramSettings settings;
    ASSERT_EQ(settings.ReceiverPort, 12345);
    ASSERT_EQ(settings.LocalPort, 1002);
    if (!receiver.bind(QHostAddress::LocalHost, settings.ReceiverPort)) {
        ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
        settings.ReceiverPort = receiver.localPort();
    }
    settings.LocalPort = FreePort();
    ASSERT_NE(settings.LocalPort, 0);
    CultureDatagramSender sender(settings);

    ASSERT_TRUE(sender.CreatXmlAndSend(QStringLiteral("Б1"), QStringLiteral("пшеница")));
    ASSERT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(3000));
    const QNetworkDatagram got = receiver.receiveDatagram();
    EXPECT_EQ(got.data(), ToCp1251(Expected));
    EXPECT_EQ(got.data().size(), Expected.size()) << "one byte per character";
    EXPECT_EQ(got.senderPort(), settings.LocalPort);

    // The port stays bound for the next message.
    ASSERT_TRUE(sender.UDPSendData(QStringLiteral("второй")));
    ASSERT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(3000));
    EXPECT_EQ(receiver.receiveDatagram().data(), ToCp1251(QStringLiteral("второй")));
}

TEST(CultureDatagram, NothingIsSentToAReceiverThatIsNoAddressOrFromAPortInUse)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0));
    CultureDatagramSettings taken;
    taken.LocalPort = holder.localPort();
    EXPECT_FALSE(CultureDatagramSender(taken).CreatXmlAndSend(QStringLiteral("Б1"), QStringLiteral("рожь")));

    CultureDatagramSettings named;
    named.ReceiverHost = QStringLiteral("receiver.plant");
    named.LocalPort = FreePort();
    EXPECT_FALSE(CultureDatagramSender(named).CreatXmlAndSend(QStringLiteral("Б1"), QStringLiteral("рожь")));
}

TEST(CultureDatagram, TheSettingsComeFromControllersIniOrKeepTheirDefaults)
{
    TempStation station;
    const QString ini = station.FilePath(QStringLiteral("DATA/controllers.ini"));
    struct Case
    {
        const char* name;
        QStringList lines;  // empty: no file
        QString host;
        quint16 localPort;
    };
    const Case cases[] = {
        { "no file", {}, QStringLiteral("127.0.0.1"), 1002 },
        { "both keys", { "[CropMessage]", "ReceiverHost=10.1.2.3", "LocalPort=40002" }, QStringLiteral("10.1.2.3"),
            40002 },
        { "blank host, port no number", { "[CropMessage]", "ReceiverHost=", "LocalPort=abc" },
            QStringLiteral("127.0.0.1"), 1002 },
        { "port out of range", { "[CropMessage]", "LocalPort=70000" }, QStringLiteral("127.0.0.1"), 1002 },
    };
    for (const Case& c : cases) {
        QFile::remove(ini);
        if (!c.lines.isEmpty()) {
            ASSERT_TRUE(station.WriteLines(QStringLiteral("DATA/controllers.ini"), c.lines));
        }
        const CultureDatagramSettings s = ReadCultureDatagramSettings(ini);
        EXPECT_EQ(s.ReceiverHost, c.host) << c.name;
        EXPECT_EQ(s.LocalPort, c.localPort) << c.name;
        EXPECT_EQ(s.ReceiverPort, 12345) << c.name;
    }
}

}  // namespace
}  // namespace granary::test
