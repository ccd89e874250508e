#pragma once
// Analog values reported to the remote command client: RouterCommand.xml
// names the elements and the address text each value goes out under; the
// main window's server socket sends them while a client is connected.
#include <QString>
#include <deque>
#include <vector>

namespace granary {

struct RouterCommandRow
{
    QString Name;  // element name (attribute "Name")
    QString Address;  // address text sent to the client (attribute "Addres")
};

struct RemoteReport
{
    static constexpr size_t SentLimit = 1000;

    // controllers.ini [COMMON] "BarCode" as a truth value: analog values go out.
    bool BarCode = false;
    // Rows of RouterCommand.xml, path /Project/NoriyaCommand/Command.
    std::vector<RouterCommandRow> RouterCommands2;
    // Last value sent for row 0 and row 1; -1 makes the next value go out
    // (set at the window's load, by TryConnect and by the command parser).
    double RemoteCmdFlag1 = -1;
    double RemoteCmdFlag2 = -1;
    // The server socket Winsock1 has a client (its state 7).
    bool ClientConnected = false;
    // The 500 ms state-report timer of the main window.
    bool TimerCanalEnabled = false;
    // Texts handed to the socket, the newest SentLimit.
    std::deque<QString> SentTexts;
    // How often the server socket was asked to listen again.
    int TryConnectCount = 0;
};

// Reopens the server socket unless a client is connected; both flags go
// back to -1 so that the next values are sent.
void TryConnect(RemoteReport& remote);
// Sends `text` to the connected client.
void SendData(RemoteReport& remote, const QString& text);

}  // namespace granary
