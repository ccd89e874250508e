/*
 * Plays the far end of a TCP link on the test's own event loop, without a thread. Both
 * constructors make sure an application object exists, listen, and then connect Accept, which
 * makes the newest connection the current one and gathers its bytes in received_. Accept runs from
 * a signal, so a test has to wait before it looks at the counts.
 */
#include "support/loopback_peer.h"

#include <QCoreApplication>

namespace granary::test {

void EnsureCoreApp()
{
    if (!QCoreApplication::instance()) {
        // Static, because QCoreApplication keeps using argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = { name, nullptr };
        new QCoreApplication(argc, argv);  // ended by the test programs' main
    }
}

LoopbackPeer::LoopbackPeer(quint16 port)
{
    EnsureCoreApp();
    server_.listen(QHostAddress::LocalHost, port);
    port_ = server_.serverPort();
    connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
}

LoopbackPeer::LoopbackPeer(ShortPort)
{
    EnsureCoreApp();
    // Spread over the range so parallel test programs rarely try the same port.
    quint16 port = static_cast<quint16>(20000 + (QCoreApplication::applicationPid() * 7919) % 12000);
    // Process id 10 starts at 20000 + 79190 % 12000 = 27190. After 32767 the search goes on at
    // 20000, so it stays within a signed 16-bit number.
    for (int tries = 0; tries < 2000 && !server_.listen(QHostAddress::LocalHost, port); ++tries)
        port = static_cast<quint16>(port >= 32767 ? 20000 : port + 1);
    port_ = server_.serverPort();
    connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
}

void LoopbackPeer::Accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        // The older connection is dropped, but what it already delivered stays in received_.
        if (client_)
            client_->abort();
        client_ = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received_.append(socket->readAll()); });
    }
}

bool LoopbackPeer::WaitForConnections(int count, int ms)
{
    return WaitFor([&] { return connections_ >= count && HasClient(); }, ms);
}

bool LoopbackPeer::WaitForReceived(qsizetype size, int ms)
{
    return WaitFor([&] { return received_.size() >= size; }, ms);
}

bool LoopbackPeer::Send(const QByteArray& bytes)
{
    if (!HasClient())
        return false;
    const bool ok = client_->write(bytes) == bytes.size();
    client_->flush();
    return ok;
}

void LoopbackPeer::CloseClient()
{
    if (client_) {
        client_->disconnectFromHost();
        // With nothing left to write, disconnectFromHost may have closed the socket already, and
        // Qt refuses to wait on an unconnected one.
        if (client_->state() != QAbstractSocket::UnconnectedState)
            client_->waitForDisconnected(1000);
    }
}

}  // namespace granary::test
