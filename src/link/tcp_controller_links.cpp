/*
 * Ties the two TCP channels to the shared settings and the controller link. Each constructor hands
 * the base its channel's send queue; the base's timer and socket events then call back here for
 * the host, the port, the control switch and the handling of a frame.
 */
#include "link/tcp_controller_links.h"

#include "link/controller_link.h"
#include "model/settings.h"

namespace granary {

// The base keeps the project name and the log switch by reference, as this class keeps the
// settings and the link, so they must outlive the window.
frmWinSoc::frmWinSoc(const Settings& settings, ControllerLink& link, const Clock& clock, QString programFolder,
    const bool& tcpLogEnabled, QObject* parent)
    : TcpLinkWindow(QStringLiteral("frmWinSoc"), link.Tcp1SendQueue, clock, std::move(programFolder),
        settings.ProjectName, tcpLogEnabled, parent)
    , settings_(settings)
    , link_(link)
{
}

void frmWinSoc::TCP_CadrInterpr(const QByteArray& frame)
{
    link_.Dispatch(frame);
}

QString frmWinSoc::Host() const
{
    return settings_.TcpHostName;
}

bool frmWinSoc::Interpreting() const
{
    return settings_.TcpControlEnabled;
}

frmWinSoc2::frmWinSoc2(const Settings& settings, ControllerLink& link, const Clock& clock, QString programFolder,
    const bool& tcpLogEnabled, QObject* parent)
    : TcpLinkWindow(QStringLiteral("frmWinSoc2"), link.Tcp2SendQueue, clock, std::move(programFolder),
        settings.ProjectName, tcpLogEnabled, parent)
    , settings_(settings)
    , link_(link)
{
}

void frmWinSoc2::TCP_CadrInterpr(const QByteArray& frame)
{
    link_.Dispatch(frame);
}

QString frmWinSoc2::Host() const
{
    return settings_.HostNameMnemo;
}

int frmWinSoc2::Port() const
{
    // Read at connection time, so a changed port affects the next connect, not a live one.
    return settings_.RemotePortMnemo;
}

bool frmWinSoc2::Interpreting() const
{
    return settings_.TcpControlEnabled;
}

}  // namespace granary
