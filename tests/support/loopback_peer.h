#pragma once
// A TCP peer on 127.0.0.1 standing in for a controller gateway or a site
// server: it listens on a free port (or a given one), takes connections,
// records what arrives and writes what the test tells it. The waits run the
// event loop, so the code under test works meanwhile.
#include "support/event_wait.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace granary::test {

// A QCoreApplication for the test program unless one exists already.
void EnsureCoreApp();
// Runs the event loop until `done` holds or `ms` passed; returns `done()`.
template <typename F> bool WaitFor(F done, int ms = EventWaitMs)
{
    return QTest::qWaitFor(done, ms);
}

class LoopbackPeer : public QObject
{
    Q_OBJECT
public:
    // Listens on 127.0.0.1; port 0 picks a free one.
    explicit LoopbackPeer(quint16 port = 0);
    // A free port below 32768, for the links whose port setting is a 16-bit signed number.
    struct ShortPort
    {
    };
    explicit LoopbackPeer(ShortPort);

    bool IsListening() const { return server_.isListening(); }
    quint16 Port() const { return port_; }
    // Stops taking connections (the port closes); the current one stays.
    void StopListening() { server_.close(); }
    bool Listen() { return server_.listen(QHostAddress::LocalHost, port_); }

    // Connections accepted so far.
    int Connections() const { return connections_; }
    bool HasClient() const { return client_ && client_->state() == QAbstractSocket::ConnectedState; }
    bool WaitForConnections(int count, int ms = EventWaitMs);

    // Everything received on the connections so far.
    const QByteArray& Received() const { return received_; }
    // Waits until at least `size` bytes arrived in all.
    bool WaitForReceived(qsizetype size, int ms = EventWaitMs);
    void ClearReceived() { received_.clear(); }

    // Writes to the current connection and hands the bytes to the system.
    bool Send(const QByteArray& bytes);
    // Closes the current connection from this side.
    void CloseClient();

private:
    void Accept();

    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    quint16 port_ = 0;
    int connections_ = 0;
    QByteArray received_;
};

}  // namespace granary::test
