#pragma once
// The start-up sequence: the load of the invisible start-up window. It reads
// every configuration and project file in a fixed order, builds the tables
// and the mimic, opens the controllers' serial port, writes the entry line
// into the archive and last switches the main cycle on.
//
// Only three faults end the program here (besides those inside the
// control.ini reader and the route toolbar): a missing controller list, a
// controller list line that is no controller 1..31, and a project file that
// names no project. Everything else that fails is passed over; its message is
// shown without waiting for "Ok", so that the controllers are polled while it
// stands. A fatal fault's message waits: the program ends once it is read.
#include <QString>
#include <functional>

namespace granary {

class Station;

// The splash window as the sequence drives it; a run without windows leaves
// `show` and `unload` empty and asks the questions through the dialogs.
struct SplashHooks
{
    std::function<void()> show;
    // Asks the start-condition questions; false when the program was ended.
    std::function<bool()> ask;
    std::function<void()> unload;
};

class frmProcPolling
{
public:
    explicit frmProcPolling(Station& station);

    SplashHooks splash;

    // Runs the sequence. False when it ended the program: the caller returns
    // at once.
    bool Form_Load();

    // Opens the side link to the intake server (two plants only).
    void TCP_Connect();

private:
    // The steps, in their order; each returns false when it ended the program.
    void ResetTables();
    void ReadBellIni();
    bool CheckControllerListExists();
    void LoadProjectLists();
    bool ShowSplashAndCheckProject();
    bool LoadPlant();
    void ReadShift();
    void LoadRoutesAndMaps();
    void OpenControllerPort();
    bool ReadControllerList();
    void SiteLinks();
    void StartTimers();

    QString ControllerListPath() const;
    void Log(const QString& text);
    // Sensor tables from the project's sensor files, their findings to the
    // log, and the writer of one item's sensors for the rest of the run.
    void LoadSensors();

    Station& station_;
};

// What a normal end of the program does, registered with the program-end
// service once the start-up is complete: the exit entry in the archive and
// the daily log, the status history save, the links closed.
void AddExitClosers(Station& station);

}  // namespace granary
