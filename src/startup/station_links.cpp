/*
 * Holds the station's communication links together and ties them to the plant. LoadLinkWindows
 * opens the links whose start-up flags are set, and UnloadAll closes them. Commands and notices
 * arriving over Sharing and Remote come back through callbacks set by the Install functions, which
 * act on the engine's plant context and the station's tables. The callbacks keep plain pointers
 * into the station, so they must not run after it is gone.
 */
#include "startup/station_links.h"

#include "alarms/daily_log.h"
#include "commands/single_machine.h"
#include "interlocks/sensor_files.h"
#include "mimic/element_display.h"
#include "link/controller_link.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/remote_route_commands.h"
#include "startup/station.h"

namespace granary {

// Members are initialised in the order the class declares them, not in the order of this list.
// TcpLogEnabled, Scales, Intake, ob_Dalsk and Sharing are declared ahead of the links that take
// them and must stay there.
StationLinks::StationLinks(Settings& settings, Tables& tables, ControllerLink& link, DisplayBoardLink& board,
    TruckIntake& intake, qint16& branch2ControllerCount, const Clock& clock, const QString& programFolder)
    : Intake(intake)
    , Sharing(settings, tables)
    , Remote(tables)
    , WinSoc(settings, link, clock, programFolder, TcpLogEnabled)
    , WinSoc2(settings, link, clock, programFolder, TcpLogEnabled)
    , WinSoc3(settings, link, tables.Images, clock, programFolder, TcpLogEnabled)
    , Com2(settings, Sharing, ob_Dalsk, programFolder)
    , SiteClient(settings, link, Scales, Intake, clock)
    , WinSocDorv2(settings, board)
    , branch2ControllerCount_(branch2ControllerCount)
{
}

StationLinks::~StationLinks()
{
    // After UnloadLinkWindows this closes the links a second time, so each close must bear being
    // repeated.
    UnloadAll();
}

void StationLinks::LoadWinSoc3()
{
    WinSoc3.Load();
    // An unconfigured channel reports 0 boards, so no earlier number is left standing in the
    // caller's variable.
    branch2ControllerCount_ = WinSoc3.LinkConfigured ? WinSoc3.InputBytes2Count : qint16(0);
}

void StationLinks::UnloadAll()
{
    WinSoc.Unload();
    WinSoc2.Unload();
    WinSoc3.Unload();
    WinSocDorv2.Unload();
    Remote.Close();
    // The timer stops before the port closes, so that no exchange tick comes due on a closed port.
    Com2.TimerCommut.stop();
    Com2.Close();
    SiteClient.sckTCP.Close();
}

void InstallRemoteRouteCommands(Station& station)
{
    Station* s = &station;
    station.links.Sharing.ApplyRemoteRouteCommand
        = [s](int route, qint16 variant, qint16 operation, const QString& endText, const QString& begText) {
              ApplyRemoteRouteCommand(s->runtime.engine.Context(), route, variant, operation, endText, begText);
          };
    station.links.Sharing.ReportRejected
        = [s](const QString& line) { WriteLogLine(s->runtime.engine.Context(), line, 1); };
    InstallNewsHooks(station);
}

void InstallRemoteCommandHooks(Station& station)
{
    PlantContext* plant = &station.runtime.engine.Context();
    RemoteCommandServer& server = station.links.Remote;
    server.Attach(plant->remote, plant->mainWindow);
    server.ExecOnEquip = [plant](int equip) { ExecOnEquip(*plant, equip); };
    server.EquipOff = [plant](int equip) { EquipOff(*plant, equip); };
}

void InstallNewsHooks(Station& station)
{
    Station* s = &station;
    StationSharing& sharing = station.links.Sharing;
    sharing.ApplyRepairNotice = [s](int equip, bool into) {
        PlantContext& plant = s->runtime.engine.Context();
        EquipStateRecord& st = s->tables.EquipState[size_t(equip)];
        st.InRepair = into ? 1 : 0;
        st.Blocked = into ? 1 : 0;
        ShowEquipState(plant, equip, into ? 4 : 1);
        // Bit 31: the saved repair mark, in memory only.
        qint32& mark = s->tables.Equip[size_t(equip)].RepairMark;
        // Worked on as unsigned because 0x80000000 does not fit a qint32. Only bit 31 changes: a
        // mark of 5 becomes 0x80000005 going into repair and 5 again coming out.
        mark = qint32(into ? (quint32(mark) | 0x80000000u) : (quint32(mark) & 0x7FFFFFFFu));
        return true;
    };
    sharing.ReloadEquipSensors = [s](int equip) {
        return ReloadEquipSensors(s->settings.ProjectBase, s->tables.Sensors, equip);
    };
}

void LoadLinkWindows(Station& station)
{
    StationLinks& links = station.links;
    const Settings& s = station.settings;
    const StartupRequests& r = s.requests;
    if (r.loadWinSoc)
        links.WinSoc.Load();
    if (r.openCom2)
        links.Com2.OpenCom2();
    // Goes through the wrapper instead of WinSoc3.Load, so that the board count of the second
    // branch is updated too.
    if (r.loadWinSoc3)
        links.LoadWinSoc3();
    if (r.loadWinSoc2)
        links.WinSoc2.Load();
    // Site links, in the start-up's order.
    if (s.Site.SharesFailureBoard()) {
        // The board gets its send function, character table and packet counter before the link
        // that carries its packets is loaded.
        DisplayBoardLink& board = station.runtime.displayBoard;
        board.sendBoardPacket = [&w = links.WinSocDorv2](const QByteArray& packet) { return w.SendBoardPacket(packet); };
        board.charTable = &station.runtime.siteStartup.DisplayCharTable;
        board.packetCounter = &station.runtime.startDevices.DevicePacketCounter;
        links.WinSocDorv2.Load();
    }
    if (station.runtime.startup.SideLinkRequested)
        links.SiteClient.TCP_Connect();
    if (station.runtime.siteStartup.ScalePortRequested)
        links.Com2.OpenScalePort();
    // The handlers go in before the timer starts, so the first exchange already has somewhere to
    // deliver commands and rejections.
    if (station.tables.Commut.TimerCommutEnabled) {
        InstallRemoteRouteCommands(station);
        links.Com2.TimerCommut.start();
    }
}

void UnloadLinkWindows(Station& station)
{
    station.links.UnloadAll();
}

}  // namespace granary
