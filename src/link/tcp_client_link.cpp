/*
 * Wraps a QTcpSocket and forwards its signals to optional callbacks. ConnectTo drops the current
 * connection and starts a new one without waiting, so success or failure is reported later through
 * Connected or Error. The closing_ flag separates a deliberate close from a lost connection.
 */
#include "link/tcp_client_link.h"

#include <QHostAddress>

namespace granary {

bool IsLocalHostName(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

TcpClientLink::TcpClientLink(QObject* parent)
    : QObject(parent)
{
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        if (Connected)
            Connected();
    });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (!closing_ && Disconnected)
            Disconnected();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        if (ReadyRead)
            ReadyRead();
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError code) {
        if (!closing_ && Error)
            Error(static_cast<int>(code), socket_.errorString());
    });
}

TcpClientLink::~TcpClientLink()
{
    // Left set, so the abort cannot call back into an owner that is being destroyed.
    closing_ = true;
    socket_.abort();
}

void TcpClientLink::ConnectTo(const QString& host, int port)
{
    Close();
    host_ = host;
    port_ = port;
    // A bad target leaves the link closed, and no callback reports it.
    if (host.isEmpty() || port < 1 || port > 65535)
        return;
    const auto p = static_cast<quint16>(port);
    // The loopback address needs no name lookup.
    if (IsLocalHostName(host))
        socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), p);
    else
        socket_.connectToHost(host, p);
}

void TcpClientLink::Close()
{
    // abort() can emit disconnected before it returns, and the flag keeps that from reaching the
    // Disconnected callback.
    closing_ = true;
    socket_.abort();
    closing_ = false;
}

bool TcpClientLink::Write(const QByteArray& bytes)
{
    if (!IsConnected())
        return false;
    return socket_.write(bytes) == bytes.size();
}

}  // namespace granary
