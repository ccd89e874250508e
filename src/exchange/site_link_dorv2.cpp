/*
 * Keeps two TCP links on this computer: one carries packets to the display server, the other
 * carries texts between two stations. The site profile decides whether the station link dials out
 * or listens. Either way, received text reaches board_ through TakeStationText, and UpdateBoard
 * mirrors the link state there. Load hands board_ a callback into this object and Unload takes it
 * back, so board_ and the settings must outlive a loaded object.
 */
#include "exchange/site_link_dorv2.h"

#include "link/display_board_link.h"
#include "model/settings.h"
#include "util/cp1251.h"
#include "util/text_trim.h"

#include <QLoggingCategory>

namespace granary {

Q_DECLARE_LOGGING_CATEGORY(lcSiteLink)

namespace {

const QLatin1String LocalHost("LocalHost");

}  // namespace

frmWinSocDorv2::frmWinSocDorv2(Settings& settings, DisplayBoardLink& board, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , board_(board)
{
    timWinsock.setInterval(TimerIntervalMs);
    timWinsock_.setInterval(TimerIntervalMs);
    connect(&timWinsock, &QTimer::timeout, this, [this] { timWinsock_Timer(); });
    connect(&timWinsock_, &QTimer::timeout, this, [this] { timWinsock__Timer(); });

    // The display server's answers are not used; they are read so they do not pile up.
    sckTCP_ModB.ReadyRead = [this] { sckTCP_ModB.ReadAll(); };
    sckTCP_ModB_.ReadyRead = [this] { TakeStationText(sckTCP_ModB_.ReadAll()); };
    sckTCP_ModB_.Connected = [this] { UpdateBoard(); };
    sckTCP_ModB_.Disconnected = [this] {
        // Only closes the socket; dialling again is left to timWinsock_.
        sckTCP_ModB_.Close();
        UpdateBoard();
    };
    connect(&stationListener, &QTcpServer::newConnection, this, [this] { OnPeerConnection(); });
}

frmWinSocDorv2::~frmWinSocDorv2()
{
    Unload();
}

void frmWinSocDorv2::Load()
{
    loaded_ = true;
    board_.sendSocketText = [this](const QString& text) { SendStationText(text); };
    ConnectTCP_SCS();
    timWinsock.start();
    InitTCP_();
}

void frmWinSocDorv2::Unload()
{
    // The destructor unloads too; without this check a second call would clear a sendSocketText
    // that someone else may have installed since.
    if (!loaded_)
        return;
    loaded_ = false;
    timWinsock.stop();
    timWinsock_.stop();
    sckTCP_ModB.Close();
    sckTCP_ModB_.Close();
    stationListener.close();
    if (peer_)
        peer_->abort();
    // abort can raise disconnected at once; that handler clears peer_ and schedules the deletion,
    // so this deletes null. Without the signal the socket is deleted here.
    delete peer_.data();
    board_.sendSocketText = nullptr;
    // Comes last, because the disconnect handlers run by the closing above can call UpdateBoard.
    board_.SocketConnected = false;
}

void frmWinSocDorv2::ShowText(const QString& text)
{
    qCDebug(lcSiteLink) << "frmWinSocDorv2" << text;
}

void frmWinSocDorv2::ConnectTCP_SCS()
{
    // Replaces the host name in the shared settings; timWinsock_Timer reads it back from there
    // when it reconnects.
    settings_.TcpHostName = LocalHost;
    sckTCP_ModB.ConnectTo(settings_.TcpHostName, displayServerPort);
}

void frmWinSocDorv2::ConnectTCP_SCS_()
{
    sckTCP_ModB_.ConnectTo(LocalHost, stationLinkPort);
    UpdateBoard();
}

void frmWinSocDorv2::InitTCP_()
{
    const SiteProfile& site = settings_.Site;
    // Dialling wins if a profile has both properties; a site with neither gets no station link.
    if (site.SendsFailureTextToBoardStation()) {
        ConnectTCP_SCS_();
        timWinsock_.start();
    } else if (site.DrivesFailureBoard()) {
        if (!stationListener.listen(QHostAddress(QHostAddress::LocalHost), quint16(stationLinkPort)))
            qCWarning(lcSiteLink) << "station link: cannot listen on 127.0.0.1 port" << stationLinkPort
                                  << stationListener.errorString();
    }
}

void frmWinSocDorv2::timWinsock_Timer()
{
    ReconnectElapsed += timWinsock.interval();
    // The check runs on the first tick past the limit, not on reaching it: an interval of 1000
    // against a limit of 5000 would act on the sixth tick, at 6000.
    if (ReconnectElapsed <= ReconnectCheckMs)
        return;
    ReconnectElapsed = 0;
    if (!sckTCP_ModB.IsConnected())
        sckTCP_ModB.ConnectTo(settings_.TcpHostName, displayServerPort);
}

void frmWinSocDorv2::timWinsock__Timer()
{
    if (!settings_.Site.SendsFailureTextToBoardStation())
        return;
    ReconnectElapsed_ += timWinsock_.interval();
    if (ReconnectElapsed_ <= ReconnectCheckMs)
        return;
    ReconnectElapsed_ = 0;
    if (!sckTCP_ModB_.IsConnected())
        ConnectTCP_SCS_();
}

bool frmWinSocDorv2::SendBoardPacket(const QByteArray& packet)
{
    return sckTCP_ModB.Write(packet);
}

bool frmWinSocDorv2::SendStationText(const QString& text)
{
    const QByteArray bytes = ToCp1251(text);
    // The dialled socket goes first, then the accepted peer. With neither connected the text is
    // not kept for later, and the caller gets false.
    if (sckTCP_ModB_.IsConnected())
        return sckTCP_ModB_.Write(bytes);
    if (peer_ && peer_->state() == QAbstractSocket::ConnectedState)
        return peer_->write(bytes) == bytes.size();
    return false;
}

bool frmWinSocDorv2::StationLinkConnected() const
{
    return sckTCP_ModB_.IsConnected() || (peer_ && peer_->state() == QAbstractSocket::ConnectedState);
}

void frmWinSocDorv2::OnPeerConnection()
{
    // One signal can stand for several waiting sockets, so the loop empties the queue. Once a
    // socket has become peer_ and is connected, the next one is refused.
    while (QTcpSocket* socket = stationListener.nextPendingConnection()) {
        // The other station runs on this computer and there is only one.
        if (!socket->peerAddress().isLoopback() || StationLinkConnected()) {
            qCWarning(lcSiteLink) << "station link: connection from" << socket->peerAddress().toString() << "refused";
            socket->abort();
            // The listener owns its sockets, so a refused one would otherwise stay until the
            // listener is destroyed.
            socket->deleteLater();
            continue;
        }
        peer_ = socket;
        ShowText(QStringLiteral("Accepting request from ") + socket->peerAddress().toString());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { TakeStationText(socket->readAll()); });
        // peer_ may already hold a newer socket when this runs, hence the comparison. UpdateBoard
        // follows the clearing, so the board gets the state without this socket.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (peer_ == socket)
                peer_.clear();
            socket->deleteLater();
            UpdateBoard();
        });
    }
    UpdateBoard();
}

void frmWinSocDorv2::TakeStationText(const QByteArray& bytes)
{
    // A later text replaces one the cycle has not shown yet.
    board_.DisplayTextIn = Trim(FromCp1251(bytes));
    // The flag goes up even when trimming leaves an empty text.
    board_.DisplayTextReceived = true;
}

void frmWinSocDorv2::UpdateBoard()
{
    // Worked out from both sockets each time, so a handler need not know which link changed.
    board_.SocketConnected = StationLinkConnected();
}

}  // namespace granary
