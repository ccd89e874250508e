#pragma once
// The periodic exchange with the other stations of one plant through the
// shared folder: route records (commut.bin), notices (news.bin) and, in
// demonstration, the simulated input words (debug_canal_status.bin), so that
// several demonstration stations show one simulated plant.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace granary {

struct Settings;
struct Tables;

class StationSharing
{
public:
    // Controllers 0..31 in debug_canal_status.bin, sixteen cards each.
    static constexpr int DebugControllers = 32;

    StationSharing(const Settings& settings, Tables& tables);

    // Reads the records of routes 0..RouteCount-1 (at most the 25 the table
    // holds) from commut.bin into CommutRoutes. A missing file or a record
    // the file does not hold whole leaves the copy as it was.
    void LoadCommutFile();
    // Hands every record that changed since the last pass to
    // ApplyRemoteRouteCommand: records of other stations, and on the first
    // pass this station's own too (they restore its routes after a restart).
    // A record that names no route of this plant, a variant the route does
    // not have, an unknown operation or no station is not applied; it is
    // reported once through ReportRejected. Records of zero bytes, which no
    // station wrote, are not applied either: one log line a pass names them.
    void SyncRoutesFromStations();
    // Applies the notice of record 1 of news.bin when another station posted
    // it: a repair mark (through ApplyRepairNotice) or the item's sensor
    // records (through ReloadEquipSensors); then marks it consumed (Station
    // -1), unless a station posted a new notice meanwhile. An index that
    // names no item (past the table, or a slot of the plan left empty) is
    // consumed with one log line; a notice whose hook fails
    // or is missing stays for the next pass.
    void PollNews();
    // Reads the simulated input words of the plant's stations into InputWords.
    // Entries past the end of a short file read as 0; a missing file changes nothing.
    void LoadDebugChannelStatus();
    // Writes the notice {StationNumber, kind, value, index} as record 1 of
    // news.bin in the shared folder; a notice that cannot be written is lost,
    // as the other stations then reload on their next change anyway.
    void PostNews(qint16 kind, qint16 value, qint16 index);

    // Set while this station writes a route record into commut.bin.
    bool CommutFileBusy = false;
    // Set after the first complete pass: later passes leave this station's own records alone.
    bool CommutFirstSyncDone = false;

    // Installed by the station: the route sequencing follows a route command
    // (route index, variant, operation, end text, begin text) and the log
    // takes a rejected record's line. Without them nothing is applied and the
    // rejection goes to the program's warnings.
    std::function<void(int route, qint16 variant, qint16 operation, const QString& endText, const QString& begText)>
        ApplyRemoteRouteCommand;
    std::function<void(const QString& line)> ReportRejected;
    // Installed by the station: item `equip` (1..EquipCount) into repair or
    // out of it; its sensor records re-read from the project's files. True
    // when applied.
    std::function<bool(int equip, bool into)> ApplyRepairNotice;
    std::function<bool(int equip)> ReloadEquipSensors;

private:
    const Settings& settings_;
    Tables& tables_;
};

}  // namespace granary
