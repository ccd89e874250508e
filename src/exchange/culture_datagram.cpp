/*
 * Sends a bunker name and its crop name as a small XML document in one UDP datagram. The receiver
 * address and local port come from the ini file, with the defaults of the settings struct standing
 * in for unusable entries. CreatXmlAndSend builds the text and UDPSendData encodes and sends it
 * over a socket that stays bound between calls; each failure is logged and returned as false.
 */
#include "exchange/culture_datagram.h"

#include "util/cp1251.h"
#include "util/ini_file.h"

#include <QDomDocument>
#include <QHostAddress>
#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcCultureDatagram, "granary.exchange.culture")

const QString Section = QStringLiteral("CropMessage");

}  // namespace

CultureDatagramSettings ReadCultureDatagramSettings(const QString& controllersIni)
{
    CultureDatagramSettings s;
    const CIniFile ini;
    const QString host = ini.GetIniString(controllersIni, Section, QStringLiteral("ReceiverHost")).trimmed();
    // A missing or blank entry leaves the default host in place.
    if (!host.isEmpty())
        s.ReceiverHost = host;
    bool ok = false;
    const uint port = ini.GetIniString(controllersIni, Section, QStringLiteral("LocalPort")).trimmed().toUInt(&ok);
    // Text that is no number fails the parse, while "70000" parses but exceeds the 16-bit range;
    // both keep the default port instead of a truncated one.
    if (ok && port >= 1 && port <= 65535)
        s.LocalPort = static_cast<quint16>(port);
    return s;
}

QString CultureDatagramText(const QString& bunkerName, const QString& cropName)
{
    QDomDocument doc;
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'")));
    QDomElement root = doc.createElement(QStringLiteral("ROOT"));
    doc.appendChild(root);
    QDomElement bunker = doc.createElement(QStringLiteral("NameBunker"));
    // As a text node the name is escaped on output, so an ampersand or angle bracket in it cannot
    // break the document.
    bunker.appendChild(doc.createTextNode(bunkerName));
    root.appendChild(bunker);
    QDomElement crop = doc.createElement(QStringLiteral("NameCulture"));
    crop.appendChild(doc.createTextNode(cropName));
    root.appendChild(crop);
    // No indentation: the receivers read the elements' text as it stands.
    return doc.toString(-1);
}

CultureDatagramSender::CultureDatagramSender(CultureDatagramSettings settings)
    : settings_(std::move(settings))
{
}

bool CultureDatagramSender::CreatXmlAndSend(const QString& bunkerName, const QString& cropName)
{
    return UDPSendData(CultureDatagramText(bunkerName, cropName));
}

bool CultureDatagramSender::UDPSendData(const QString& text)
{
    // An address, not a name: a name lookup would hold up the operator's window.
    const QHostAddress receiver(settings_.ReceiverHost);
    // QHostAddress is null for anything but a literal address, so a host name in the ini file ends
    // here.
    if (receiver.isNull()) {
        qCWarning(lcCultureDatagram).noquote()
            << "crop message not sent: receiver is no address:" << settings_.ReceiverHost;
        return false;
    }
    // The first send binds the socket and later ones reuse it. After a failed bind the state is
    // still unbound, so the next call tries again.
    if (udpPeer_.state() != QAbstractSocket::BoundState && !udpPeer_.bind(QHostAddress::AnyIPv4, settings_.LocalPort)) {
        qCWarning(lcCultureDatagram).noquote()
            << "crop message not sent: local UDP port" << settings_.LocalPort << udpPeer_.errorString();
        return false;
    }
    const QByteArray bytes = ToCp1251(text);
    // A failed write returns -1, which never equals the size. Success means only that the system
    // took the datagram; UDP does not report whether it arrived.
    if (udpPeer_.writeDatagram(bytes, receiver, settings_.ReceiverPort) != bytes.size()) {
        qCWarning(lcCultureDatagram).noquote() << "crop message not sent:" << udpPeer_.errorString();
        return false;
    }
    return true;
}

}  // namespace granary
