#pragma once
// The text-display links of the projects "dorv2" and "dorv3": the failure
// text board and the socket that receives texts for it. The link window fills
// the received text; the cycle sends through the two senders.
#include <QString>
#include <functional>

namespace granary {

struct DisplayBoardLink
{
    // A text arrived on the display socket (stored trimmed).
    bool DisplayTextReceived = false;
    QString DisplayTextIn;
    // The display socket is connected.
    bool SocketConnected = false;

    // Writes a text to the failure-message text board ("dorv2").
    std::function<void(quint8 kind, const QString& text)> sendBoardMessage;
    // Sends a text on the display socket ("dorv3").
    std::function<void(const QString& text)> sendSocketText;
};

}  // namespace granary
