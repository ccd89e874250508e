#pragma once
// What the main cycle, the scan and the element processors work on: the
// shared tables, the settings read at start-up, each subsystem's own state,
// the display records of the main window and the mimic, and the services.
// Every datum is reached through exactly one member. It takes the
// place of the main window that the processors of each element kind are handed:
// they change tables and display records, never widgets. The station builds
// one and hands it to the engine; tests build their own.
#include "plant/command_slots.h"

#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <span>

namespace granary {

class Clock;
class ControllerLink;
class DialogService;
struct AlarmBells;
struct CommandLayer;
struct CycleState;
struct DeviceCollection;
struct DisplayBoardLink;
struct FieldBusImages;
struct FieldBusState;
struct FlaggedRouteStops;
struct HistoryViewState;
struct LinkIndicators;
struct LogicRules;
class MachineHolders;
struct MainWindowDisplay;
struct MessageJournal;
struct MimicDisplay;
struct ModbusLinkOptions;
struct MotoSensTable;
struct OutputReadBackState;
struct ProcessRecords;
struct RemoteReport;
struct RouteBuildState;
struct RouteCycleState;
struct RunHoursState;
struct SensorReactionState;
struct Settings;
struct ShakerTable;
class SiloSelections;
struct SiteHooks;
struct SiteTables;
struct StartPhaseTable;
struct StartSignalState;
struct TimerAspState;
struct TruckIntake;
struct Tables;
struct ValueSources;

struct PlantContext
{
    // The shared tables (equipment, run state, routes, controllers, images,
    // sensors, node lists, bell tables...) and the settings read at start-up.
    Tables& tables;
    Settings& settings;

    // The state each subsystem keeps for itself, one object each.
    CycleState& cycle;                 // main cycle: scan count, first scan, tick
    StartPhaseTable& startPhases;      // commands: start phases of the controllers
    CommandLayer& commands;            // commands: state and request queues of the command layer
    TimerAspState& timerAsp;           // commands: delayed switch-offs of the machines a route left running
    ShakerTable& shakers;              // commands: filter shakers from DATA/Shake.txt
    FieldBusState& fieldBus;           // field buses: answer counters, Modbus ASCII gate request
    FieldBusImages& busImages;         // field buses: level meters, DCON modules, weighing terminals
    const ModbusLinkOptions& modbus;   // field buses: Modbus link options of control.ini
    DeviceCollection& devices;         // process devices
    SiloSelections& siloSelections;    // silos: the silo-selection elements and their bin blocks
    AlarmBells& bellSignals;           // alarms: running bell signals and the bell indicator
    ProcessRecords& processLog;        // alarms: trend samples, database rows, shift values
    MessageJournal& journal;           // routes: failure line flags and the short message journal
    StartSignalState& startSignal;     // routes: the route start signal
    FlaggedRouteStops& flaggedStops;   // routes: routes asked to stop their flagged equipment
    RouteCycleState& routeCycle;       // routes: route supervision and steps
    MachineHolders& holders;           // routes: who holds each machine (plant/machine_holders.h)
    RouteBuildState& routeBuild;       // routes: the route being composed and its variants
    SensorReactionState& sensorReactions;  // interlocks: what the sensor reactions reported last
    LogicRules& rules;                 // interlocks: switch-off and switch-on rules of the project
    OutputReadBackState& outputReadBack;  // scan: nodes whose outputs are read back, one per second
    RunHoursState& runHoursInfo;       // scan: RefIndex and the per-minute run-hours accounting
    ValueSources& valueLinks;          // scan: weighers and scale port the value elements read
    MotoSensTable& motoSens;           // exchange: run-sensor norms of machines without a channel
    RemoteReport& remote;              // exchange: analog values for the remote command client
    TruckIntake& intake;               // exchange: barcode readers, the intake in progress, wagon answers
    SiteHooks& sites;                  // site hooks
    SiteTables& siteTables;            // site hooks: fixed tripper positions of one plant
    DisplayBoardLink& displayBoard;    // site hooks: the failure-message display board
    HistoryViewState& historyView;     // alarms: history window filters and the extended access

    // Display records the windows paint from.
    LinkIndicators& linkIndicators;
    MainWindowDisplay& mainWindow;
    MimicDisplay& mimic;

    // The controller link's receive watchdog: milliseconds since the last
    // controller frame; the receive path clears it, the main cycle counts it up.
    qint16& rxWatchdog;
    // Controllers of the second TCP branch.
    const qint16& branch2ControllerCount;

    DialogService& dialogs;
    const Clock& clock;
    QString programFolder;

    // Queues a controller frame (without its check bytes) on the controller link.
    std::function<void(std::span<const int> frame)> sendFrame;
    // Sends a text on the side TCP link of the intake server; false when the
    // link could not take it.
    std::function<bool(const QString& text)> tcpQueryData;
    // The controller link whose serial timers the cycle drives; none in tests.
    ControllerLink* link = nullptr;
    // The command layer's entry points for the interlocks and the alarms,
    // which sit below it; the station installs them (MakePlantContext).
    CommandSlots commandSlots;

    void SendFrame(std::initializer_list<int> frame) const
    {
        if (sendFrame)
            sendFrame(std::span<const int>(frame.begin(), frame.size()));
    }
};

}  // namespace granary
