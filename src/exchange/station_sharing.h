#pragma once
// The periodic exchange with the other stations of one plant through the
// shared folder: route records (commut.bin), notices (news.bin) and, in
// demonstration, the simulated input words (debug_canal_status.bin), so that
// several demonstration stations show one simulated plant.
#include <QString>

namespace granary {

struct Settings;
struct Tables;

class StationSharing
{
public:
    // Controllers 0..31 in debug_canal_status.bin, sixteen cards each.
    static constexpr int DebugControllers = 32;

    StationSharing(const Settings& settings, Tables& tables);

    // Route records and notices of the other stations. Applying them needs
    // the route sequencing and the repair and sensor services; until those
    // take them over the passes read nothing.
    void LoadCommutFile() { }
    void SyncRoutesFromStations() { }
    void PollNews() { }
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

private:
    const Settings& settings_;
    Tables& tables_;
};

}  // namespace granary
