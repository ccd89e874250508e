#pragma once
// The text-display links of the projects "dorv2" and "dorv3": the failure
// text board and the socket that receives texts for it. The link window fills
// the received text; the cycle sends through the two senders.
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>

namespace granary {

struct DisplayBoardLink
{
    // A text arrived on the display socket (stored trimmed).
    bool DisplayTextReceived = false;
    QString DisplayTextIn;
    // The display socket is connected.
    bool SocketConnected = false;

    // Sends one packet to the failure-message text board ("dorv2"); false
    // when the board's link is down and the packet was dropped.
    std::function<bool(const QByteArray& packet)> sendBoardPacket;
    // The board's character set by cp1251 byte, built at start-up.
    const std::array<quint8, 256>* charTable = nullptr;
    // The packet counter the board shares with the process devices' requests.
    qint32* packetCounter = nullptr;
    // Sends a text on the display socket ("dorv3").
    std::function<void(const QString& text)> sendSocketText;
};

}  // namespace granary
