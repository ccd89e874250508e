#pragma once
// Weighing terminals of the second type on one serial line
// (DATA/<ProjectName>_ASWIK.ini). A terminal speaks one of two versions:
// version 3 answers the binary request "vurp" + address with its weight in a
// short frame checked by a 16-bit sum; version 5 speaks "$"-framed text lines
// with an XOR check and wants a challenge-and-response login before it gives
// its weight. The terminals only answer, so they are polled one at a time in
// rotation, every "SSPeriodicity" ms at the poll timer's 200 ms steps.
//
// The version-3 answer header and the version-5 response keys are secrets of
// the terminal family: they are settings ([KEYS]) without defaults, never
// logged, and a terminal whose version lacks them is not asked.
#include "fieldbus/field_bus_window.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>

namespace granary {

class ByteLink;
class SerialPortLink;
struct FieldBusImages;

struct AswikWiring
{
    QString programFolder;
    QString projectName;
    FieldBusImages* images = nullptr;  // AswikWeight, AswikState, AswikText, AswikNoReply
};

class frmASWIK : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 200;
    static constexpr int SendDelayMs = 100;
    static constexpr int SilenceResetMs = 15000;
    static constexpr int MissLimit = 1000;
    static constexpr int MaxAddress = 32;
    static constexpr int MaxLineBytes = 512;
    // The exchange log starts afresh past this size instead of growing all run.
    static constexpr qint64 LogLimitBytes = 1024 * 1024;
    enum class Transport { None, CommPort, SocetServer };

    frmASWIK();
    ~frmASWIK() override;

    void Bind(AswikWiring wiring) { wiring_ = std::move(wiring); }
    // Reads the settings; without them (or with a fault in them) the window
    // unloads without a message and the reason goes to the log.
    void Load() override;
    void Unload();
    // Tests use another transport than the serial port.
    void UseLink(ByteLink* link) { link_ = link; }

    // The window's steps.
    void SendCommPortRequest3();
    void RecieveAswik3(const QByteArray& bytes);
    void ParseAswik(const QByteArray& frame);
    static QByteArray MakeAswikPack(quint8 address, quint8 command);
    void InitXorConst_ASWIK5();
    void SendCommPortRequest5();
    void RecieveAswik5(const QByteArray& bytes);

    // Its events: the poll timer, the send timer, the port's receive event.
    void tmrAswikAsc_Timer();
    void TimerSendMsg_Timer();
    void MSCommAswik_OnComm(const QByteArray& bytes);

    // The request line of a body: "$" body "*" XOR in hex, CR LF.
    static QByteArray MakeAswik5Line(const QString& body);
    static bool CheckAswik5Checksum(const QByteArray& bytes, int length);

    Transport TypeCommunication() const { return transport_; }
    const QVector<quint8>& NodeAddresses() const { return nodeAddresses_; }
    const QVector<qint16>& NodeTypes() const { return nodeTypes_; }
    int NodeCount() const { return nodeCount_; }
    int Periodicity() const { return periodicity_; }
    bool PortOk() const { return portOk_; }
    bool SendPending() const { return sendTimer_.isActive(); }
    int SendDelay() const { return sendTimer_.interval(); }
    int PollInterval() const { return pollTimer_.interval(); }
    QString LogPath() const;
    QString LastError() const { return lastError_; }

private:
    bool ReadAswikIni();
    void OpenAswikPort(int comPort, const QString& settings);
    QByteArray MakeAswik5Frame(const QString& body, const QString& logged = {});
    void ParseAswik5Answer(const QString& text);
    void StartSendTimer();
    void CountMiss(int address);
    void Write(const QByteArray& bytes);
    void StartLog();
    void AppendLog(const QString& line);
    bool KeysFor(int version) const;

    AswikWiring wiring_;
    std::unique_ptr<SerialPortLink> port_;
    ByteLink* link_ = nullptr;
    QTimer pollTimer_;
    QTimer sendTimer_;
    Transport transport_ = Transport::None;
    int comPort_ = 0;
    QString comSettings_;
    QVector<quint8> nodeAddresses_;
    QVector<qint16> nodeTypes_;
    int nodeCount_ = 0;
    int periodicity_ = 0;
    int nodeIndex_ = 0;
    int lastNode_ = 0;
    quint8 polledAddress_ = 0;
    int periodTime_ = 0;
    bool portOk_ = false;
    bool writeFailed_ = false;
    int rxState3_ = -4;
    int rxState5_ = 0;
    qint32 silenceTime3_ = 0;
    qint32 silenceTime5_ = 0;
    int pollPhase_ = 0;
    // The login is each terminal's own: one terminal's grant opens no other.
    std::array<qint16, MaxAddress> accessGranted_ {};
    QByteArray pendingPacket_;
    QByteArray frame3_;
    int length3_ = 0;
    int sum3_ = 0;
    int count3_ = 0;
    QByteArray line5_;
    std::optional<QByteArray> answerHeader3_;
    QStringList keyTexts_;
    std::optional<std::array<quint32, 3>> responseKeys_;
    QString lastError_;
};

}  // namespace granary
