/*
 * Runs the second controller branch over its own TCP channel: it reads the settings, polls all
 * boards on a timer and copies the answers into the byte image InputBytes2. Load must read the ini
 * file first, because the base class gets host, port and the permission to interpret from the
 * fields filled there. Received frames enter at TCP_CadrInterprBLM64, which sorts them by type;
 * the status answers go on to GetStatusCanals_3, which writes one image row per board and one
 * column per card.
 */
#include "link/byte_board_branch.h"

#include "link/controller_frame.h"
#include "link/controller_link.h"
#include "link/network_answers.h"
#include "model/images.h"
#include "model/settings.h"
#include "util/ini_file.h"
#include "util/file_lookup.h"
#include "util/vb.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <optional>

namespace granary {

Q_DECLARE_LOGGING_CATEGORY(lcTcpLink)

namespace {

constexpr int BoardCards = 8;  // cards 1..8 of a board carry inputs
constexpr int GroupBoards = 4;  // a group answer covers four consecutive boards
constexpr int GroupBlock = 16;  // data bytes per board in a group answer; 8..15 unused
constexpr int AllBoards = 30;  // boards in the answer to the broadcast poll

}  // namespace

frmWinSoc3::frmWinSoc3(const Settings& settings, ControllerLink& link, Images& images, const Clock& clock,
    QString programFolder, const bool& tcpLogEnabled, QObject* parent)
    : TcpLinkWindow(QStringLiteral("frmWinSoc3"), link.Tcp3SendQueue, clock, programFolder, settings.ProjectName,
        tcpLogEnabled, parent)
    , link_(link)
    , images_(images)
    , programFolder_(std::move(programFolder))
{
    // The timer is only prepared here; polling begins in Load once the configuration has been
    // accepted.
    timStatReq.setInterval(StatusRequestMs);
    connect(&timStatReq, &QTimer::timeout, this, [this] { timStatReq_Timer(); });
}

bool frmWinSoc3::Load()
{
    const QString fault = ReadIniFile_WinSoc3();
    if (!fault.isEmpty()) {
        // The station works without the branch; the reason is kept in the log.
        if (fault == QLatin1String("Disabled"))
            qCInfo(lcTcpLink) << "frmWinSoc3: second branch disabled";
        else
            qCWarning(lcTcpLink).noquote() << "frmWinSoc3: second branch not loaded:" << fault;
        // Load can also be called on a running window, so a configuration that is now refused
        // stops the polling too.
        Unload();
        return false;
    }
    TcpLinkWindow::Load();
    timStatReq.start();
    return true;
}

void frmWinSoc3::Unload()
{
    // Polling stops before the base class unloads, so no further tick queues a request for a
    // channel being taken down.
    timStatReq.stop();
    TcpLinkWindow::Unload();
}

// Fills host_ and port_ as it goes, but sets InputBytes2Count and LinkConfigured only after every
// key has passed. The returned text is the reason for the log; the word Disabled marks a
// deliberate switch-off, which Load logs as information and not as a warning.
QString frmWinSoc3::ReadIniFile_WinSoc3()
{
    const QString file = FindFileCaseInsensitive(programFolder_ + QStringLiteral("/DATA/zizazoz_e.ini"));
    if (!QFileInfo(file).isFile())
        return QStringLiteral("Отсутствует  файл ") + file + QStringLiteral("  РАБОТА НЕВОЗМОЖНА!");
    const QString section = QLatin1String(Section);
    const QString f1 = QStringLiteral("В файле ") + file + QLatin1Char('\r') + QStringLiteral("в секции [") + section
        + QStringLiteral("] ошибки!!");
    const QString f2 = QStringLiteral("В файле ") + file + QLatin1Char('\r') + QStringLiteral("в секции [") + section
        + QStringLiteral("] неправильные параметры (CommSettings)!!");

    const CIniFile ini;
    // The comparison is exact: "true" or "1" leaves the branch disabled.
    if (ini.GetIniString(file, section, QStringLiteral("Enabled")) != QLatin1String("True"))
        return QStringLiteral("Disabled");
    const QString host = ini.GetIniString(file, section, QStringLiteral("HostName"));
    if (host.isEmpty())
        return f1;
    host_ = host;

    // A number key: nullopt (F1) when not a number; a number that does not
    // fit 16 bits is a conversion fault (F2).
    enum class Key { Ok, NotNumber, Overflow };
    // The target is written only on Ok. A port is held in 16 signed bits too, so 40000 ends as
    // Overflow and the branch is refused with f2.
    auto number = [&](const char* key, qint16& out) {
        const QString text = ini.GetIniString(file, section, QLatin1String(key));
        if (!IsNumeric(text))
            return Key::NotNumber;
        const std::optional<double> v = ParseNumber(text);
        const std::optional<qint16> n = v ? CInt(*v) : std::nullopt;
        if (!n)
            return Key::Overflow;
        out = *n;
        return Key::Ok;
    };
    qint16 subNet = 0;
    qint16 count = 0;
    // SubNet is only checked, its value is not kept; still, a missing or non-numeric one refuses
    // the branch.
    for (auto [key, target] : { std::pair { "RemotePort", &port_ }, std::pair { "SubNet", &subNet },
             std::pair { "NumContrInSystem_3", &count } }) {
        switch (number(key, *target)) {
        case Key::Ok:
            break;
        case Key::NotNumber:
            return f1;
        case Key::Overflow:
            return f2;
        }
    }
    InputBytes2Count = count;
    LinkConfigured = true;
    return {};
}

void frmWinSoc3::timStatReq_Timer()
{
    // Dropped by the sender while the channel is not connected.
    link_.SendFrame3({ ControllerAddress::Broadcast, 1, 0, quint8(FrameType::Net), NetCommand::PollAll, 0 });
}

void frmWinSoc3::TCP_CadrInterprBLM64(const QByteArray& frame)
{
    if (frame.size() < FrameHeaderSize)
        return;
    AnswerTargets& t = link_.Targets();
    // Any frame with a full header counts as a sign of life, even one whose type is ignored below.
    // The watchdog and the indicator are the shared ones in the link's targets.
    t.rxWatchdog = 0;
    t.indicators.lblNetBackColor = VbGreen;
    switch (static_cast<FrameType>(static_cast<quint8>(frame[3]))) {
    case FrameType::NetStatus:
        RxGroupFrame(frame, t);
        RxGroupLevels(frame, t);
        return;
    case FrameType::Io:
        Monitor_3(frame);
        return;
    case FrameType::Net:
        GetStatusCanals_3(frame);
        return;
    default:
        return;
    }
}

// Boards are numbered from 1 in the frame and from 0 in the image. A refused answer leaves the
// image untouched, so the previous inputs stay in force.
void frmWinSoc3::GetStatusCanals_3(const QByteArray& frame)
{
    if (frame.size() < FrameHeaderSize)
        return;
    const int node = static_cast<quint8>(frame[2]);
    const int command = static_cast<quint8>(frame[4]);
    const int dataCount = static_cast<int>(frame.size()) - FrameHeaderSize;
    auto data = [&frame](int j) { return static_cast<quint8>(frame[FrameHeaderSize + j]); };
    auto& image = images_.InputBytes2;
    // Node 0 is no board, and a board answer without its eight card bytes is
    // incomplete: both are ignored like the short group and broadcast answers.
    switch (command) {
    case NetCommand::PollNode:
        if (node < 1 || node >= 32 || dataCount < BoardCards)
            return;
        for (int k = 0; k < BoardCards; ++k)
            image.Set(data(k), node - 1, k);
        return;
    case NetCommand::PollGroup4:
        if (node < 1 || node >= 32 || dataCount < GroupBoards * GroupBlock)
            return;
        // The node in the header is the first board of the group. With node 5, b = 2 reads data
        // bytes 32..39 into row 6; the other eight bytes of each block are skipped.
        for (int b = 0; b < GroupBoards; ++b) {
            for (int k = 0; k < BoardCards; ++k)
                image.Set(data(GroupBlock * b + k), node - 1 + b, k);
        }
        return;
    case NetCommand::PollAll:
        // The broadcast answer has no gaps between boards: board c starts at byte 8 * c, so the
        // loop reads bytes 0..239 of the 248 demanded here. The node is not looked at.
        if (dataCount < 248)
            return;
        for (int c = 0; c < AllBoards; ++c) {
            for (int k = 0; k < BoardCards; ++k)
                image.Set(data(BoardCards * c + k), c, k);
        }
        return;
    default:
        return;
    }
}

}  // namespace granary
