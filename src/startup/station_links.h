#pragma once
// The station's hidden link windows and their site partners: TCP channels 1
// to 3 of the controller protocol, the second serial port, the site TCP
// client of the start-up window and the two-socket board link. They are built
// with the station and stay idle until the start-up loads the ones its files ask for.
#include "exchange/remote_command_server.h"
#include "exchange/truck_intake.h"
#include "exchange/station_sharing.h"
#include "exchange/weight_display.h"
#include "link/byte_board_branch.h"
#include "exchange/second_port.h"
#include "exchange/site_link_dorv2.h"
#include "exchange/site_tcp_client.h"
#include "link/tcp_controller_links.h"
#include "exchange/dalsk_scale.h"

#include <QString>

namespace granary {

class Clock;
class ControllerLink;
class Station;
struct DisplayBoardLink;
struct Settings;
struct Tables;

class StationLinks
{
public:
    // `branch2ControllerCount` receives the number of boards of the second
    // branch once its channel is configured; `board` is filled by the board link.
    StationLinks(Settings& settings, Tables& tables, ControllerLink& link, DisplayBoardLink& board,
        TruckIntake& intake, qint16& branch2ControllerCount, const Clock& clock, const QString& programFolder);
    StationLinks(const StationLinks&) = delete;
    StationLinks& operator=(const StationLinks&) = delete;
    ~StationLinks();

    // The hex log of the blocks sent on TCP channels 1 and 3; no setting
    // switches it on.
    bool TcpLogEnabled = false;

    // State of the site partners of the links.
    ScaleWeightTable Scales;
    TruckIntake& Intake;  // the plant's, whose answers the site client receives
    DalskScale ob_Dalsk;
    StationSharing Sharing;

    // The remote command server; the main window's load opens it.
    RemoteCommandServer Remote;

    frmWinSoc WinSoc;
    frmWinSoc2 WinSoc2;
    frmWinSoc3 WinSoc3;
    SecondPort Com2;
    SiteTcpClient SiteClient;
    frmWinSocDorv2 WinSocDorv2;

    void LoadWinSoc3();
    // Closes every link (program end).
    void UnloadAll();

private:
    qint16& branch2ControllerCount_;
};

// Acts on what the start-up found due: the TCP channels and the second port
// that control.ini and zizazoz_e.ini ask for, the board link of "dorv2" and
// "dorv3", the site TCP client, the "DALSK" scale port and the 3 s exchange
// with the other stations. Called once the start-up sequence has read the
// project (its site-link step done).
void LoadLinkWindows(Station& station);
// Lets the exchange with the other stations hand their route commands to the
// route sequencing and its rejections to the daily log.
void InstallRemoteRouteCommands(Station& station);
// Lets the remote command server switch the served equipment with the
// operator's single-machine commands, and the shared notices of the other
// stations put items into repair and reload their sensors.
void InstallRemoteCommandHooks(Station& station);
void InstallNewsHooks(Station& station);
// The main window's unload at program end.
void UnloadLinkWindows(Station& station);

}  // namespace granary
