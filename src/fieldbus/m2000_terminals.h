#pragma once
// M2000 weighing terminals ("M2000" of zizazoz_e.ini): each sends its weight
// unasked on a serial port of its own, as STX, a text of at most 512 bytes
// whose first word is the weight, CR, LF. The terminal's number is its port
// number and selects its entry ScaleData(n - 1, 0, 5), which the scan shows.
// Nothing is ever sent to a terminal.
#include "fieldbus/field_bus_window.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace granary {

class ByteLink;
class SerialPortLink;
struct Images;

// The frame receiver of one port.
class c2000Weight
{
public:
    static constexpr int MaxTextBytes = 512;
    enum State : qint16 { WaitStx = 0, Collecting = 1, WaitLf = 2 };

    explicit c2000Weight(Images& images)
        : images_(images)
    {
    }

    // Takes the waiting bytes of its port through the receiver.
    void Receive_M2000(ByteLink& port);
    void ReceiveBytes(const QByteArray& bytes);

    qint16 TimeOutRS = 0;
    qint16 VectReceive = WaitStx;
    qint16 CommNum = 0;
    qint16 NumReceive() const { return numReceive_; }

private:
    void FrameComplete();

    Images& images_;
    QByteArray text_;
    qint16 numReceive_ = 0;
};

struct M2000Wiring
{
    QString programFolder;
    Images* images = nullptr;  // ScaleData
};

class frmM2000 : public QObject, public FieldBusWindow
{
    Q_OBJECT
public:
    static constexpr int SilenceWatchMs = 400;
    static constexpr int SilenceLimitMs = 1000;
    static constexpr int MaxTerminal = 32;

    frmM2000();
    ~frmM2000() override;

    void Bind(M2000Wiring wiring) { wiring_ = std::move(wiring); }
    // Reads the terminals and opens their ports; with none configured, or a
    // malformed line, the window unloads without a message (the reason is logged).
    void Load() override;
    void Unload();
    // Tests put their own transports in place of the ports, by terminal order.
    void UseLinks(std::vector<ByteLink*> links) { testLinks_ = std::move(links); }

    // "" when the terminals are read and their ports opened, else the reason.
    QString ReadM2000Ini();
    // The receive step of port index (1..N).
    void Recieve_M2000(int index);
    void MSComm_M2000_OnComm(int index) { Recieve_M2000(index); }
    void tmr_RSTimeout_Timer();

    int TerminalCount() const { return int(ports_.size()); }
    // Port number of terminal i (1..N) and whether its port is open.
    int ScalePort(int index) const;
    bool PortOpen(int index) const;
    c2000Weight* Receiver(int index);
    bool SilenceWatchActive() const { return silenceWatch_.isActive(); }
    QString LastError() const { return lastError_; }

private:
    struct Terminal
    {
        qint16 port = 0;
        QString settings;
        std::unique_ptr<SerialPortLink> serial;
        ByteLink* link = nullptr;
        std::unique_ptr<c2000Weight> receiver;
        qint32 silence = 0;
    };

    M2000Wiring wiring_;
    std::vector<Terminal> ports_;  // terminal i at index i - 1
    std::vector<ByteLink*> testLinks_;
    QTimer silenceWatch_;
    QString lastError_;
};

}  // namespace granary
