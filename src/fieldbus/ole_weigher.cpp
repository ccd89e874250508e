/*
 * Polls the weighers one at a time through a WeigherServer session and writes weight, gate and
 * bottom state into the arrays of the wiring. Each ReadOleWgtSRV call opens a session, handles the
 * weigher next_ points to and disconnects. A reading or a failed connection moves on to the next
 * weigher, while a reported error code keeps the turn. An in-process server with a table of
 * weighers offers the same interface without a remote computer.
 */
#include "fieldbus/ole_weigher.h"

#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcOleWeigher, "granary.fieldbus.oleweigher")

namespace {

// Refers to the server's table without owning it, so the InProcessWeigherServer must outlive its
// sessions.
class InProcessWeigherSession : public WeigherServer
{
public:
    explicit InProcessWeigherSession(InProcessWeigherServer& table)
        : table_(table)
    {
    }

    void SetHost(const QString& host) override { host_ = host; }
    void SetDevice(qint32 device) override { device_ = device; }
    bool Connect() override
    {
        // Host names are compared without regard to case; an empty host or an unknown device
        // refuses the connection.
        if (host_.isEmpty() || host_.compare(table_.host, Qt::CaseInsensitive) != 0
            || table_.weighers.count(device_) == 0)
            return false;
        connected_ = true;
        ++table_.connects;
        return true;
    }
    bool isConnected() const override { return connected_; }
    bool GetWeightStatus() override
    {
        if (!connected_)
            return false;
        const auto it = table_.weighers.find(device_);
        if (it == table_.weighers.end())
            return false;
        // Copies the entry, so the getters give one consistent reading even if the table changes
        // afterwards.
        status_ = it->second;
        return true;
    }
    qint32 errorCode() const override { return status_.errorCode; }
    double Weight() const override { return status_.weight; }
    qint16 ZaslonkaStatus() const override { return status_.gate; }
    qint16 DnoStatus() const override { return status_.bottom; }
    void Disconnect() override
    {
        // The poll also disconnects after a failed Connect; such calls are not counted.
        if (connected_)
            ++table_.disconnects;
        connected_ = false;
    }

private:
    InProcessWeigherServer& table_;
    QString host_;
    qint32 device_ = 0;
    bool connected_ = false;
    InProcessWeigherServer::Weigher status_;
};

}  // namespace

std::unique_ptr<WeigherServer> InProcessWeigherServer::Create()
{
    // Null stands for a missing server, and the poll then marks the weigher unreachable.
    if (!available)
        return nullptr;
    return std::make_unique<InProcessWeigherSession>(*this);
}

frmOLE_WGT::frmOLE_WGT()
{
    timer1_.setInterval(PollIntervalMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void frmOLE_WGT::Load()
{
    // The weigher computer differs per site: without its name no poll can
    // reach a weigher, and each one fails as with a missing server.
    const QString path = FindFileCaseInsensitive(wiring_.programFolder + QStringLiteral("/DATA/zizazoz_e.ini"));
    // Read only here, so a changed host takes effect with the next Load.
    host_ = CIniFile().GetIniString(path, QStringLiteral("OLE_WGT"), QStringLiteral("Host")).trimmed();
    if (host_.isEmpty())
        qCWarning(lcOleWeigher) << "[OLE_WGT] Host is not set: every weigher poll fails";
    SetLoaded(true);
    timer1_.start();
}

void frmOLE_WGT::Unload()
{
    timer1_.stop();
    SetLoaded(false);
}

void frmOLE_WGT::Unreachable(int n)
{
    (*wiring_.gateStates)[size_t(n - 1)] = UnreachableState;
    (*wiring_.bottomStates)[size_t(n - 1)] = UnreachableState;
    (*wiring_.weights)[size_t(n - 1)] = UnreachableWeight;
    // Passes the turn on, so one dead weigher does not hold up the others.
    next_ = n + 1;
}

void frmOLE_WGT::ReadOleWgtSRV()
{
    if (!wiring_.weights || !wiring_.gateStates || !wiring_.bottomStates)
        return;
    int n = next_;
    // Past the last weigher, or before the first, the round starts again at 1.
    if (n > OleWeighers || n < 1)
        n = 1;
    std::unique_ptr<WeigherServer> server = host_.isEmpty() || !wiring_.createServer ? nullptr : wiring_.createServer();
    if (!server)
        return Unreachable(n);
    server->SetHost(host_);
    server->SetDevice(n);
    if (!server->Connect()) {
        // Disconnects on each way out once Connect has been tried.
        server->Disconnect();
        return Unreachable(n);
    }
    if (!server->GetWeightStatus()) {
        server->Disconnect();
        return Unreachable(n);
    }
    const qint32 code = server->errorCode();
    // The arrays keep their previous values while the weigher reports an error.
    if (code != 0) {
        server->Disconnect();
        next_ = n;  // the same weigher is asked again
        // A lasting error is told once, not on every tick.
        if (shownError_ != code && wiring_.dialogs != nullptr)
            wiring_.dialogs->Notify(QStringLiteral("ОШИБКА") + QString::number(code));
        // Code 7 on two polls running is shown once; a following 9 is shown again.
        shownError_ = code;
        return;
    }
    (*wiring_.weights)[size_t(n - 1)] = server->Weight();
    (*wiring_.gateStates)[size_t(n - 1)] = server->ZaslonkaStatus();
    (*wiring_.bottomStates)[size_t(n - 1)] = server->DnoStatus();
    server->Disconnect();
    // After a good reading the same code counts as new and is shown again.
    shownError_.reset();
    next_ = n + 1;
}

}  // namespace granary
