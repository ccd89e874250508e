#pragma once
// TCP channel 3: the second branch of controllers, boards that report their
// inputs as one byte per card. The branch is polled with one broadcast every
// 800 ms; the answers fill the byte image InputBytes2, which the scan unpacks.
// The channel configures itself from section TCP_BRANCH_2 of zizazoz_e.ini
// and stays unloaded when the section is missing, disabled or faulty.
#include "link/tcp_link_window.h"

namespace granary {

class ControllerLink;
struct Images;
struct Settings;

class frmWinSoc3 : public TcpLinkWindow
{
    Q_OBJECT
public:
    static constexpr int StatusRequestMs = 800;
    static constexpr char Section[] = "TCP_BRANCH_2";

    frmWinSoc3(const Settings& settings, ControllerLink& link, Images& images, const Clock& clock,
        QString programFolder, const bool& tcpLogEnabled, QObject* parent = nullptr);

    // Reads the configuration; a fault text is logged and the window stays unloaded.
    bool Load() override;
    void Unload() override;

    // Empty on success, else why the branch is not used.
    QString ReadIniFile_WinSoc3();
    void TCP_CadrInterprBLM64(const QByteArray& frame);
    void GetStatusCanals_3(const QByteArray& frame);
    // Input answers of the branch carry nothing the station uses.
    void Monitor_3(const QByteArray&) { }
    // One tick of timStatReq: the broadcast poll of every board.
    void timStatReq_Timer();

    QTimer timStatReq;
    bool LinkConfigured = false;
    // Boards the scan unpacks from InputBytes2.
    qint16 InputBytes2Count = 0;

protected:
    QString Host() const override { return host_; }
    int Port() const override { return port_; }
    bool Interpreting() const override { return LinkConfigured; }
    bool LogsRequests() const override { return true; }
    void Interpret(const QByteArray& frame) override { TCP_CadrInterprBLM64(frame); }

private:
    ControllerLink& link_;
    Images& images_;
    QString programFolder_;
    QString host_;
    qint16 port_ = 0;
};

}  // namespace granary
