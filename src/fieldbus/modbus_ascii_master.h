#pragma once
// The Modbus ASCII master ("ModbusASCII" of zizazoz_e.ini): up to 32 nodes
// polled in turn, each at its own period, with hex ASCII frames closed by
// the plant's CRC-8; the drive commands the command layer leaves pending go
// first, one frame per 200 ms tick. Replies fill the Modbus ASCII value
// tables the scan reads. In the server mode the same polls go to the
// plant-data server as device frames and nothing comes back into the tables.
#include "fieldbus/field_bus_window.h"
#include "link/hex_ascii_frame.h"
#include "model/site_profile.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace granary {

class ByteLink;
class SerialPortLink;
class TcpClientLink;
struct FieldBusImages;
struct FieldBusState;
struct Images;
struct ModbusLinkOptions;

struct ModbusAscNode
{
    qint32 Elapsed = 0;  // ms since the node was last polled
    qint32 Period = 0;  // ms
    quint8 Address = 0;
    quint8 Function = 0;
    quint8 Count = 0;  // data bytes of the request, 0..2
    quint8 Data0 = 0;
    quint8 Data1 = 0;
};

struct ModbusAsciiWiring
{
    QString programFolder;
    std::function<bool()> workMode;  // the real network; otherwise no drive command goes out
    SiteProfile site;
    FieldBusImages* busImages = nullptr;  // the value tables
    Images* images = nullptr;  // ModbusAscBytes
    FieldBusState* busState = nullptr;  // the pending drive command
    ModbusLinkOptions* options = nullptr;  // ModbusAscReady
};

class frmModbusAsc : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    enum class Mode { CommPort, SocketServer };

    static constexpr int TickMs = 200;
    static constexpr int SilenceMs = 15000;  // a reply silent this long is abandoned
    static constexpr int MaxNodes = 32;
    static constexpr int NoAnswerLimit = 1000;
    static constexpr quint8 PresetFunction = 10;
    static constexpr quint8 ServerTimeout = 100;
    // The debug file starts afresh past this size.
    static constexpr qint64 DebugFileLimit = 1024 * 1024;

    frmModbusAsc();
    ~frmModbusAsc() override;

    void Bind(ModbusAsciiWiring wiring) { wiring_ = std::move(wiring); }
    // Reads the settings; a link that is off or badly configured unloads
    // itself without a message (the reason is logged). Then the timer runs,
    // the port opens or the server connection starts, and the debug file
    // starts empty.
    void Load() override;
    void Unload();
    // "" when the settings are usable, otherwise the reason.
    QString ReadSettings();
    // Tests use another transport than the serial port.
    void UseLink(ByteLink* link) { link_ = link; }

    // One tick of tmrModbusAsc.
    void Tick();
    // Received characters of the serial line.
    void ComPortRecieve(const QByteArray& bytes);
    // One reply that passed its CRC: address, function, data, CRC.
    void ParseModBus(const QByteArray& bytes);

    bool PortReady() const { return portReady_; }
    const QList<ModbusAscNode>& Nodes() const { return nodes_; }
    int NodeCount() const { return nodeCount_; }
    quint16 RequestCounter() const { return requests_; }
    bool TimerActive() const { return timer_.isActive(); }
    QString DebugFilePath() const;
    QString LastError() const { return lastError_; }

private:
    void InitCommPort();
    void ConnectTCP();
    void SendCommPortRequest();
    void SendSocetServerRequest();
    bool SendFrame(quint8 address, quint8 function, int count, const QByteArray& data);
    // The next due node after the one polled last, or -1.
    int NextDueNode();
    void NoteNoAnswer(quint8 address, qint16 value, bool add);
    void AppendDebugLine(const QString& line);

    ModbusAsciiWiring wiring_;
    Mode mode_ = Mode::CommPort;
    int comPort_ = 0;
    QString commSets_;
    QString host_;
    int remotePort_ = 0;
    QList<ModbusAscNode> nodes_;
    int nodeCount_ = 0;

    std::unique_ptr<SerialPortLink> port_;
    std::unique_ptr<TcpClientLink> socket_;
    ByteLink* link_ = nullptr;
    bool portReady_ = false;
    HexCrc8FrameReceiver receiver_;
    QTimer timer_;
    qint32 linkElapsed_ = 0;
    quint16 requests_ = 0;
    int curNode_ = -1;
    quint8 curAddr_ = 0;
    quint8 lastSentAddr_ = 0;  // address of the frame sent last, poll or command
    QString lastError_;
};

}  // namespace granary
