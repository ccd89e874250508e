#pragma once
// What the command layer asks of the process devices: the stream and humidifier
// requests of their objects, the device command port (other programs start and
// stop the devices over TCP, or this station asks another one to), and the
// flags that make the devices work with the real plant.
#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace granary {

struct DeviceCollection;
struct DeviceSettings;

// A grain-stream regulator object: the request goes to its device with its
// next exchange (mode 2 stream open, 1 stream closed).
class StreamRegulatorControl
{
public:
    virtual ~StreamRegulatorControl() = default;
    virtual void OpenStream() = 0;
    virtual void CloseStream() = 0;
};

// A humidifier object: mode 2 humidifying, 1 stopped.
class HumidifierControl
{
public:
    virtual ~HumidifierControl() = default;
    virtual void StartHumidifiyng() = 0;
    virtual void StopHumidifiyng() = 0;
};

struct DeviceWorkMode
{
    // Device settings key: the devices work with the plant even in demonstration.
    bool ForceWorkModeFlag = false;
    // Set when the device subsystem starts in work mode or with the key set.
    bool DevicesWorkMode = false;
    // -1 when the project's work-mode value is -1 and the key is clear.
    qint16 ForcedWorkModeStored = 0;
};

// The process devices work with the plant-data server.
bool IsWorkMode(const DeviceWorkMode& mode);
// The stored value while the key is set, else 0.
qint16 ForcedWorkModeValue(const DeviceWorkMode& mode);
// The devices really work: a forced value, or the work mode.
bool DevicesReallyWork(const DeviceWorkMode& mode);

// The device command port. As a server it takes connections on element 1, 2,
// ... and answers each command on the connection that carried it; as a client
// (element 0) it sends start and stop commands to another station. A message
// is the byte 1 and the command text in UTF-16LE.
class DeviceCommandPort : public QObject
{
    Q_OBJECT
public:
    // A connection's bytes make one message once they have been quiet this
    // long, or as soon as this many have come.
    static constexpr int QuietMs = 50;
    static constexpr qsizetype MaxMessage = 4096;
    // A server whose port is taken (another program, a copy still closing)
    // tries again this often, as the remote command port does; the first
    // failure of a run of them is logged once.
    static constexpr int RelistenMs = 1500;

    // What the port acts on; the device exchange host gives it when it opens the port.
    struct Context
    {
        const DeviceSettings* settings = nullptr;
        const DeviceWorkMode* workMode = nullptr;
        DeviceCollection* devices = nullptr;
        // The equipment kind of item `index`; nullopt outside the equipment table.
        std::function<std::optional<int>(int index)> pictureType;
        // A line for the host's log window.
        std::function<void(const QString&)> showText;
        // Lets pending events run once (the host's yield).
        std::function<void()> yield;
    };

    DeviceCommandPort();
    ~DeviceCommandPort() override;

    // Opens the port as the settings say: a server listens, a client connects.
    void Open(Context context);
    // Closes every connection and the listener.
    void Close();
    bool IsOpen() const { return open_; }

    void CommandPortConnect();
    bool CommandPortIsConnected();
    void CommandPortDisconnect();

    // Executes one received message and returns the reply text.
    QString ExecPortCommand(int index, const QByteArray& data);

    // Client: sends a message on element 0; false when the send fails.
    bool SendMessage(const QByteArray& message);
    bool IsClient() const;
    bool IsServer() const;

    // The server's port (the one asked for, or the one the system gave for 0).
    quint16 ListeningPort() const;
    // The highest element loaded for accepted connections.
    int CommandPortSocketCount() const { return static_cast<int>(elements_.size()) - 1; }
    // Element `index` is connected.
    bool ElementConnected(int index) const;
    // The state of element `index`'s socket; unconnected for none.
    QAbstractSocket::SocketState ElementState(int index) const;
    // Bytes element `index` has read since its connection was taken.
    qint64 ReceivedBytes(int index) const;
    // Listens tried since the port opened, the retries of a taken port included.
    int ListenTries() const { return listenTries_; }

private:
    struct Element
    {
        QPointer<QTcpSocket> socket;
        QByteArray pending;
        std::unique_ptr<QTimer> quiet;
        qint64 sent = 0;
        qint64 received = 0;
    };

    void ShowText(const QString& text) const;
    void Yield() const;
    void Listen();
    void ConnectionRequest();
    void Accept(int index, QTcpSocket* socket);
    void BindElement(int index);
    void DataArrival(int index);
    void EndMessage(int index, qsizetype size);
    void PeerClosed(int index);
    bool PeerAllowed(const QTcpSocket& socket) const;
    int ConnectedCount() const;

    Context context_;
    bool open_ = false;
    std::unique_ptr<QTcpServer> server_;
    QTimer relisten_;
    bool listenFailureLogged_ = false;
    int listenTries_ = 0;
    // Element 0 is the client socket (none for a server).
    std::vector<Element> elements_;
};

// "Start <n>" and "Stop <n>" to the other station, only when the port is a
// client; false with one log line when nothing went out (port off, server,
// not connected).
bool SendStartCommand(DeviceCommandPort& port, int n);
bool SendStopCommand(DeviceCommandPort& port, int n);

}  // namespace granary
