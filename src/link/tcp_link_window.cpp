#include "link/tcp_link_window.h"

#include "link/controller_link.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcTcpLink, "granary.link.tcp")

TcpLinkWindow::TcpLinkWindow(QString name, TcpSendQueue& queue, const Clock& clock, QString programFolder,
    const QString& projectName, const bool& tcpLogEnabled, QObject* parent)
    : QObject(parent)
    , name_(std::move(name))
    , queue_(queue)
    , clock_(clock)
    , programFolder_(std::move(programFolder))
    , projectName_(projectName)
    , tcpLogEnabled_(tcpLogEnabled)
{
    timWinsock.setInterval(TimerIntervalMs);
    connect(&timWinsock, &QTimer::timeout, this, [this] { timWinsock_Timer(); });
    sckTCP.Connected = [this] { OnConnected(); };
    sckTCP.Disconnected = [this] { OnDisconnected(); };
    sckTCP.ReadyRead = [this] { OnReadyRead(); };
    sckTCP.Error
        = [this](int code, const QString& text) { ShowText(QStringLiteral("Error %1 %2").arg(code).arg(text)); };
}

TcpLinkWindow::~TcpLinkWindow()
{
    // The queue outlives the window; it must not be left looking connected.
    queue_.SocketConnected = false;
}

bool TcpLinkWindow::Load()
{
    loaded_ = true;
    ConnectTCP();
    timWinsock.start();
    return true;
}

void TcpLinkWindow::Unload()
{
    loaded_ = false;
    timWinsock.stop();
    sckTCP.Close();
    receiver_.Reset();
    queue_.SocketConnected = false;
    queue_.Items.clear();
}

void TcpLinkWindow::ShowText(const QString& text)
{
    qCDebug(lcTcpLink) << name_ << text;
}

void TcpLinkWindow::ConnectTCP()
{
    const QString host = Host();
    if (host.isEmpty())
        return;
    queue_.SocketConnected = false;
    receiver_.Reset();
    sckTCP.ConnectTo(host, Port());
}

void TcpLinkWindow::timWinsock_Timer()
{
    // A stream gone quiet in the middle of a frame.
    for (const QByteArray& frame : receiver_.TimerExec(timWinsock.interval())) {
        if (Interpreting())
            Interpret(frame);
    }
    ReconnectElapsed += timWinsock.interval();
    if (ReconnectElapsed > ReconnectCheckMs) {
        ReconnectElapsed = 0;
        if (!sckTCP.IsConnected()) {
            // Always as a client to the host configured now; a channel never
            // waits for a peer to call in.
            queue_.SocketConnected = false;
            receiver_.Reset();
            sckTCP.ConnectTo(Host(), Port());
        }
    }
    if (!sckTCP.IsConnected() || queue_.Items.isEmpty())
        return;
    QByteArray block;
    for (const QByteArray& frame : std::as_const(queue_.Items))
        block.append(frame);
    queue_.Items.clear();
    if (LogsRequests() && tcpLogEnabled_)
        WriteToLog(0, block, QStringLiteral("ЗАПРОС К СЕРВЕРУ"));
    if (!sckTCP.Write(block))
        qCWarning(lcTcpLink) << name_ << "send failed," << block.size() << "bytes lost";
}

void TcpLinkWindow::WriteToLog(qint16 /*index*/, const QByteArray& block, const QString& caption)
{
    if (block.size() < 2)
        return;
    QByteArray dump;
    for (qsizetype i = 0; i < block.size(); ++i) {
        dump.append(QByteArray::number(static_cast<quint8>(block[i]), 16).rightJustified(2, '0').toUpper());
        dump.append(' ');
        // the five header bytes stand apart from the data
        if (i == 4)
            dump.append("    ");
    }
    const QString path = JoinPath(programFolder_, projectName_ + QStringLiteral("_log.txt"));
    if (path.isEmpty()) {
        if (!logFailed_)
            qCWarning(lcTcpLink) << name_ << "has no link log: the project name is no file name";
        logFailed_ = true;
        return;
    }
    QByteArray text;
    // A status poll starts a new poll cycle in the file.
    if (block.size() > 3 && block[3] == 0)
        text.append("   \r\n   \r\n   \r\n");
    text.append(ToCp1251(QStringLiteral("-------") + caption + QStringLiteral(" -----------")));
    text.append("\r\n");
    text.append(ToCp1251(clock_.Now().time().toString(QStringLiteral("HH:mm:ss"))));
    text.append("\r\n");
    text.append(dump);
    text.append("\r\n");
    AppendToFile(path, text);
}

void TcpLinkWindow::OnConnected()
{
    ShowText(QStringLiteral("Connected"));
    receiver_.Reset();
    // Frames of the previous connection were dropped when it broke; the
    // controllers get only what is asked from now on.
    DropQueued("left over");
    queue_.SocketConnected = true;
}

void TcpLinkWindow::OnDisconnected()
{
    ShowText(QStringLiteral("Close"));
    queue_.SocketConnected = false;
    sckTCP.Close();
    receiver_.Reset();
    // Commands queued for a broken connection are stale by the time it comes
    // back (the poll repeats itself), so they are not sent late.
    DropQueued("link down");
}

void TcpLinkWindow::DropQueued(const char* why)
{
    if (queue_.Items.isEmpty())
        return;
    qCWarning(lcTcpLink) << name_ << why << "-" << queue_.Items.size() << "queued frames dropped";
    queue_.Items.clear();
}

void TcpLinkWindow::OnReadyRead()
{
    const QByteArray bytes = sckTCP.ReadAll();
    if (!Interpreting()) {
        receiver_.Reset();
        return;
    }
    for (const QByteArray& frame : receiver_.Feed(bytes))
        Interpret(frame);
}

}  // namespace granary
