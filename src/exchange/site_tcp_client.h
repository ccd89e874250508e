#pragma once
// The start-up window's TCP client to a text server of the site: the weight
// server of project "gurtelev" (port 2541 of the configured host, asked every
// 2.9 s) and the intake server of the truck intake plant (port 17000 of this
// computer). Every other project leaves it idle. The link is set up by
// TCP_Connect and taken down when a query finds it broken.
#include "link/tcp_client_link.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

namespace granary {

class Clock;
class ControllerLink;
struct TruckIntake;
struct ScaleWeightTable;
struct Settings;

class SiteTcpClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int WeightServerPort = 2541;
    static constexpr int IntakeServerPort = 17000;
    // An intake answer line is short; more than this without a line end is not one.
    static constexpr qsizetype MaxLine = 4096;
    // A weight message is what came before 50 ms of quiet, or its first
    // 4096 bytes: a TCP read may hold part of one or more than one.
    static constexpr int WeightMessageQuietMs = 50;
    static constexpr qsizetype MaxWeightMessage = 4096;

    // `settings.TcpHostName` is rewritten in place (lower case, or "LocalHost"):
    // the TCP controller channel reconnects to what it says.
    // `clock` dates the weight records the server sends.
    SiteTcpClient(Settings& settings, ControllerLink& link, ScaleWeightTable& scales, TruckIntake& intake,
        const Clock& clock, QObject* parent = nullptr);

    void TCP_Connect();
    // Sends the text as it is (the caller gives the line end). False when the
    // link is not connected: the text is not sent, the link is reset, and the
    // caller must not wait for an answer.
    bool TCP_QueryData(const QString& query);

    // Empty while the link is not set up.
    QString RemoteHost() const { return remoteHost_; }

    TcpClientLink sckTCP;
    // The scale label of the main window ("gurtelev"): green while queries
    // go out, red once one found the link down; -1 = the label's own colour.
    qint32 labScalBackColor = -1;
    // This computer's name as the network knows it; a configured host of the
    // same name means this computer.
    QString LocalHostName;
    // The servers' ports; the tests point them at their own listeners.
    int weightServerPort = WeightServerPort;
    int intakeServerPort = IntakeServerPort;

private:
    void TCP_Reset();
    void OnReadyRead();
    void TakeWeightMessage();
    void TakeLocalHostName();

    Settings& settings_;
    ControllerLink& link_;
    ScaleWeightTable& scales_;
    TruckIntake& intake_;
    const Clock& clock_;
    QString remoteHost_;
    QByteArray lineBuffer_;
    QTimer weightQuiet_;
};

}  // namespace granary
