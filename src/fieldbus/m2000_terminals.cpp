/*
 * Turns the byte streams of several serial weighing terminals into weights in the ScaleData image.
 * Load reads the terminal list, opens a link for each usable entry and starts the silence timer.
 * Arriving bytes go from a link's ReadyRead through Recieve_M2000 into that terminal's own
 * c2000Weight, which keeps its state between calls, so a frame may come in pieces. The timer puts
 * the receiver of a quiet line back to waiting for a frame start, and Unload closes the serial
 * ports and drops the list.
 */
#include "fieldbus/m2000_terminals.h"

#include "link/byte_link.h"
#include "link/serial_port.h"
#include "model/images.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <cmath>

namespace granary {

Q_LOGGING_CATEGORY(lcM2000, "granary.fieldbus.m2000")

namespace {

constexpr char Stx = 2;
constexpr char Cr = 13;
constexpr char Lf = 10;

}  // namespace

void c2000Weight::Receive_M2000(ByteLink& port)
{
    ReceiveBytes(port.ReadAll());
}

void c2000Weight::ReceiveBytes(const QByteArray& bytes)
{
    TimeOutRS = 0;
    for (const char b : bytes) {
        switch (VectReceive) {
        case WaitStx:
            if (b == Stx) {
                text_.clear();
                VectReceive = Collecting;
            }
            break;
        case Collecting:
            if (b == Cr) {
                VectReceive = WaitLf;
            } else if (text_.size() < MaxTextBytes) {
                text_.append(b);
            } else {
                // The 513th text byte discards the whole frame; the rest of it is then skipped
                // until the next STX.
                text_.clear();
                VectReceive = WaitStx;
            }
            break;
        default:
            // Whatever byte follows CR ends the frame, but LF alone delivers it. The state is set
            // back first, so the receiver is ready for the next STX however FrameComplete returns.
            VectReceive = WaitStx;
            if (b == Lf)
                FrameComplete();
            break;
        }
    }
}

void c2000Weight::FrameComplete()
{
    const QString text = FromCp1251(text_).trimmed();
    // Counted before the text is parsed, so frames without a readable weight count too.
    ++numReceive_;
    const QString first = text.section(QLatin1Char(' '), 0, 0);
    // The terminals write the point as their decimal separator.
    bool ok = false;
    const double weight = first.toDouble(&ok);
    if (!ok || !std::isfinite(weight))
        return;
    images_.ScaleData.Set(QVariant(weight), CommNum - 1, 0, 5);
}

frmM2000::frmM2000()
{
    silenceWatch_.setInterval(SilenceWatchMs);
    connect(&silenceWatch_, &QTimer::timeout, this, [this] { tmr_RSTimeout_Timer(); });
}

frmM2000::~frmM2000() = default;

// Works in two passes: the lines are first parsed into a local list, so a malformed one returns
// its reason with ports_ untouched; then the ports are opened. A terminal that can't be opened is
// logged and skipped but keeps its slot, and the result is still "".
QString frmM2000::ReadM2000Ini()
{
    const QString path = FindFileCaseInsensitive(wiring_.programFolder + QStringLiteral("/DATA/zizazoz_e.ini"));
    if (!QFileInfo(path).isFile())
        return SettingsFileMissing(path);
    QFile file(path);
    if (!OpenPlainFile(file))
        return SettingsFileMissing(path);
    IniText ini(file.readAll());
    const QString section = QStringLiteral("M2000");
    bool ok = false;
    const int count = ini.GetIniString(section, QStringLiteral("NumScales")).trimmed().toInt(&ok);
    if (!ok || count <= 0 || count > 0x7FFF)
        return QStringLiteral("No Presence!");
    const QString portError = QStringLiteral("Ошибка при открытии COM-портов");
    std::vector<Terminal> terminals(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const QStringList parts
            = ini.GetIniString(section, QStringLiteral("COM_Param(%1)").arg(i)).split(QLatin1Char(';'));
        if (parts.size() < 2)
            return portError;
        bool isNumber = false;
        const int port = parts[0].trimmed().toInt(&isNumber);
        if (!isNumber || port < -0x8000 || port > 0x7FFF)
            return portError;
        // "3;9600,n,8,1" gives port 3 and settings "9600,n,8,1". The range test above makes the
        // narrowing to qint16 lossless.
        terminals[size_t(i - 1)].port = qint16(port);
        terminals[size_t(i - 1)].settings = parts[1];
    }
    ports_ = std::move(terminals);
    for (int i = 1; i <= count; ++i) {
        Terminal& t = ports_[size_t(i - 1)];
        // The port number is the terminal's row of the scale table as well.
        if (t.port < 1 || t.port > MaxTerminal) {
            qCWarning(lcM2000) << "terminal" << i << "on port" << t.port
                               << "has no place in the scale table (1..32): not opened";
            continue;
        }
        if (size_t(i - 1) < testLinks_.size()) {
            t.link = testLinks_[size_t(i - 1)];
        } else {
            const std::optional<SerialSettings> settings = ParseSerialSettings(t.settings);
            const QString device = ComPortDevice(wiring_.programFolder, t.port);
            auto serial = std::make_unique<SerialPortLink>();
            if (!settings || device.isEmpty() || !serial->Open(device, *settings)) {
                qCWarning(lcM2000) << "terminal" << i << "port" << t.port << t.settings << "not opened"
                                   << serial->ErrorText();
                continue;
            }
            // The handler captures the index, not the Terminal, and Recieve_M2000 checks that
            // index on each call.
            serial->ReadyRead = [this, i] { MSComm_M2000_OnComm(i); };
            // link only borrows the object; serial owns it, and moving the unique_ptr leaves the
            // address valid.
            t.link = serial.get();
            t.serial = std::move(serial);
        }
        // Reached only with a link assigned, so a null receiver marks a terminal that was skipped.
        t.receiver = std::make_unique<c2000Weight>(*wiring_.images);
        t.receiver->CommNum = t.port;
        t.receiver->VectReceive = c2000Weight::WaitStx;
        t.receiver->TimeOutRS = 0;
    }
    return QString();
}

void frmM2000::Load()
{
    lastError_ = ReadM2000Ini();
    if (!lastError_.isEmpty()) {
        qCInfo(lcM2000) << "M2000 terminals off:" << lastError_;
        Unload();
        return;
    }
    SetLoaded(true);
    silenceWatch_.start();
}

void frmM2000::Unload()
{
    silenceWatch_.stop();
    for (Terminal& t : ports_) {
        if (t.serial)
            t.serial->Close();
    }
    ports_.clear();
    SetLoaded(false);
}

int frmM2000::ScalePort(int index) const
{
    return index >= 1 && index <= TerminalCount() ? ports_[size_t(index - 1)].port : 0;
}

bool frmM2000::PortOpen(int index) const
{
    return index >= 1 && index <= TerminalCount() && ports_[size_t(index - 1)].link != nullptr
        && ports_[size_t(index - 1)].link->IsOpen();
}

c2000Weight* frmM2000::Receiver(int index)
{
    return index >= 1 && index <= TerminalCount() ? ports_[size_t(index - 1)].receiver.get() : nullptr;
}

void frmM2000::Recieve_M2000(int index)
{
    if (index < 1 || index > TerminalCount())
        return;
    Terminal& t = ports_[size_t(index - 1)];
    if (!t.receiver || t.link == nullptr)
        return;
    t.silence = 0;
    t.receiver->Receive_M2000(*t.link);
}

// Silence grows by 400 ms a tick, so after the last receipt the ticks give 400, 800 and 1200, and
// the third exceeds the limit of 1000. A half-received frame is abandoned then; its leftover text
// is cleared by the next STX.
void frmM2000::tmr_RSTimeout_Timer()
{
    for (Terminal& t : ports_) {
        t.silence += SilenceWatchMs;
        if (t.silence <= SilenceLimitMs)
            continue;
        t.silence = 0;
        if (t.receiver) {
            t.receiver->TimeOutRS = 0;
            t.receiver->VectReceive = c2000Weight::WaitStx;
        }
    }
}

}  // namespace granary
