#pragma once
// TCP channel 1 (the controller network through its gateway, instead of the
// serial line) and TCP channel 2 (the hardware mimic-panel board). Both hand
// every received frame to the same interpreters as the serial line, and only
// while controller frames go over TCP.
#include "link/tcp_link_window.h"

namespace granary {

class ControllerLink;
struct Settings;

class frmWinSoc : public TcpLinkWindow
{
    Q_OBJECT
public:
    static constexpr int RemotePort = 1001;

    frmWinSoc(const Settings& settings, ControllerLink& link, const Clock& clock, QString programFolder,
        const bool& tcpLogEnabled, QObject* parent = nullptr);

    void TCP_CadrInterpr(const QByteArray& frame);

    // The gateway's fixed port; the tests point it at their own listener.
    int remotePort = RemotePort;

protected:
    // The shared host text as it stands now: the site links may rewrite it.
    QString Host() const override;
    int Port() const override { return remotePort; }
    bool Interpreting() const override;
    bool LogsRequests() const override { return true; }
    void Interpret(const QByteArray& frame) override { TCP_CadrInterpr(frame); }

private:
    const Settings& settings_;
    ControllerLink& link_;
};

class frmWinSoc2 : public TcpLinkWindow
{
    Q_OBJECT
public:
    frmWinSoc2(const Settings& settings, ControllerLink& link, const Clock& clock, QString programFolder,
        const bool& tcpLogEnabled, QObject* parent = nullptr);

    void TCP_CadrInterpr(const QByteArray& frame);

protected:
    QString Host() const override;
    int Port() const override;
    // The channel-1 switch governs this channel too.
    bool Interpreting() const override;
    bool LogsRequests() const override { return false; }
    void Interpret(const QByteArray& frame) override { TCP_CadrInterpr(frame); }

private:
    const Settings& settings_;
    ControllerLink& link_;
};

}  // namespace granary
