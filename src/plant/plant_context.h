#pragma once
// What the main cycle, the scan and the element processors work on: the
// shared tables and images, the settings read at start-up, the display
// records of the main window and the mimic, and the services. It takes the
// place of the main window that the processors of each element kind are handed:
// they change tables and display records, never widgets. The station builds
// one and hands it to the engine; tests build their own.
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <span>

namespace granary {

class Clock;
class ControllerLink;
class DialogService;
struct BellTables;
struct ControllerTable;
struct CycleState;
struct DeviceCollection;
struct DisplayBoardLink;
struct Images;
struct LinkIndicators;
struct MainWindowDisplay;
struct MimicDisplay;
struct ModbusLinkOptions;
struct NodeLists;
struct RouteCycleState;
struct Settings;
struct SiteHooks;
struct StartPhaseTable;
struct Tables;

struct PlantContext
{
    Tables& tables;
    Images& images;
    Settings& settings;
    const ControllerTable& controllers;
    const NodeLists& nodeLists;
    const BellTables& bells;
    StartPhaseTable& startPhases;
    // Controller numbers of the network (<ProjectBase>_contr.txt); 0 ends the list.
    const std::array<qint16, 32>& controllerList;
    // Milliseconds since the last controller frame: the receive path clears it,
    // the main cycle counts it up.
    qint16& rxWatchdog;
    // Controllers of the second TCP branch.
    const qint16& branch2ControllerCount;
    const ModbusLinkOptions& modbus;
    DeviceCollection& devices;
    DisplayBoardLink& displayBoard;

    LinkIndicators& linkIndicators;
    MainWindowDisplay& mainWindow;
    MimicDisplay& mimic;
    RouteCycleState& routeCycle;
    SiteHooks& sites;
    CycleState& cycle;

    DialogService& dialogs;
    const Clock& clock;
    QString programFolder;

    // Queues a controller frame (without its check bytes) on the controller link.
    std::function<void(std::span<const int> frame)> sendFrame;
    // Sends a text on the side TCP link of the intake server.
    std::function<void(const QString& text)> tcpQueryData;
    // The controller link whose serial timers the cycle drives; none in tests.
    ControllerLink* link = nullptr;

    void SendFrame(std::initializer_list<int> frame) const
    {
        if (sendFrame)
            sendFrame(std::span<const int>(frame.begin(), frame.size()));
    }
};

}  // namespace granary
