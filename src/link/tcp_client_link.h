#pragma once
// An outgoing TCP connection behind the transport seam of the controller
// protocol. It only ever connects out: it never listens and never takes a
// connection from a peer. "LocalHost" (any letter case) is the loopback
// address, so a link meant for this computer never leaves it.
#include "link/byte_link.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <functional>

namespace granary {

class TcpClientLink : public QObject, public ByteLink
{
    Q_OBJECT
public:
    explicit TcpClientLink(QObject* parent = nullptr);
    ~TcpClientLink() override;

    // Drops any connection and starts a new one; the outcome arrives later
    // through Connected or Error. An empty host or a port outside 1..65535
    // starts nothing.
    void ConnectTo(const QString& host, int port);
    // Drops the connection at once, without Disconnected.
    void Close();
    bool IsConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

    bool IsOpen() const override { return IsConnected(); }
    qint64 BytesToWrite() const override { return socket_.bytesToWrite(); }
    bool Write(const QByteArray& bytes) override;
    QByteArray ReadAll() override { return socket_.readAll(); }

    QString RemoteHost() const { return host_; }
    int RemotePort() const { return port_; }
    QTcpSocket& Socket() { return socket_; }

    std::function<void()> Connected;
    // The peer closed the connection or it broke after being established.
    std::function<void()> Disconnected;
    std::function<void()> ReadyRead;
    std::function<void(int code, const QString& text)> Error;

private:
    QTcpSocket socket_;
    QString host_;
    int port_ = 0;
    bool closing_ = false;
};

// True for "localhost" in any letter case.
bool IsLocalHostName(const QString& host);

}  // namespace granary
