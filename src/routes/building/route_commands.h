#pragma once
// The route windows of the main window as data: the start and stop
// confirmation frmStartStop, the question window frmSend (rebuild of a
// running route, joining of crossing routes, the truck intake's messages and
// the end of a grain move) and the block window frmRouteProperty with the
// route label menus. Each window's widget shows the form record and calls
// these handlers; the toolbar buttons they press and release are the ones in
// plant.routeCycle.Window.
#include "model/routes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>

namespace granary {

struct PlantContext;
struct Tables;
struct TruckIntake;

// The values the route toolbar hands to its windows. The windows read them
// when their buttons are pressed, not when they open.
struct RouteCommandState
{
    // 1 start and 2 planned stop of route CurRouteNum; 3..26 immediate stop
    // of route RouteCommand - 2; anything else only closes the window.
    qint16 RouteCommand = 0;
    // Set by "ДА" when the command was carried out; the unload releases the
    // start and stop buttons when it is not.
    bool RouteCommandDone = false;
    // Workplace whose button was clicked last (the workplace toolbar sets it).
    qint16 Toolbar2RouteNum = 0;
    // Element whose end of a grain move frmSend confirms (mode 7).
    qint16 MoveEquipIndex = 0;
    // Crop number each route was last started with.
    std::array<qint16, MaxRouteCount> RouteArchFlags {};
    // Cancels the selection of a route (the main window's UnselectRoute).
    std::function<void(int routeNumber)> unselectRoute;
    // Lets go the workplace button that holds a route, as the operator lets
    // it go (the main window's workplace toolbar).
    std::function<void(int routeNumber)> releaseWorkplace;
};

// The run of a route a question window asks about (the start and stop
// window, the rebuild and join question), taken when the window is filled:
// the route, its state and its composition. A silo number typed into the
// composition keeps its run; the start and stop window is filled anew as
// that changes what it names. The windows stay open while the
// main window is used; their answer acts only on that run.
struct AskedRun
{
    int Route = 0;  // 1-based; 0 none
    qint16 Status = 0;
    qint16 Selected = 0;
    quint32 Composition = 0;  // RouteBuildState::Compositions
    RouteListRecord Equipment;
};

AskedRun RunOf(const PlantContext& plant, int n);
// Whether route n is still in the run `asked` names. Cancelled, composed
// anew (to the same points too), prepared again, started, failed, stopped or
// rebuilt since, it is not; a route whose own preparation or start went on
// since (a failed route's start given again by "ПУСК" among them) still is.
bool StillAskedRun(const PlantContext& plant, const AskedRun& asked, int n);

// --- frmStartStop " ПОДТВЕРДИТЕ ВЫПОЛНЕНИЕ" ---

struct StartStopForm
{
    QString labNumRout;
    QString Label1;
    QString lblTxtRoute;
    // Combo1: the crops offered, the one shown (-1 none) and its text.
    QStringList CropList;
    int CropListIndex = -1;
    QString CropText;
    bool ComboEnabled = true;
    bool ComboVisible = false;
    // Back colour of "ДА" (VB colour); -1 keeps the button's own.
    qint32 YesBackColor = -1;
    // Form variables, kept across openings of one window object.
    QString CommandText;
    qint16 DestCrop = 0;
    qint16 ChosenCrop = 0;
    qint16 LoadingFlag = 0;
    // The command and the run the window asks about.
    qint16 Command = 0;
    AskedRun Asked;
};

enum class StartStopResult
{
    StayOpen,
    // The route's run changed since the window asked: nothing was done, and
    // the window is filled for the route as it now stands and asks anew.
    AskedAnew,
    Unload,
    // Unload and show the fault list of the refused start.
    UnloadShowFaults,
};

// Conveying route `n` (1-based) is not ready for a start to be given: not
// prepared, or prepared again and that preparation not yet over (its flaps
// may travel yet, and its end would show the route ready over the start).
// The operator is told so. Asked when "ПУСК" is pressed and again at the
// start window's "ДА", since the route may have changed in between.
bool StartRefusedUnready(PlantContext& plant, const RouteRecord& r, int n);
// "ПУСК" has given failed route `n`'s (1-based) start again itself, before
// its window is answered: the start is written as the operator's command,
// in the route archive and the daily log, as "ДА" writes the start it gives.
void WriteStartGivenAgain(PlantContext& plant, int n);
// Fills the window for the command in `command.RouteCommand` on route
// `curRouteNum` (1-based).
void StartStopLoad(PlantContext& plant, const RouteCommandState& command, StartStopForm& form, int curRouteNum);
// Whether the window still asks what the toolbar asks (`command`, on route
// `curRouteNum` for a start or planned stop), about the run it was filled for.
bool StartStopStillAsked(
    const PlantContext& plant, const RouteCommandState& command, const StartStopForm& form, int curRouteNum);
// A crop chosen in Combo1 (list index).
void StartStopCropClick(StartStopForm& form, int listIndex);
// "ОТКЛЮЧИТЬ ЗВОНОК" ticked or cleared.
void StartStopBellOff(PlantContext& plant, bool ticked);
// "ДА": carries the command out on the run the window asked about. Where
// the route's run changed since, nothing is done: the window asks anew for
// the route as it now stands where the route still takes the command, and
// else the command is refused as its button refuses it (a start told that
// the route is not prepared).
StartStopResult StartStopYes(PlantContext& plant, RouteCommandState& command, StartStopForm& form, int curRouteNum);
// "НЕТ": the command's button is released.
void StartStopNo(PlantContext& plant, RouteCommandState& command);
// The window closes (by its buttons, its title bar or the main window).
void StartStopUnload(PlantContext& plant, const RouteCommandState& command, const StartStopForm& form);

// --- frmSend ---

struct SendForm
{
    QString Label1;
    bool YesVisible = true;
    bool NoVisible = true;
    bool ExitVisible = true;
};

void SendLoad(const TruckIntake& intake, qint16 mode, int curRouteNum, SendForm& form);
// Whether a rebuild (mode 0) or join (mode 1) question still asks what it
// asked: the rebuild about the run it was asked for (StillAskedRun), the join
// while its route waits for that answer with the composition it was asked
// about (the window is filled anew when the route is composed anew).
bool SendStillAsked(const PlantContext& plant, qint16 mode, const AskedRun& asked);
// The answers take the mode and the run of the question the window shows.
// A rebuild or join question about a route the toolbar has let go, while it
// holds another, leaves the route now on the toolbar alone; one that no
// longer asks what it asked (SendStillAsked) does nothing and closes.
// "ДА" in mode `mode`; false when the window stays open (a refused rebuild).
// A join agreed lets the route's preparation go on.
bool SendYes(PlantContext& plant, RouteCommandState& command, qint16 mode, const AskedRun& asked);
// "НЕТ": the selection is cancelled only where the question was about it; a
// join refused takes the route back to rest and lets its workplace go.
void SendNo(PlantContext& plant, RouteCommandState& command, qint16 mode, const AskedRun& asked);
// "ВЫХОД": modes 0 and 1 forget the chosen points.
void SendExit(PlantContext& plant, qint16 mode);

// --- frmRouteProperty and the route label menus ---

// "блокировано <n>\деблокировано <m>" for route `routeNumber` (1-based).
QString RoutePropertyCounts(const Tables& tables, int routeNumber);
// The window's buttons: every element of the route and the route itself get
// `deblocked` (0 interlocks in force, 1 released).
void SetRoutePropertyBlock(PlantContext& plant, int routeNumber, qint16 deblocked);
// mnuRouteBlock / mnuRouteDeBlock on route index `route`: a conveying route
// keeps the flag itself, a mill route in its sequence; other kinds nothing.
void SetRouteMenuBlock(PlantContext& plant, int route, qint16 deblocked);
// mnuRouteStopAcc / mnuRouteNoStopAcc.
void SetRouteMenuStopOnFailure(PlantContext& plant, int route, qint16 goOn);

}  // namespace granary
