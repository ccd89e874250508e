#pragma once
// The two sockets of the failure-message board shared by the stations of
// projects "dorv2" and "dorv3": a client of the local display server
// (port 3000), and the link between the two stations on port 3333, where
// "dorv3" connects and passes its failure text to "dorv2", which shows it on
// the board. The listener of "dorv2" takes connections on the loopback
// address only, from this computer, and one peer at a time.
#include "link/tcp_client_link.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace granary {

struct DisplayBoardLink;
struct Settings;

class frmWinSocDorv2 : public QObject
{
    Q_OBJECT
public:
    static constexpr int TimerIntervalMs = 95;
    static constexpr qint32 ReconnectCheckMs = 10000;
    static constexpr int DisplayServerPort = 3000;
    static constexpr int StationLinkPort = 3333;

    // Fills `board` with what the station link receives and with its senders.
    frmWinSocDorv2(Settings& settings, DisplayBoardLink& board, QObject* parent = nullptr);
    ~frmWinSocDorv2() override;

    void Load();
    void Unload();
    bool Loaded() const { return loaded_; }

    void ShowText(const QString& text);
    // Display server: sets the shared host to "LocalHost" and connects.
    void ConnectTCP_SCS();
    // Station link of "dorv3": connects to this computer.
    void ConnectTCP_SCS_();
    void InitTCP_();

    void timWinsock_Timer();
    void timWinsock__Timer();

    // One display packet to the display server; dropped when not connected.
    bool SendBoardPacket(const QByteArray& packet);
    // A text to the other station; dropped when the link is not up.
    bool SendStationText(const QString& text);
    bool StationLinkConnected() const;

    TcpClientLink sckTCP_ModB;
    // "dorv3": the client end of the station link.
    TcpClientLink sckTCP_ModB_;
    // "dorv2": the listening end and its one peer.
    QTcpServer stationListener;
    QTimer timWinsock;
    QTimer timWinsock_;
    qint32 ReconnectElapsed = 0;
    qint32 ReconnectElapsed_ = 0;

    // Where the links go; the tests point them at their own listeners.
    int displayServerPort = DisplayServerPort;
    int stationLinkPort = StationLinkPort;

private:
    void OnPeerConnection();
    void TakeStationText(const QByteArray& bytes);
    void UpdateBoard();

    Settings& settings_;
    DisplayBoardLink& board_;
    QPointer<QTcpSocket> peer_;
    bool loaded_ = false;
};

}  // namespace granary
