#pragma once
// One running station: the shared tables, the settings read at start-up, the
// services and one object per subsystem. Subsystem code gets the parts it
// needs by reference; tests build a station of their own.
#include "fieldbus/link_windows.h"
#include "link/controller_link.h"
#include "startup/station_links.h"
#include "mimic/mimic_selection.h"
#include "model/settings.h"
#include "model/tables.h"
#include "startup/station_runtime.h"
#include "util/file_write_report.h"

#include <QString>
#include <QTimer>

namespace granary {

class Clock;
class DialogService;
class ProgramEnd;

class Station
{
public:
    // `programFolder` is the station folder; it is kept absolute and without a
    // separator at its end, so "<folder>/name" is always a path inside it.
    Station(const QString& programFolder, DialogService& dialogs, Clock& clock, ProgramEnd& programEnd);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    const QString& ProgramFolder() const { return programFolder_; }

    DialogService& dialogs;
    Clock& clock;
    ProgramEnd& programEnd;

    // Files that cannot be written, told once per file on standard error and
    // the failure line. Installed first and taken away last, so that it hears
    // every write of the station's parts.
    FileWriteNotices fileWrites;
    ScopedFileWriteReport fileWritesInstalled { fileWrites };
    // Tries the writes kept off their files (another station's turn, a file
    // server's lease) again, each file's in order, while the event loop runs.
    QTimer waitingWrites;

    Tables tables;
    Settings settings;
    FieldBusWindows fieldBus;
    MimicSelection mimicSelection;
    ControllerLink link;   // controller frames over the serial line and the TCP channels
    StationRuntime runtime;  // cycle state, display records, start-up results and the engine
    StationLinks links;  // TCP channels, second serial port and site links, loaded as the start-up asks

private:
    QString programFolder_;
};

}  // namespace granary
