#pragma once
// The crop message: which crop lies in which bunker, sent as one UDP
// datagram to a receiver on the plant network. The crop entry window offers
// it; no step of the station sends it on its own.
#include <QString>
#include <QUdpSocket>

namespace granary {

// Section [CropMessage] of DATA/controllers.ini; a missing file or key keeps
// the default.
struct CultureDatagramSettings
{
    QString ReceiverHost = QStringLiteral("127.0.0.1");  // ReceiverHost: an IP address
    quint16 ReceiverPort = 12345;  // the receivers listen there; not a key
    quint16 LocalPort = 1002;  // LocalPort: the port the receivers expect it from
};
CultureDatagramSettings ReadCultureDatagramSettings(const QString& controllersIni);

// The XML text: the declaration, then
// <ROOT><NameBunker>bunker</NameBunker><NameCulture>crop</NameCulture></ROOT>.
QString CultureDatagramText(const QString& bunkerName, const QString& cropName);

class CultureDatagramSender
{
public:
    explicit CultureDatagramSender(CultureDatagramSettings settings = {});

    // Builds the text and sends it; false when it could not be sent.
    bool CreatXmlAndSend(const QString& bunkerName, const QString& cropName);
    // Sends `text` in cp1251 (one byte per character, whatever the
    // declaration says) from the local port to the receiver. The local port
    // is bound on the first send and kept.
    bool UDPSendData(const QString& text);

    const CultureDatagramSettings& Settings() const { return settings_; }
    QUdpSocket& udpPeer() { return udpPeer_; }

private:
    CultureDatagramSettings settings_;
    QUdpSocket udpPeer_;
};

}  // namespace granary
