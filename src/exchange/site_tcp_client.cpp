/*
 * Connects to the site's text server, which the site profile makes a weight server or an intake
 * server, and cuts the incoming stream into messages. TCP_Connect fills remoteHost_, and while
 * that is filled no second connection is opened. OnReadyRead gathers bytes in lineBuffer_, from
 * which weight text is cut by a pause or by size and intake text by CR LF. A query on a broken
 * link goes through TCP_Reset, which empties remoteHost_ so that the next TCP_Connect can dial
 * again.
 */
#include "exchange/site_tcp_client.h"

#include "exchange/truck_intake.h"
#include "exchange/weight_display.h"
#include "link/controller_link.h"
#include "model/settings.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/vb_color.h"

#include <QHostInfo>
#include <QLoggingCategory>

namespace granary {

Q_LOGGING_CATEGORY(lcSiteLink, "granary.link.site")

namespace {

const QLatin1String LocalHost("LocalHost");

}  // namespace

SiteTcpClient::SiteTcpClient(Settings& settings, ControllerLink& link, ScaleWeightTable& scales,
    TruckIntake& intake, const Clock& clock, QObject* parent)
    : QObject(parent)
    , LocalHostName(QHostInfo::localHostName())
    , settings_(settings)
    , link_(link)
    , scales_(scales)
    , intake_(intake)
    , clock_(clock)
{
    sckTCP.ReadyRead = [this] { OnReadyRead(); };
    // The tail of a broken connection must not be joined to the first bytes of the next.
    // remoteHost_ stays filled, so the link is dialled again only after TCP_QueryData has reset
    // it.
    sckTCP.Disconnected = [this] { lineBuffer_.clear(); };
    weightQuiet_.setSingleShot(true);
    weightQuiet_.setInterval(WeightMessageQuietMs);
    connect(&weightQuiet_, &QTimer::timeout, this, [this] { TakeWeightMessage(); });
}

void SiteTcpClient::TakeWeightMessage()
{
    // A call from OnReadyRead on a full buffer may find the timer still running from an earlier
    // read.
    weightQuiet_.stop();
    if (lineBuffer_.isEmpty())
        return;
    // With 5000 bytes waiting, 4096 are handed on now and the other 904 after the next quiet
    // spell.
    const QByteArray message = lineBuffer_.left(MaxWeightMessage);
    lineBuffer_.remove(0, message.size());
    RxDataMsg(scales_, link_, FromCp1251(message), clock_.Now());
    if (!lineBuffer_.isEmpty())
        weightQuiet_.start();
}

void SiteTcpClient::TakeLocalHostName()
{
    QString& host = settings_.TcpHostName;
    host = host.toLower();
    // With this computer named PLANT-1, a configured Plant-1 becomes LocalHost; another name just
    // stays in lower case.
    if (host.compare(LocalHostName, Qt::CaseInsensitive) == 0)
        host = LocalHost;
}

void SiteTcpClient::TCP_Connect()
{
    const SiteProfile& site = settings_.Site;
    if (site.HasWeightServerLink()) {
        scales_.SetNoData();
        if (!remoteHost_.isEmpty() || settings_.TcpHostName.isEmpty())
            return;
        TakeLocalHostName();
        remoteHost_ = settings_.TcpHostName;
        lineBuffer_.clear();
        sckTCP.ConnectTo(remoteHost_, weightServerPort);
        // The weight display's three fields are set up on the controller
        // link, whatever becomes of this connection.
        link_.SendFrame({ 24, 3, 0, 4, 56, 1, 1, 8 });
        link_.SendFrame({ 24, 3, 0, 4, 56, 2, 2, 8 });
        link_.SendFrame({ 24, 3, 0, 4, 56, 3, 1, 8 });
        return;
    }
    if (site.HasIntakeServerLink()) {
        if (!remoteHost_.isEmpty())
            return;
        TakeLocalHostName();
        // The configured host only switches the link on: the intake server
        // always runs on this computer.
        if (settings_.TcpHostName.isEmpty())
            return;
        remoteHost_ = LocalHost;
        lineBuffer_.clear();
        sckTCP.ConnectTo(remoteHost_, intakeServerPort);
    }
}

void SiteTcpClient::TCP_Reset()
{
    if (remoteHost_.isEmpty())
        return;
    if (settings_.Site.HasWeightServerLink()) {
        // SetNoData comes first, so that the display is sent from the table as it stands without
        // the link.
        scales_.SetNoData();
        SendWeightDisplay(scales_, link_);
    }
    sckTCP.Close();
    remoteHost_.clear();
    lineBuffer_.clear();
}

bool SiteTcpClient::TCP_QueryData(const QString& query)
{
    const bool gurtelev = settings_.Site.HasWeightServerLink();
    if (sckTCP.IsConnected()) {
        if (gurtelev)
            labScalBackColor = VbGreen;
        sckTCP.Write(ToCp1251(query));
        return true;
    }
    if (gurtelev)
        labScalBackColor = VbRed;
    TCP_Reset();
    return false;
}

void SiteTcpClient::OnReadyRead()
{
    const QByteArray bytes = sckTCP.ReadAll();
    const SiteProfile& site = settings_.Site;
    if (site.HasWeightServerLink()) {
        lineBuffer_.append(bytes);
        if (lineBuffer_.size() >= MaxWeightMessage)
            TakeWeightMessage();
        else
            weightQuiet_.start();
        return;
    }
    if (!site.HasIntakeServerLink())
        return;
    // One answer per line, ended by CR LF, however the stream cuts it.
    lineBuffer_.append(bytes);
    qsizetype end;
    // One read can end several lines: of "a CR LF b CR LF c", a and b are taken and c waits for
    // its end.
    while ((end = lineBuffer_.indexOf("\r\n")) >= 0) {
        const QString line = FromCp1251(lineBuffer_.left(end));
        lineBuffer_.remove(0, end + 2);
        TakeServerAnswer(intake_, line);
    }
    // Only the unfinished tail is measured, as whole lines have been taken out above.
    if (lineBuffer_.size() > MaxLine) {
        qCWarning(lcSiteLink) << "intake server sent" << lineBuffer_.size() << "bytes without a line end; dropped";
        lineBuffer_.clear();
    }
}

}  // namespace granary
