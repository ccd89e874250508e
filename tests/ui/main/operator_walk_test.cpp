// A random operator on the demonstration main window. From a seed it takes
// only what an operator does: presses and lets go a workplace, its stop
// button answered "ДА" or "НЕТ", each route toolbar button with either answer
// (its start and stop window now and then closed unanswered or left open and
// answered later), "ВЫБОР" and picks on the mimic, silo numbers typed in the
// silos' boxes, the join question answered, left open or closed unanswered,
// a machine's "ВКЛЮЧИТЬ"/"ВЫКЛЮЧИТЬ" (the routes' machines, "Питатель ямы",
// "Нория 3"), the demonstration's faults of a machine from its menu ("АВАРИЯ
// ПУСКАТЕЛЬ", "НЕИСПРАВНО --", "НЕИСПРАВНО ++", "ИСПРАВНО", "ВКЛЮЧЕНО
// ВРУЧНУЮ", "ВЫКЛЮЧЕНО ВРУЧНУЮ"), its repair ("СНЯТЬ С РЕМОНТА И СРАЗУ ЖЕ
// ВКЛЮЧИТЬ" among the ways out), its interlock released
// ("ДЕБЛОКИРОВАТЬ") and put back ("БЛОКИРОВАТЬ"), the reverse of Конвейер 3
// either way, flaps, the silos' gates and the outlets of the pipes set by
// hand, stopped, taken into repair and out, every gate's "АВАРИЯ" and the
// pipe's "СНЯТЬ ПОЗИЦИЮ", the bell button and "снять звонок", the sensor switch, a click on the failure
// line, 1 to 60 s of station time at 1x, 2x, 5x or 10x. It steers: where the walk
// stands at a start, a failure, a stop or a rebuild, it now and then takes
// what leads deeper (a fan or machine switched off during a start, a failed
// start given again with either answer, rebuilt or stopped with either
// answer, "ОТМЕНА" or "ПРИОСТ." during a start or a planned stop, a route
// composed or prepared while another prepares, a release taken by another
// route's start, the reverse turned against a route that starts or works, a
// second start over what a start still runs up, a start or stop window left
// open across its route's rebuild or "ОТМЕНА" (the route composed and
// prepared anew before the start window's "ДА"), "НЕИСПРАВНО --" before a
// start, a machine or the fan of a route that starts or works taken into
// repair, the fan of a ready one, the reverse turned against a start held
// or given again, "ПУСК" on a failed route's planned stop).
//
// What it expects it takes from what the operator reads: the plant
// description (demo/elevator.txt: each route's lists, the items' channels
// and travel times), the painted widgets (the route status labels' tool tips
// and colours, the failure line, the mimic's lines, items and selection),
// the controller image (the machines' feedback inputs and command outputs,
// a reversible one's way among them, the flaps', gates' and pipe outlets'
// limit inputs, the bell outputs), the register images of a machine on a
// Modbus device ("Нория 3") and the files (the daily log, the route
// archive); never a route's record, its lists or its marks. After
// every action and every tick it holds them to what a sound station keeps:
//  - bells: the bell list rings only while a route warns (before its
//    preparation, in it, or starting; not while its join question waits,
//    open or closed unanswered), a failure rings (15 s from its line, if
//    its bells were heard within two seconds, until "снять звонок") or the
//    operator's bell does; a starting route
//    rings, a failed start given again too (only a failure line of its own
//    written since lets its bells go); no machine comes on with the bells
//    silent or for no starting route, unless the operator switched it on;
//  - ways and gates: a route that starts or works (first or given again,
//    held by "ПРИОСТ." or not, showing green) runs Конвейер 3 its way
//    (its running inputs: towards the item it feeds) or writes its
//    failure; no silo gate stands open (its open limit input) over the
//    conveyor it empties onto while that stands under a start of its route
//    held or a route of it failed, unless the operator opened the gate or
//    switched, faulted or turned the conveyor since;
//  - a start window left open and answered "ДА" after its route was rebuilt
//    or let go by "ОТМЕНА" starts nothing, a stop window so commands no
//    planned stop; a window that asks anew (filled again for its route as
//    it now stands) starts or stops nothing by that "ДА", and is a window
//    opened then; a window opened in the tick of a release opened after it;
//  - starts: every start the plant begins (the label turning to a start,
//    or warning anew) leaves its command line in the daily log;
//  - routes: one that shows "РАБОЧИЙ РЕЖИМ" has every machine of its lists
//    running, its fan included, and one in its transport start its fan, or
//    its own failure line naming that machine is written within a few
//    seconds, each machine by itself (one in repair too; only one whose
//    interlock "ДЕБЛОКИРОВАТЬ" released, when no route held it, may stand);
//    a failed route given its planned stop, or failing in it, is still
//    failed; one shown failed
//    (red) has a failure line of its own, and after a failure line of its
//    own no longer shows "РАБОЧИЙ РЕЖИМ" until its start is given again; a
//    route failed on its way, a start held by its failure among them, leaves
//    no gate of it open unless another route that has not failed uses it or
//    the operator opened it; a preparation (from the join question's
//    answer), a start and a planned stop each end within a bound (a start or
//    a planned stop held by "ПРИОСТ." excepted);
//  - failures: no failure line (a route's, its start's, its aspiration's,
//    its aspiration network's) names a machine that runs, commanded on, that
//    no fault, menu command or sensor switch touched; one
//    failure, one line: a route's failure is not written twice with nothing
//    new about its item or the route between (its start given again, the
//    item run, stopped, moved, switched, faulted or repaired, the sensors
//    switched, the route's red let go), whatever else was done, and a
//    second line within seconds names nothing the failure
//    stopped or closed unless the operator moved or switched it; no line
//    names what the route's own stop (planned or immediate) had just
//    switched off or closed; the failure line keeps a failure's text until
//    something new fails (a failed route's start given again that fails
//    again is new: its line reads "АВАРИЯ ПРИ ПУСКЕ МАРШРУТАn");
//  - machines: none runs that no route holds (started, working, stopping,
//    failed, or being prepared or ready), the operator did not switch on,
//    and no rebuild, "ОТМЕНА" or workplace let go left released for a later
//    "ПРИОСТ." or immediate stop; a grace of ticks lets a stop take its
//    time, counted from the moment the route shows it no longer holds the
//    machine;
//  - a machine the operator switched on runs until he switches it off, its
//    own fault stops it, or a route that started over it stops it (not a
//    failed route's start given again over it: that takes only what it
//    switches on itself), a route of it fails (its failure stops what feeds
//    the failed item) or the planned or immediate stop of a route that held
//    its path as it was stopped (ready or further) reaches it, no other
//    route ready, starting or working over it (the
//    planned stop's delayed switch-off of the fan, once the route is at
//    rest, too);
//    "ПРИОСТ." and a rebuild never take it;
//  - the daily log: every change of a machine's feedback is written once,
//    shortly after it, and no start or stop line is written without one,
//    nor a stop line with no run since the last one; a stop line says its
//    cause: "(АВАРИЯ:пускатель)" only for a machine given a fault from its
//    menu, plain "выключено" for the operator's own run that no route stood
//    beside switched off from its menu, "(ОСТАНОВКА МАРШРУТА)" for a route's
//    run its route's own stop switched off; a
//    start line says who commanded it ("ДИСТАНЦИОННО" the operator from its
//    menu, "МАРШРУТНЫЙ ПУСК" a route's start; run from the reverse menu,
//    "МАРШРУТНЫЙ ПУСК" beside a route ready, starting or working, or whose
//    preparation "ПОДГ." began, "ДИСТАНЦИОННО" with its arrow where no route
//    holds it; run so while its "ВКЛЮЧИТЬ" still runs it up, the one start
//    may be written as the "ВКЛЮЧИТЬ"'s, the machine running and drawn the
//    way the reverse menu gave); a reversible
//    machine's turn is a change once a scan has seen it, and one turned
//    back within its run-up to the way its last start line names need not
//    be written again; a starter lost is written within the machine's stop
//    time;
//  - the route archive: a stop record names the run it stopped;
//  - the mimic: a line drawn working green only while a route of it starts,
//    works, stops or has failed; the selection's dark green only while a
//    route is composed, prepared or starting; a working route's running
//    machines drawn working, a machine drawn working only for such a
//    route, and the fan drawn running exactly while it runs;
//  - the join question: while it is open the flaps and gates of the route it
//    asks about stand (one already travelling goes on for its travel time),
//    unless another route or the operator moves them; its answer changes no
//    other route's label or composition;
//  - the rotary pipe: a route ready, starting, working, stopping or failed
//    keeps it at its outlet until the operator turns it by hand.
// The walker's own model (which machines the operator switched on, what a
// rebuild or "ОТМЕНА" released, which start or planned stop it held by
// "ПРИОСТ.", which routes he composed and what numbers he typed for them,
// which route the toolbar is for: the workplace whose button stands
// pressed) comes from its actions and the screen. A click on a silo's number
// box picks the silo, as a click on the silo does.
//
// While a route starts, works or stops it now and then ends the station as
// its exit does (the main window closed, its question answered "Да") and
// starts it again on the same folder, as the program starts it; the walk
// goes on there with its model begun afresh (the demonstration's plant
// starts again with the station, at rest), but for the repairs the
// operator gave, which the plan keeps. It holds the restarted station to
// what it holds a first start to, and to an exit that writes its line and
// a restart that shows no route starting, working or stopping.
//
// Replays are exact: the station's own timers (main, bell, minute, serial,
// delayed switch-offs) are held off the event loop and stepped by station
// time alone, so a wait for a window moves nothing. On a violation the walk
// is replayed from a fresh station with parts of its action list left out
// (delta debugging) down to the shortest list that still shows it.
//
// The plain suite walks the seeds of SuiteWalks. tools/walk runs many more,
// and prints at the end how often each action met each route status:
//   GRANARY_WALK_SEEDS    first seed, or "first-last", or "a,b,c"
//   GRANARY_WALK_MINUTES  wall-clock minutes to walk (new seeds) for
//   GRANARY_WALK_STRIDE   step between this program's seeds (parallel jobs)
//   GRANARY_WALK_ACTIONS  actions per walk (default 30 to 80 by the seed)
//   GRANARY_WALK_SHRINK   replays allowed for shrinking one violation
//   GRANARY_WALK_REPLAY   "<seed>:<actions>": replays the shrunk list a
//                         report printed ("replay:"), and nothing else
//   GRANARY_WALK_TRACE    set: the daily log and a line a second (a gate of
//                         silo 6, machine <value> or the fan with its four
//                         channels, the labels' tool tips), and one at each
//                         tick those channels change, on standard error
#include "alarms/daily_log.h"
#include "commands/machine_menu.h"
#include "commands/timer_asp.h"
#include "fieldbus/modbus_options.h"
#include "mimic/element_display.h"
#include "model/bell_tables.h"
#include "model/images.h"
#include "model/settings.h"
#include "startup/input_password.h"
#include "support/demo_description.h"
#include "support/shown_windows.h"
#include "support/station_timers_held.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_operator_steps.h"
#include "ui/main/route_spinners.h"
#include "ui/main/route_status_labels.h"
#include "util/cp1251.h"
#include "util/vb_color.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QWindow>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace granary {
namespace {

using namespace test::demo;

constexpr int Silo2 = 19;
// Main timer ticks of the demonstration (200 ms of station time each).
constexpr int TickMs = 200;
constexpr int TicksPerSecond = 1000 / TickMs;
// How long a machine may run on once no route, hand or release keeps it: a
// stop at once switches it off in a tick or two, a planned stop shows
// "ВЫКЛ." only once its last machine is off.
constexpr int StopGraceTicks = 10 * TicksPerSecond;
// How long the mimic may lag behind a route's label.
constexpr int DrawGraceTicks = 5 * TicksPerSecond;
// A failure rings the bells for 15 s; the bell timer reads its time out in
// steps of its own.
constexpr int AlarmTicks = 17 * TicksPerSecond;
// How long after a failure line a machine of what it names may still come on
// with the bells silent (the failure's stop takes a tick or two to reach it).
constexpr int AlarmExcuseTicks = 5 * TicksPerSecond;
// How long a route may show it works, or starts its transport, with one of
// its machines (or its fan) standing before its failure is written.
constexpr int StandingTicks = 5 * TicksPerSecond;
// How long a preparation, a start or a planned stop may take at 1x: the
// demonstration's longest (route 4's start with its bells) takes about a
// minute and a half.
constexpr int PhaseBoundTicks = 240 * TicksPerSecond;
// How long after a route's own stop command what it switches off or closes
// is counted as switched off or closed by that stop.
constexpr int OwnStopTicks = 20 * TicksPerSecond;
// How long after a route's failure line another line of the route is taken
// for the same failure.
constexpr int FailureLineTicks = 5 * TicksPerSecond;
// How long after a machine's feedback came or went the daily log may take to
// write it.
constexpr int LogLagTicks = 4 * TicksPerSecond;
// How long a failed route's gate may take to close (15 s of travel at 1x).
constexpr int GateShutTicks = 25 * TicksPerSecond;
// How long a starting or working route may run a reversible machine against
// its way before its failure is written: the start's checks stop one turned
// so before the start (its stop time).
constexpr int AgainstWayTicks = 15 * TicksPerSecond;
// Station time after the last action, for what a grace holds back to show:
// at least a minute, and on until no preparation, start or stop has run for
// a minute or a phase's bound has passed.
constexpr int SettleTicks = 60 * TicksPerSecond;
constexpr int SettleMaxTicks = PhaseBoundTicks + 30 * TicksPerSecond;

// The colours the mimic paints: a working line's green, the selection's dark
// green.
constexpr qint32 WorkingGreen = VbRgb(0, 255, 0);

const char* const ToolbarKeys[] = { "tbr1Select", "tbr1Prepare", "tbr1Start", "tbr1Stop", "tbr1Rebuild",
    "tbr1Stop1", "tbr1Unselect" };
const char* const ToolbarTexts[] = { "ВЫБОР", "ПОДГ.", "ПУСК", "СТОП", "ПЕРЕСТР.", "ПРИОСТ.", "ОТМЕНА" };
enum Key : int { KeySelect, KeyPrepare, KeyStart, KeyStop, KeyRebuild, KeyPause, KeyUnselect };

// The route points the demonstration's routes are composed between, and the
// numbers typed in their boxes.
struct RoutePoints
{
    int n;
    int start;
    int end;
    const char* begSilo;
    const char* endSilo;
};
const RoutePoints Routes[] = { { 1, Pit, Silo1, "", "1" }, { 2, Pit, Silo7, "", "7" }, { 2, Pit, Silo8, "", "7" },
    { 3, Silo6, Silo2, "6", "2" }, { 4, Silo6, Silo7, "6", "7" } };
const int PickedItems[] = { Pit, Silo1, Silo2, Silo6, Silo7, Silo8, Conveyor4, Elevator2 };
const int SiloItems[] = { Silo1, Silo2, 20, 21, 22, Silo6, Silo7, Silo8 };
// The machines: the routes' and two that no route lists ("Питатель ямы",
// "Нория 3").
constexpr int PitFeeder = 63;
constexpr int Elevator3 = 42;
const int Machines[] = { Conveyor1, Elevator1, Separator, Fan, Conveyor2, Elevator2, Conveyor3, Conveyor4, PitFeeder,
    Elevator3 };
// The demonstration's faults of a machine, from its menu: its starter lost
// (its feedback goes), its feedback never coming, healthy again, its
// feedback never going (its starter welded); and the machine taken into
// repair and out, blocked and let go.
// The machine switched on and off by hand at its own starter (its feedback
// on whatever its command, and off again, healthy), and taken out of repair
// and switched on in one.
const int FaultItems[] = { MachineMenuItem::StarterFault, MachineMenuItem::FaultMinus, MachineMenuItem::Healthy,
    MachineMenuItem::FaultPlus, MachineMenuItem::Repair, MachineMenuItem::NoRepair, MachineMenuItem::Block,
    MachineMenuItem::Deblock, MachineMenuItem::ManualOn, MachineMenuItem::ManualOff, MachineMenuItem::RepairAndStart };
const char* const FaultTexts[] = { "АВАРИЯ ПУСКАТЕЛЬ", "НЕИСПРАВНО --", "ИСПРАВНО", "НЕИСПРАВНО ++", "РЕМОНТ",
    "СНЯТЬ С РЕМОНТА", "БЛОКИРОВАТЬ", "ДЕБЛОКИРОВАТЬ", "ВКЛЮЧЕНО ВРУЧНУЮ", "ВЫКЛЮЧЕНО ВРУЧНУЮ",
    "СНЯТЬ С РЕМОНТА И СРАЗУ ЖЕ ВКЛЮЧИТЬ" };
// The flaps, the pipe's outlets and the gates, and what their menus move.
struct PositionMenu
{
    int item;
    const char* menu;
    int index;
    const char* text;
};
const PositionMenu PositionMenus[] = { { Flap1, "mnuFlap1", 1, "<--- ^" }, { Flap1, "mnuFlap1", 2, "---> v" },
    { Flap2, "mnuFlap1", 1, "<--- ^" }, { Flap2, "mnuFlap1", 2, "---> v" },
    { Flap3, "mnuFlap3LEFT", -1, "<-- ВЛЕВО" }, { Flap3, "mnuFlap3Right", -1, "ВПРАВО -->" },
    { Flap3, "mnuFlap3Down", -1, "ВНИЗ V" }, { 12, "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ" },
    { 13, "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ" }, { 14, "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ" },
    { 15, "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ" }, { 16, "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ" },
    { 17, "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ" }, { 44, "mnuTubeON", -1, "УСТАНОВИТЬ ПОЗИЦИЮ" },
    { 26, "mnuGateOn", -1, "ОТКРЫТЬ" }, { 26, "mnuGateOff", -1, "ЗАКРЫТЬ" }, { 27, "mnuGateOn", -1, "ОТКРЫТЬ" },
    { 27, "mnuGateOff", -1, "ЗАКРЫТЬ" }, { 28, "mnuGateOn", -1, "ОТКРЫТЬ" }, { 28, "mnuGateOff", -1, "ЗАКРЫТЬ" },
    { 29, "mnuGateOn", -1, "ОТКРЫТЬ" }, { 29, "mnuGateOff", -1, "ЗАКРЫТЬ" }, { 30, "mnuGateOn", -1, "ОТКРЫТЬ" },
    { 30, "mnuGateOff", -1, "ЗАКРЫТЬ" }, { 31, "mnuGateOn", -1, "ОТКРЫТЬ" }, { 31, "mnuGateOff", -1, "ЗАКРЫТЬ" },
    { 32, "mnuGateOn", -1, "ОТКРЫТЬ" }, { 32, "mnuGateOff", -1, "ЗАКРЫТЬ" }, { 33, "mnuGateOn", -1, "ОТКРЫТЬ" },
    { 33, "mnuGateOff", -1, "ЗАКРЫТЬ" },
    // Their faults: stopped where they stand, the gate's "АВАРИЯ", the
    // pipe's position taken away, and their repair.
    { Flap1, "mnuFlap1", 0, "СТОП" }, { Flap1, "mnuFlap1", 5, "РЕМОНТ" }, { Flap1, "mnuFlap1", 6, "СНЯТЬ С РЕМОНТА" },
    { Flap3, "mnuFlap3Stop", -1, "СТОП" }, { Flap3, "mnuFlap3Repare", -1, "РЕМОНТ" },
    { Flap3, "mnuFlap3NoRepare", -1, "СНЯТЬ С  РЕМОНТА" }, { 31, "mnuGateStop", -1, "СТОП" },
    { 31, "mnuAccidGate", -1, "АВАРИЯ" }, { 31, "mnuGateRepare", -1, "РЕМОНТ" },
    { 31, "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА" }, { 12, "mnuTubeStop", -1, "СТОП" },
    { 12, "mnuTubeDebugOFF", -1, "СНЯТЬ ПОЗИЦИЮ" }, { 12, "mnuTubeRepair", -1, "РЕМОНТ" },
    { 12, "mnuTubeNoRepair", -1, "СНЯТЬ С РЕМОНТА" },
    // The other silos' gates' faults and repair.
    { 26, "mnuGateStop", -1, "СТОП" }, { 26, "mnuAccidGate", -1, "АВАРИЯ" }, { 26, "mnuGateRepare", -1, "РЕМОНТ" },
    { 26, "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА" }, { 27, "mnuGateStop", -1, "СТОП" },
    { 27, "mnuAccidGate", -1, "АВАРИЯ" }, { 27, "mnuGateRepare", -1, "РЕМОНТ" },
    { 27, "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА" }, { 28, "mnuGateStop", -1, "СТОП" },
    { 28, "mnuAccidGate", -1, "АВАРИЯ" }, { 28, "mnuGateRepare", -1, "РЕМОНТ" },
    { 28, "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА" }, { 29, "mnuGateStop", -1, "СТОП" },
    { 29, "mnuAccidGate", -1, "АВАРИЯ" }, { 29, "mnuGateRepare", -1, "РЕМОНТ" },
    { 29, "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА" }, { 30, "mnuGateStop", -1, "СТОП" },
    { 30, "mnuAccidGate", -1, "АВАРИЯ" }, { 30, "mnuGateRepare", -1, "РЕМОНТ" },
    { 30, "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА" }, { 32, "mnuGateStop", -1, "СТОП" },
    { 32, "mnuAccidGate", -1, "АВАРИЯ" }, { 32, "mnuGateRepare", -1, "РЕМОНТ" },
    { 32, "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА" }, { 33, "mnuGateStop", -1, "СТОП" },
    { 33, "mnuAccidGate", -1, "АВАРИЯ" }, { 33, "mnuGateRepare", -1, "РЕМОНТ" },
    { 33, "mnuGateNoRepare", -1, "СНЯТЬ С РЕМОНТА" } };
const char* const ReverseMenus[] = { "mnuRevLeft", "mnuRevRight", "mnuRevStop" };
const char* const ReverseTexts[] = { "<--- V", "---> ^", "СТОП" };
const int Speeds[] = { 1, 2, 5, 10 };

enum class Kind : quint8 {
    Workplace,
    StopButton,
    Button,
    Pick,
    Number,
    Join,
    Menu,
    Wait,
    Speed,
    Bell,  // what 0: the bell button, 1: "снять звонок"
    Sensors,
    CloseQuestion,
    Position,  // what: a row of PositionMenus
    Reverse,  // what: a row of ReverseMenus
    FailureLine,
    Fault,  // what: a machine, how: a row of FaultItems
    StartStopAnswer,  // how 0 "НЕТ", 1 "ДА", 2 closed unanswered
    Restart,  // the station ended by its exit and started again on its folder
};

// What the coverage table calls each route status.
const char* const StatusNames[] = { "off", "warn", "prep", "ready", "start", "held", "again", "work", "stop", "fail" };

struct Action
{
    Kind kind = Kind::Wait;
    int what = 0;
    int how = 0;
};

struct Violation
{
    QString invariant;
    QString detail;
    int action = 0;  // actions taken when it was seen
};

// An item's name as the project gives it, for the action lists printed.
QString ItemName(int i)
{
    static const std::map<int, QString> names = [] {
        std::map<int, QString> read;
        const QRegularExpression item(
            QStringLiteral("^item (\\d+) .*name=\"([^\"]*)\""), QRegularExpression::MultilineOption);
        auto it = item.globalMatch(test::DemoDescription());
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            read[m.captured(1).toInt()] = m.captured(2);
        }
        return read;
    }();
    const auto found = names.find(i);
    return found != names.end() ? found->second : QString::number(i);
}

class WalkStation : public test::RouteOperatorSteps
{
public:
    explicit WalkStation(int speed)
        : speed_(speed)
    {
    }
    ~WalkStation() override { held_.reset(); }

    bool Open()
    {
        SetUp();
        if (::testing::Test::HasFatalFailure() || !window)
            return false;
        return Begin(0);
    }

    // What a walk carries across the station's end and its start again on
    // the same folder: the folder, the time, the walk's counts and what it
    // found, and what the operator knows the station keeps in its files (the
    // machines and gates he took into repair: their marks are in the plan).
    // The rest of the walker's model goes with the station: the restarted
    // one starts its routes, its machines' runs and its faults afresh, and
    // the new model reads them from its screen and the plant's inputs as a
    // first start does.
    struct Carried
    {
        QString folder;
        QDateTime now;
        int speed = 1;
        int ticks = 0;
        int actions = 0;
        int acting = 0;
        std::vector<Violation> found;
        std::map<std::pair<QString, int>, int> coverage;
        QString stopAt;
        std::set<int> repair;
        std::set<int> gateRepair;
    };
    // The station ended as its exit does: the main window closed and its
    // question answered "Да" (the program's end runs its closers: the timers
    // stop, the status history is saved, the links close, the exit line is
    // written), the window and the station then gone as the program's end
    // takes them. The folder stays with this walker, which must outlive the
    // one that carries on.
    Carried End(const Action& a)
    {
        Count(a);
        before_ = Snapshot();
        Carried c;
        c.folder = stationFolder_.isEmpty() ? folder.Path() : stationFolder_;
        const qsizetype logged = QFile(logPath_).size();
        dialogs.Answer(DialogResult::Yes);
        window->close();
        Settle();
        if (!programEnd.Ended())
            Violate(QStringLiteral("the station ends as its exit does"),
                QStringLiteral("the main window closed and its exit question answered \"Да\" leave the station running"));
        else if (!LogSince(logged).contains(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ")))
            Violate(QStringLiteral("the station ends as its exit does"),
                QStringLiteral("the station ended by its exit leaves no \"ВЫХОД ИЗ ПРОГРАММЫ\" line in the daily log"));
        ++acting_;
        ++actions_;
        held_.reset();
        window.reset();
        station.reset();
        plant = nullptr;
        bar = nullptr;
        labels_ = nullptr;
        // A restart takes its seconds.
        clock.Advance(10 * 1000);
        c.now = clock.Now();
        c.speed = speed_;
        c.ticks = ticks_ + 10 * TicksPerSecond;
        c.actions = actions_;
        c.acting = acting_;
        c.found = found_;
        c.coverage = coverage_;
        c.stopAt = stopAt_;
        c.repair = repair_;
        c.gateRepair = gateRepair_;
        return c;
    }
    // The station started again on the folder another walker ended it on, as
    // the program starts it, and the walk carried on from there.
    bool OpenOn(const Carried& c)
    {
        found_ = c.found;
        coverage_ = c.coverage;
        stopAt_ = c.stopAt;
        actions_ = c.actions;
        acting_ = c.acting;
        clock.SetNow(c.now);
        stationFolder_ = c.folder;
        station = std::make_unique<Station>(c.folder, dialogs, clock, programEnd);
        StartupWindows windows = MainWindowSteps(*station, programEnd, window);
        frmInputPassw login(*station, std::move(windows));
        if (!login.Form_Load() || !window || !QTest::qWaitForWindowExposed(window.get())) {
            Violate(QStringLiteral("the station starts again on its folder"),
                QStringLiteral("the station ended by its exit does not start again on its folder (%1)")
                    .arg(dialogs.Texts().join(QStringLiteral(" | "))));
            return false;
        }
        plant = &station->runtime.engine.Context();
        bar = window->RouteToolbar1();
        if (!bar) {
            Violate(QStringLiteral("the station starts again on its folder"),
                QStringLiteral("the restarted station's main window has no route toolbar"));
            return false;
        }
        repair_ = c.repair;
        gateRepair_ = c.gateRepair;
        faulty_ = repair_;
        if (!Begin(c.ticks + 5 * TicksPerSecond))
            return false;
        // What the restarted station shows is true to the plant it finds:
        // the demonstration's plant starts again at rest, so no route shows
        // it starts, works or stops.
        for (int n = 1; n <= 4; ++n)
            if (Active(Showing(n)))
                Violate(QStringLiteral("a restarted station shows its routes as the plant stands"),
                    QStringLiteral("route %1 shows \"%2\" after the restart").arg(n).arg(Tip(n)));
        return true;
    }

private:
    // What a start and a start again share: the station's timers held, the
    // status area, the first scans, and the model's first look.
    bool Begin(int startTicks)
    {
        held_ = std::make_unique<test::StationTimersHeld>(station.get(), sizeof(Station));
        labels_ = InstallStatusArea();
        if (!labels_)
            return false;
        ReadRouteMachines();
        logPath_ = QDir(station->settings.LogPath).filePath(DailyLogName(clock.Now().date()));
        if (speed_ != 1)
            SetSpeed(speed_);
        // The first scans write down where every machine stands: the walk
        // begins once they have.
        for (int k = 0; k < 5 * TicksPerSecond; ++k)
            StepTimers();
        Settle();
        NewLogLines();
        for (const int m : Machines) {
            running_[m] = Feedback(m);
            feedbackWas_[m] = Feedback(m);
            startedLeft_[m] = RunsLeft(m);
        }
        archived_ = ArchiveLines().size();
        ticks_ = startTicks;
        Observe(false);
        return true;
    }

public:
    // Takes the action if the screen offers it now; whether it was taken.
    bool Do(const Action& a)
    {
        Count(a);
        before_ = Snapshot();
        bool acted = false;
        switch (a.kind) {
        case Kind::Workplace: {
            const bool wasDown = WorkplaceDown(a.what);
            const Shows was = Showing(a.what);
            acted = ClickWorkplace(a.what, 1);
            if (acted)
                Release(a.what);
            // Pressed, a workplace whose route has one variant composes it;
            // let go, it gives up a route not yet starting.
            if (acted && !wasDown && WorkplaceDown(a.what) && Variants(a.what) == 1 && !Active(was))
                composed_.insert(a.what);
            if (acted && wasDown && !WorkplaceDown(a.what) && !Active(was))
                LetGoComposition(a.what);
            break;
        }
        case Kind::StopButton: {
            const Shows was = Showing(a.what);
            acted = ClickWorkplace(a.what, 2);
            if (acted && a.how != 0)
                statusAtStop_[a.what] = was;
            // The immediate stop of a ready route that has not started
            // switches off every machine of its path, the operator's too; a
            // failed route's, what of its path runs; a route's stop, one the
            // route's start took over.
            std::set<int> items;
            if (acted)
                for (const int m : ListedItems(a.what))
                    if (was == Shows::Ready || was == Shows::Failed || handTakenBy_[m].count(a.what))
                        items.insert(m);
            if (acted && a.how != 0) {
                lastImmediateStop_ = a.what;
                // A route composed with no run of it going names itself by
                // the points its stop window shows.
                ownPoints_.erase(a.what);
                const frmStartStop* confirm = bar->StartStopWindow();
                if (confirm && !lastStart_.count(a.what) && Composed(a.what, Showing(a.what)))
                    ownPoints_[a.what] = confirm->lblTxtRoute()->text();
            }
            if (acted)
                openWindow_ = { -1, a.what, 0 };
            if (acted && AnswerStartStop(a.how != 0 ? 1 : 0) && a.how != 0) {
                ownStopAt_[a.what] = ticks_;
                ClearReleased(a.what);
                for (const int m : items)
                    if (hand_.count(m) || handPending_.count(m))
                        handOff_.insert(m);
            }
            break;
        }
        case Kind::Button:
            acted = PressButton(a.what, a.how);
            break;
        case Kind::Fault: {
            const int m = a.what;
            const bool wasHis = hand_.count(m) || handPending_.count(m);
            const QString lineBefore = window->Status()->labFailureMsg()->text();
            acted = ChooseFromMenu(m, "mnuEquip1", FaultItems[a.how]);
            if (acted) {
                faultAt_[m] = ticks_;
                switch (FaultItems[a.how]) {
                case MachineMenuItem::Healthy:
                    demoFault_.erase(m);
                    plusFault_.erase(m);
                    break;
                case MachineMenuItem::FaultPlus:
                    demoFault_.insert(m);
                    plusFault_.insert(m);
                    break;
                case MachineMenuItem::Repair:
                    // Into repair: switched off, as by his "ВЫКЛЮЧИТЬ".
                    repair_.insert(m);
                    if (wasHis)
                        offWasHis_.insert(m);
                    hand_.erase(m);
                    handPending_.erase(m);
                    handOff_.insert(m);
                    plainOn_.erase(m);
                    operatorOffAt_[m] = ticks_;
                    break;
                case MachineMenuItem::NoRepair:
                    if (repair_.erase(m) > 0)
                        repairLeftAt_[m] = ticks_;
                    break;
                case MachineMenuItem::Block:
                    // The interlock back: its stop fails its route again.
                    deblocked_.erase(m);
                    break;
                case MachineMenuItem::Deblock: {
                    // The interlock released: no fault of the machine, but
                    // its stop no longer fails the route that runs it. A
                    // machine a route holds is refused, and the failure line
                    // says so (the same refusal shown before counts when a
                    // route of it still shows itself running).
                    const QString refusal = QStringLiteral("ДЕБЛОКИРОВКА НЕВОЗМОЖНА! ") + Name(m);
                    const QString line = window->Status()->labFailureMsg()->text();
                    bool held = false;
                    for (int n = 1; n <= 4; ++n)
                        held = held || (routeMachines_[n].count(m) && Active(Showing(n)));
                    const bool refused = line.startsWith(refusal) && (line != lineBefore || held);
                    if (refused)
                        deblocked_.erase(m);
                    else
                        deblocked_.insert(m);
                    break;
                }
                case MachineMenuItem::ManualOn:
                    // Run by hand at its own starter: on whatever it is told,
                    // as a welded one.
                    demoFault_.insert(m);
                    plusFault_.insert(m);
                    break;
                case MachineMenuItem::ManualOff:
                    // Off by hand at its starter, and healthy again.
                    demoFault_.erase(m);
                    plusFault_.erase(m);
                    if (wasHis)
                        offWasHis_.insert(m);
                    hand_.erase(m);
                    handPending_.erase(m);
                    handOff_.insert(m);
                    plainOn_.erase(m);
                    break;
                case MachineMenuItem::RepairAndStart: {
                    // Out of repair and switched on, as by his "ВКЛЮЧИТЬ".
                    if (repair_.erase(m) > 0)
                        repairLeftAt_[m] = ticks_;
                    const bool wasRunning = Feedback(m);
                    if (!wasRunning || !CommandedOn(m) || !startLogged_[m]) {
                        handPending_[m] = 50;
                        plainOn_.insert(m);
                    }
                    handOnAt_[m] = ticks_;
                    reverseOn_.erase(m);
                    offTakenBack_.erase(m);
                    break;
                }
                default:
                    // (A starter lost drops the running input once: a welded
                    // one stays welded.)
                    demoFault_.insert(m);
                    if (FaultItems[a.how] == MachineMenuItem::FaultMinus)
                        plusFault_.erase(m);
                    break;
                }
                faulty_.clear();
                for (const std::set<int>* kind : { &demoFault_, &repair_ })
                    faulty_.insert(kind->begin(), kind->end());
                // A starter lost stops the machine, the operator's too.
                if (FaultItems[a.how] == MachineMenuItem::StarterFault)
                    handOff_.insert(m);
            }
            break;
        }
        case Kind::Pick: {
            const int n = ToolbarRoute();
            const bool selecting = Selecting(n);
            QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(a.what));
            acted = true;
            if (selecting)
                PickPoint(n, a.what);
            break;
        }
        case Kind::Number: {
            const int n = ToolbarRoute();
            const bool selecting = Selecting(n);
            // The click on a silo's box picks the silo first, as a pick on
            // it does: with "ВЫБОР" down, a number typed in the box of the
            // route's end before its start is picked is that end picked.
            acted = TypeNumber(a.what, QString::number(a.how));
            if (selecting)
                PickPoint(n, a.what);
            if (acted && n > 0)
                typed_[n][a.what] = a.how;
            break;
        }
        case Kind::Join:
            acted = AnswerJoin(a.how != 0);
            break;
        case Kind::Menu:
            acted = SwitchByHand(a.what, a.how != 0);
            break;
        case Kind::Wait:
            for (int k = 0; k < a.what * TicksPerSecond && !Stopped(); ++k)
                StepTick();
            acted = true;
            break;
        case Kind::Speed:
            acted = SetSpeed(a.what);
            break;
        case Kind::Bell:
            acted = PressBellButton(a.what == 0);
            break;
        case Kind::Sensors:
            QTest::mouseClick(window->Status()->labSens(), Qt::LeftButton);
            sensorsOn_ = !sensorsOn_;
            sensorsAt_ = ticks_;
            acted = true;
            break;
        case Kind::CloseQuestion:
            acted = CloseQuestion();
            break;
        case Kind::Position: {
            const PositionMenu& p = PositionMenus[a.what];
            acted = ChooseFromMenu(p.item, p.menu, p.index);
            if (acted) {
                handMovedAt_[p.item] = ticks_;
                handLeft_.insert(p.item);
                if (QString::fromLatin1(p.menu) == QStringLiteral("mnuGateOn"))
                    handOpen_.insert(p.item);
                else
                    handOpen_.erase(p.item);
                if (QString::fromLatin1(p.menu) == QStringLiteral("mnuGateRepare"))
                    gateRepair_.insert(p.item);
                if (QString::fromLatin1(p.menu) == QStringLiteral("mnuGateNoRepare"))
                    gateRepair_.erase(p.item);
            }
            break;
        }
        case Kind::Reverse:
            acted = Reverse(a.what);
            break;
        case Kind::FailureLine:
            QTest::mouseClick(window->Status()->labFailureMsg(), Qt::LeftButton);
            acted = true;
            break;
        case Kind::StartStopAnswer:
            acted = bar->StartStopWindow() && AnswerStartStop(a.how);
            break;
        case Kind::Restart:
            // The walk takes it (Walker): the station goes, and a new
            // walker carries on.
            break;
        }
        if (a.kind != Kind::Wait) {
            ++acting_;
            Settle();
            Observe(true);
        }
        ++actions_;
        return acted;
    }

    void RunOn(int ticks)
    {
        for (int k = 0; k < ticks && !Stopped(); ++k)
            StepTick();
    }
    // At least `ticks`, then on until no route has prepared, started or
    // stopped for as long, at most SettleMaxTicks.
    void SettleDown(int ticks)
    {
        int calm = 0;
        for (int k = 0; k < SettleMaxTicks && !Stopped() && (k < ticks || calm < ticks); ++k) {
            StepTick();
            bool moving = false;
            for (int n = 1; n <= 4; ++n)
                moving = moving || phase_[n] > 0;
            calm = moving ? 0 : calm + 1;
        }
    }

    // An action the screen offers now, drawn from `random`: mostly what an
    // operator on his way to a working route would do next, the rest anything.
    Action Choose(std::mt19937_64& random)
    {
        const auto pick = [&](int n) { return int(random() % uint64_t(n)); };
        const auto chance = [&](int percent) { return pick(100) < percent; };
        if (JoinQuestionShown() && chance(45))
            return chance(12) ? Action { Kind::CloseQuestion, 0, 0 } : Action { Kind::Join, 0, chance(60) ? 1 : 0 };
        // A start window left open: now and then its route rebuilt or let
        // go by "ОТМЕНА" first.
        // A start or stop window left open: now and then its route rebuilt
        // or let go by "ОТМЕНА" first; then the route let go composed and
        // prepared anew before the start window's "ДА", or the stop
        // window's "ДА" over what the rebuild let run.
        const int windowRoute = std::get<1>(openWindow_);
        const int windowKey = std::get<0>(openWindow_);
        const bool letGoSince = letGoAt_.count(windowRoute) && letGoAt_[windowRoute] > windowOpenedAt_;
        if (bar->StartStopWindow() && (windowKey == KeyStart || windowKey == KeyStop) && windowRoute > 0) {
            if (windowRoute == ToolbarRoute() && !letGoSince && chance(40)) {
                if (Offered("tbr1Rebuild") && chance(70))
                    return { Kind::Button, KeyRebuild, 1 };
                if (Offered("tbr1Unselect"))
                    return { Kind::Button, KeyUnselect, 1 };
            }
            if (letGoSince && windowKey == KeyStop && chance(60))
                return { Kind::StartStopAnswer, 0, 1 };
            if (letGoSince && windowKey == KeyStart && chance(80)) {
                if (ToolbarRoute() != windowRoute)
                    return { Kind::Workplace, windowRoute, 0 };
                if (Showing(windowRoute) == Shows::Ready)
                    return { Kind::StartStopAnswer, 0, 1 };
                if (std::optional<Action> next = NextStep(windowRoute, random);
                    next && !(next->kind == Kind::Button && next->what == KeyStart))
                    return *next;
            }
        }
        // A start or stop window left open: answered, closed, or left.
        if (bar->StartStopWindow() && chance(70))
            return { Kind::StartStopAnswer, 0, pick(3) };
        if (ShownQuestion() && chance(5))
            return { Kind::CloseQuestion, 0, 0 };
        if (chance(50)) {
            if (std::optional<Action> deeper = Steer(random))
                return *deeper;
        }
        // While a route starts the operator turns to another workplace, or
        // lets the starting one go, now and then.
        for (int r = 1; r <= 4; ++r)
            if (Showing(r) == Shows::Starting && chance(15))
                return { Kind::Workplace, 1 + pick(4), 0 };
        if (chance(20))
            return { Kind::Wait, chance(70) ? 1 + pick(10) : 1 + pick(60), 0 };
        const int n = ToolbarRoute();
        if (n > 0 && chance(65)) {
            if (std::optional<Action> next = NextStep(n, random))
                return *next;
        }
        switch (pick(27)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return { Kind::Workplace, 1 + pick(4), 0 };
        case 4:
            return { Kind::StopButton, 1 + pick(4), chance(60) ? 1 : 0 };
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: {
            std::vector<int> offered;
            for (int k = 0; k < int(std::size(ToolbarKeys)); ++k)
                if (n > 0 && Offered(ToolbarKeys[k]))
                    offered.push_back(k);
            if (offered.empty())
                return { Kind::Workplace, 1 + pick(4), 0 };
            // The start and stop window answered, now and then closed
            // unanswered or left open.
            return { Kind::Button, offered[size_t(pick(int(offered.size())))],
                chance(75) ? 1 : chance(80) ? 0 : chance(50) ? 2 : 3 };
        }
        case 10:
        case 11:
            return { Kind::Pick, PickedItems[pick(int(std::size(PickedItems)))], 0 };
        case 12: {
            const int silo = SiloItems[pick(int(std::size(SiloItems)))];
            return { Kind::Number, silo, chance(70) ? silo - Silo1 + 1 : 1 + pick(12) };
        }
        case 13:
        case 14:
            return { Kind::Menu, Machines[pick(int(std::size(Machines)))], chance(60) ? 1 : 0 };
        case 15: {
            const int speed = Speeds[pick(int(std::size(Speeds)))];
            return { Kind::Speed, speed != speed_ ? speed : speed_ == 1 ? 10 : 1, 0 };
        }
        case 20:
            return { Kind::Bell, chance(50) ? 0 : 1, 0 };
        case 21:
            return chance(40) ? Action { Kind::Sensors, 0, 0 } : Action { Kind::Wait, 1 + pick(10), 0 };
        case 22:
            return { Kind::Position, pick(int(std::size(PositionMenus))), 0 };
        case 23:
            return { Kind::Reverse, pick(int(std::size(ReverseMenus))), 0 };
        case 24:
            return { Kind::FailureLine, 0, 0 };
        case 25:
            return { Kind::Fault, Machines[pick(int(std::size(Machines)))], pick(int(std::size(FaultItems))) };
        default:
            return { Kind::Wait, 1 + pick(60), 0 };
        }
    }

    // A window's answer: "ДА", "НЕТ", closed unanswered or left open.
    static QString Answer(int how)
    {
        static const char* const answers[] = { "\"НЕТ\"", "\"ДА\"", "closed", "left open" };
        return QString::fromUtf8(answers[std::clamp(how, 0, 3)]);
    }
    static QString Describe(const Action& a)
    {
        const QString yes = a.how != 0 ? QStringLiteral("\"ДА\"") : QStringLiteral("\"НЕТ\"");
        switch (a.kind) {
        case Kind::Workplace:
            return QStringLiteral("workplace %1").arg(a.what);
        case Kind::StopButton:
            return QStringLiteral("stop button %1 %2").arg(a.what).arg(yes);
        case Kind::Button:
            return QStringLiteral("\"%1\"").arg(QString::fromUtf8(ToolbarTexts[a.what]))
                + (a.what == KeyStart || a.what == KeyStop || a.what == KeyRebuild ? QStringLiteral(" ") + Answer(a.how)
                                                                                    : QString());
        case Kind::StartStopAnswer:
            return QStringLiteral("the start and stop window ") + Answer(a.how);
        case Kind::Fault:
            return QStringLiteral("%1 \"%2\"").arg(ItemName(a.what), QString::fromUtf8(FaultTexts[a.how]));
        case Kind::Pick:
            return QStringLiteral("pick %1").arg(ItemName(a.what));
        case Kind::Number:
            return QStringLiteral("\"%1\" in %2's box").arg(a.how).arg(ItemName(a.what));
        case Kind::Join:
            return QStringLiteral("join %1").arg(yes);
        case Kind::Menu:
            return QStringLiteral("%1 \"%2\"").arg(ItemName(a.what), a.how != 0 ? QStringLiteral("ВКЛЮЧИТЬ") : QStringLiteral("ВЫКЛЮЧИТЬ"));
        case Kind::Wait:
            return QStringLiteral("%1 s").arg(a.what);
        case Kind::Speed:
            return QStringLiteral("%1x").arg(a.what);
        case Kind::Bell:
            return a.what == 0 ? QStringLiteral("the bell button") : QStringLiteral("\"снять звонок\"");
        case Kind::Sensors:
            return QStringLiteral("the sensor switch");
        case Kind::CloseQuestion:
            return QStringLiteral("the question closed");
        case Kind::Position:
            return QStringLiteral("%1 \"%2\"")
                .arg(ItemName(PositionMenus[a.what].item), QString::fromUtf8(PositionMenus[a.what].text));
        case Kind::Reverse:
            return QStringLiteral("%1 \"%2\"").arg(ItemName(Conveyor3), QString::fromUtf8(ReverseTexts[a.what]));
        case Kind::FailureLine:
            return QStringLiteral("the failure line");
        case Kind::Restart:
            return QStringLiteral("the station ended and started again");
        }
        return {};
    }

    // The action as the coverage table groups it: machines by name only where
    // it matters (the fan), positions and waits together.
    static QString ActionClass(const Action& a)
    {
        const QString yes = a.how != 0 ? QStringLiteral(" ДА") : QStringLiteral(" НЕТ");
        switch (a.kind) {
        case Kind::Workplace:
            return QStringLiteral("workplace");
        case Kind::StopButton:
            return QStringLiteral("stop button") + yes;
        case Kind::Button:
            return QString::fromUtf8(ToolbarTexts[a.what])
                + (a.what == KeyStart || a.what == KeyStop || a.what == KeyRebuild ? QStringLiteral(" ") + Answer(a.how)
                                                                                    : QString());
        case Kind::StartStopAnswer:
            return QStringLiteral("start window ") + Answer(a.how);
        case Kind::Fault:
            return QStringLiteral("fault ") + QString::fromUtf8(FaultTexts[a.how]);
        case Kind::Menu:
            return (a.what == Fan ? QStringLiteral("fan ") : QStringLiteral("machine "))
                + (a.how != 0 ? QStringLiteral("ВКЛЮЧИТЬ") : QStringLiteral("ВЫКЛЮЧИТЬ"));
        case Kind::Wait:
            return QStringLiteral("wait");
        case Kind::Speed:
            return QStringLiteral("speed");
        case Kind::Position:
            return QStringLiteral("flap, gate, pipe");
        case Kind::Pick:
            return QStringLiteral("pick");
        case Kind::Number:
            return QStringLiteral("silo number");
        case Kind::Reverse:
            return QStringLiteral("reverse ") + QString::fromUtf8(ReverseTexts[a.what]);
        case Kind::Join:
            return QStringLiteral("join") + yes;
        case Kind::Restart:
            return QStringLiteral("restart");
        default:
            return Describe(a);
        }
    }
    // How often each action class met each route status (each status that a
    // route showed as the action was taken counts once).
    const std::map<std::pair<QString, int>, int>& Coverage() const { return coverage_; }

    // Each invariant broken, the first time it was seen.
    const std::vector<Violation>& Found() const { return found_; }
    // A replay ends once `invariant` is seen; a walk goes on to its end.
    void StopAt(const QString& invariant) { stopAt_ = invariant; }
    bool Stopped() const
    {
        return !stopAt_.isEmpty() && std::any_of(found_.begin(), found_.end(), [&](const Violation& v) {
            return v.invariant == stopAt_;
        });
    }
    qint64 StationMs() const { return qint64(ticks_) * TickMs; }
    // Whether a route shows it starts, works or stops by plan: where a
    // restart of the station tells most.
    bool RoutesRun()
    {
        for (int n = 1; n <= 4; ++n)
            if (const Shows s = Showing(n); s == Shows::Starting || s == Shows::Working || s == Shows::Stopping)
                return true;
        return false;
    }

private:
    void TestBody() override {}

    // What route n shows on its status label.
    // The label painted at the bottom: its tool tip and its colour (a start
    // held by its failure keeps its start's tip and turns red). A start held
    // by "ПРИОСТ." shows as a start: the walker knows it held it.
    enum class Shows { Off, Warning, Preparing, Ready, Starting, Working, Stopping, Failed };
    QLabel* Label(int n)
    {
        if (labelsStale_) {
            labels_->Refresh();
            labelsStale_ = false;
        }
        return labels_->lblRouteStat(n);
    }
    QString Tip(int n) { return Label(n) ? Label(n)->toolTip() : QString(); }
    bool Red(int n)
    {
        const QLabel* l = Label(n);
        return l && l->palette().color(QPalette::Window) == QColor(255, 0, 0);
    }
    Shows Showing(int n)
    {
        const QString tip = Tip(n);
        if (tip == QStringLiteral("ПУСКОВАЯ СИГНАЛИЗАЦИЯ") || tip == QStringLiteral("ПУСК АСПИРАЦИИ")
            || tip == QStringLiteral("ПУСК ТРАНСПОРТА"))
            return Red(n) || startFailed_.count(n) ? Shows::Failed : Shows::Starting;
        if (tip == QStringLiteral("РАБОЧИЙ РЕЖИМ"))
            return Shows::Working;
        if (tip == QStringLiteral("ПЛАНОВАЯ ОСТАНОВКА МАРШРУТА"))
            return Shows::Stopping;
        if (tip == QStringLiteral("АВАРИЯ В МАРШРУТЕ"))
            return Shows::Failed;
        if (tip == QStringLiteral("CИГНАЛИЗАЦИЯ ПЕРЕД ПОДГОТОВКОЙ!"))
            return Shows::Warning;
        if (tip == QStringLiteral("ПОДГОТОВКА МАРШРУТА"))
            return Shows::Preparing;
        if (tip == QStringLiteral("МАРШРУТ ПОДГОТОВЛЕН К ПУСКУ!"))
            return Shows::Ready;
        return Shows::Off;
    }
    static bool Active(Shows s)
    {
        return s == Shows::Starting || s == Shows::Working || s == Shows::Stopping || s == Shows::Failed;
    }
    // Composed, being prepared or ready: the label says the last two; a
    // composition alone the label does not show, and the mimic paints it
    // only on items no working route draws, so that one is the operator's
    // own account of what he composed and has not given up. What a route
    // holds the label says (Holds).
    bool Composed(int n, Shows s)
    {
        return Holds(s) || (composed_.count(n) && !Active(s));
    }
    // The variants the plant description lists for route n.
    int Variants(int n) const
    {
        return int(std::count_if(std::begin(Routes), std::end(Routes), [&](const RoutePoints& p) { return p.n == n; }));
    }
    // Whether "ВЫБОР" stands down for route n on the toolbar.
    bool Selecting(int n)
    {
        const QToolButton* select = bar->Button(QStringLiteral("tbr1Select"));
        return n > 0 && select && select->isVisible() && select->isChecked();
    }
    // An item picked with "ВЫБОР" down for route n (on the mimic, or by a
    // click on a silo's box): a start point picked and an end point picked,
    // in either order and whatever was picked between them, compose the
    // route. Each pick of a point takes the place of the last one of its
    // kind, and the two are tried once both are there; a pair that is no
    // variant of the route is forgotten, both points with it.
    void PickPoint(int n, int item)
    {
        if (picksFor_ != n)
            ForgetPicks();
        picksFor_ = n;
        const int role = Eq(item).PointRole;
        if (role == 1)
            pickedStart_ = item;
        if (role == 2)
            pickedEnd_ = item;
        if ((role != 1 && role != 2) || pickedStart_ == 0 || pickedEnd_ == 0)
            return;
        bool variant = false;
        for (const RoutePoints& p : Routes)
            if (p.n == n && p.start == pickedStart_ && p.end == pickedEnd_) {
                variant = true;
                if (!Active(Showing(n))) {
                    composed_.insert(n);
                    typed_.erase(n);
                }
            }
        if (!variant)
            pickedStart_ = pickedEnd_ = 0;
    }
    // Route n given up: its composition and the numbers typed for it go.
    void LetGoComposition(int n)
    {
        composed_.erase(n);
        typed_.erase(n);
        if (picksFor_ == n)
            ForgetPicks();
    }
    // Whether a route shown so holds its path: once it is prepared, or
    // while its preparation runs (a composition alone holds nothing).
    static bool Holds(Shows s) { return s == Shows::Warning || s == Shows::Preparing || s == Shows::Ready; }
    // The items of route n's lists as the plant description gives them (all
    // its variants): machines, the fan, flaps, gates and the pipe's outlets.
    std::set<int> ListedItems(int n) const
    {
        std::set<int> items;
        if (const auto m = routeMachines_.find(n); m != routeMachines_.end())
            items.insert(m->second.begin(), m->second.end());
        if (const auto f = routePositions_.find(n); f != routePositions_.end())
            items.insert(f->second.begin(), f->second.end());
        return items;
    }

    // The machines of each route's variants, as the project lists them; the
    // aspiration fan is on every route's machines' links.
    void ReadRouteMachines()
    {
        const QRegularExpression line(QStringLiteral("^route (\\d+) items=([\\d:,]+)"),
            QRegularExpression::MultilineOption);
        auto it = line.globalMatch(test::DemoDescription());
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            std::set<int>& machines = routeMachines_[m.captured(1).toInt()];
            std::set<int>& positions = routePositions_[m.captured(1).toInt()];
            std::set<int>& lines = routeLines_[m.captured(1).toInt()];
            const std::vector<int>& fanLines = ItemLines(Fan);
            lines.insert(fanLines.begin(), fanLines.end());
            for (const QString& item : m.captured(2).split(QLatin1Char(','))) {
                const int i = item.section(QLatin1Char(':'), 0, 0).toInt();
                const std::vector<int>& own = ItemLines(i);
                lines.insert(own.begin(), own.end());
                if (std::find(std::begin(Machines), std::end(Machines), i) != std::end(Machines))
                    machines.insert(i);
                else if (IsPosition(Eq(i).Mode))
                    positions.insert(i);
            }
            machines.insert(Fan);
        }
    }
    // The mimic lines the project draws for item i (numbered from 1).
    static const std::vector<int>& ItemLines(int i)
    {
        static const std::map<int, std::vector<int>> lines = [] {
            std::map<int, std::vector<int>> read;
            const QRegularExpression item(
                QStringLiteral("^item (\\d+) .*lines=([\\d,]+)"), QRegularExpression::MultilineOption);
            auto it = item.globalMatch(test::DemoDescription());
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                for (const QString& line : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    read[m.captured(1).toInt()].push_back(line.toInt());
            }
            return read;
        }();
        static const std::vector<int> none;
        const auto found = lines.find(i);
        return found != lines.end() ? found->second : none;
    }
    // Whether one of `positions` stands on the device of position element f:
    // f itself, or another outlet of the same rotary pipe (turned to one
    // outlet, the pipe leaves the others).
    bool SharesDevice(const std::set<int>& positions, int f) const
    {
        const qint16 pipe = Eq(f).Mode == ElementMode::Tube ? Eq(f).GateSystem : qint16(0);
        return std::any_of(positions.begin(), positions.end(), [&](int g) {
            return g == f || (pipe > 0 && Eq(g).Mode == ElementMode::Tube && Eq(g).GateSystem == pipe);
        });
    }
    // Whether the operator set item f, or another position of its rotary
    // pipe, by hand within the last minute.
    bool MovedByHand(int f) const
    {
        return std::any_of(handMovedAt_.begin(), handMovedAt_.end(), [&](const auto& moved) {
            return ticks_ - moved.second <= 60 * TicksPerSecond && SharesDevice({ moved.first }, f);
        });
    }
    // Whether item f, or another position of its rotary pipe, stands where
    // the operator set it from its menu: nothing but his moves has moved it
    // since.
    bool LeftByHand(int f) const
    {
        return std::any_of(handLeft_.begin(), handLeft_.end(), [&](int h) { return SharesDevice({ h }, f); });
    }
    static bool IsPosition(qint16 mode)
    {
        return mode == ElementMode::Flap1 || mode == ElementMode::Flap || mode == ElementMode::Gate
            || mode == ElementMode::Tube || mode == ElementMode::Flap3 || mode == ElementMode::TubeG;
    }
    bool InRoute(int n, int m) const
    {
        const auto it = routeMachines_.find(n);
        return it != routeMachines_.end() && it->second.count(m) > 0;
    }

    // The route the toolbar is for, as the operator sees it: the toolbar
    // shown, and the workplace whose start button stands pressed.
    int ToolbarRoute() const
    {
        if (bar && bar->isVisible())
            for (int n = 1; n <= 4; ++n)
                if (WorkplaceDown(n))
                    return n;
        return 0;
    }

    // The toolbar's route one step nearer working: composed, numbered,
    // prepared, started; or, working, stopped or rebuilt now and then.
    std::optional<Action> NextStep(int n, std::mt19937_64& random)
    {
        const auto chance = [&](int percent) { return int(random() % 100) < percent; };
        std::vector<const RoutePoints*> points;
        for (const RoutePoints& p : Routes)
            if (p.n == n)
                points.push_back(&p);
        const RoutePoints& p = *points[size_t(random() % points.size())];
        const Shows s = Showing(n);
        if (s == Shows::Working) {
            if (chance(70))
                return Action { Kind::Wait, 1 + int(random() % 30), 0 };
            const int key = chance(50) ? KeyStop : chance(50) ? KeyRebuild : KeyPause;
            return Action { Kind::Button, key, chance(80) ? 1 : 0 };
        }
        if (s == Shows::Ready && Offered("tbr1Start"))
            return Action { Kind::Button, KeyStart, chance(85) ? 1 : 0 };
        if (s == Shows::Warning || s == Shows::Preparing || s == Shows::Starting || s == Shows::Stopping)
            return Action { Kind::Wait, 1 + int(random() % 20), 0 };
        if (!composed_.count(n)) {
            const QToolButton* select = bar->Button(QStringLiteral("tbr1Select"));
            if (Offered("tbr1Select") && !(select && select->isChecked()))
                return Action { Kind::Button, KeySelect, 1 };
            const int picked = pickedPoints_++ % 2 == 0 ? p.start : p.end;
            return Action { Kind::Pick, picked, 0 };
        }
        pickedPoints_ = 0;
        // The numbers he has not typed yet for the route.
        const auto typed = [&](int silo) {
            const auto route = typed_.find(n);
            const auto number = route != typed_.end() ? route->second.find(silo) : std::map<int, int>::const_iterator();
            return route != typed_.end() && number != route->second.end() ? QString::number(number->second) : QString();
        };
        if (QString::fromUtf8(p.begSilo) != typed(p.start) && *p.begSilo && chance(50))
            return Action { Kind::Number, p.start, QString::fromUtf8(p.begSilo).toInt() };
        if (QString::fromUtf8(p.endSilo) != typed(p.end) && chance(50))
            return Action { Kind::Number, p.end, QString::fromUtf8(p.endSilo).toInt() };
        if (Offered("tbr1Prepare"))
            return Action { Kind::Button, KeyPrepare, 1 };
        return std::nullopt;
    }

    // The route status as the coverage table and the steering tell them
    // apart: a start held by "ПРИОСТ." and a failed start given again apart
    // from a first start.
    int StatusOf(int r)
    {
        const Shows s = Showing(r);
        if (s == Shows::Starting && suspended_.count(r))
            return 5;
        if (s == Shows::Starting && givenAgain_.count(r))
            return 6;
        switch (s) {
        case Shows::Off:
            return 0;
        case Shows::Warning:
            return 1;
        case Shows::Preparing:
            return 2;
        case Shows::Ready:
            return 3;
        case Shows::Starting:
            return 4;
        case Shows::Working:
            return 7;
        case Shows::Stopping:
            return 8;
        case Shows::Failed:
            return 9;
        }
        return 0;
    }
    void Count(const Action& a)
    {
        std::set<int> met;
        for (int r = 1; r <= 4; ++r)
            met.insert(StatusOf(r));
        for (const int status : met)
            ++coverage_[{ ActionClass(a), status }];
    }

    // Where the walk stands at a start, a failure, a planned stop or a
    // release, now and then the step that leads deeper: the fan or a machine
    // switched off during a start; "ПРИОСТ." or the immediate stop during a
    // start, another start beside it; a failed start given again with either
    // answer, its machine back on, the start given again rebuilt; a planned
    // stop held by "ПРИОСТ."; what a rebuild released taken by another
    // route's start, or switched off. Nothing when none of these stands.
    std::optional<Action> Steer(std::mt19937_64& random)
    {
        const auto pick = [&](int n) { return int(random() % uint64_t(n)); };
        const auto chance = [&](int percent) { return pick(100) < percent; };
        const auto other = [&](int r) { return 1 + (r + pick(3)) % 4; };
        const int n = ToolbarRoute();
        for (int r = 1; r <= 4; ++r) {
            const Shows s = Showing(r);
            // Конвейер 3 turned, from its reverse menu, against a route that
            // starts or works over it, a start held by "ПРИОСТ." or given
            // again among them.
            if ((s == Shows::Working || s == Shows::Starting) && InRoute(r, Conveyor3)
                && chance(suspended_.count(r) || givenAgain_.count(r) ? 15 : 4))
                return Action { Kind::Reverse, RouteWayLeft(Conveyor3) ? 1 : 0, 0 };
            // A machine or the fan of a route that starts or works taken
            // into repair; the fan of a ready one before its start.
            if ((s == Shows::Working || s == Shows::Starting) && chance(4)) {
                std::vector<int> running;
                for (const int m : routeMachines_[r])
                    if (Feedback(m) && !repair_.count(m))
                        running.push_back(m);
                if (!running.empty())
                    return Action { Kind::Fault, running[size_t(pick(int(running.size())))], 4 };
            }
            if (s == Shows::Ready && !repair_.count(Fan) && chance(3))
                return Action { Kind::Fault, Fan, 4 };
            // A failed route's planned stop given "ПУСК".
            if (s == Shows::Stopping && failedStopping_.count(r) && n == r && Offered("tbr1Start") && chance(25))
                return Action { Kind::Button, KeyStart, chance(50) ? 1 : 0 };
            // A second start over the machines a start runs up: the ready
            // route on the toolbar started while the first one's run-up
            // goes on (15 to 35 s after it at 1x).
            if (s == Shows::Starting && !suspended_.count(r) && n > 0 && n != r && Showing(n) == Shows::Ready
                && Offered("tbr1Start") && startGivenAt_.count(r) && chance(60)) {
                const int lag = (ticks_ - startGivenAt_[r]) * speed_;
                if (lag < 15 * TicksPerSecond)
                    return Action { Kind::Wait, 1, 0 };
                if (lag <= 35 * TicksPerSecond)
                    return chance(30) ? Action { Kind::Wait, 1, 0 } : Action { Kind::Button, KeyStart, 1 };
            }
            // While a start runs up, its workplace let go and another
            // route composed over it.
            if (s == Shows::Starting && !suspended_.count(r) && startGivenAt_.count(r)
                && (ticks_ - startGivenAt_[r]) * speed_ < 20 * TicksPerSecond && chance(20))
                return Action { Kind::Workplace, n == r ? r : other(r), 0 };
            // A start that warns over its silo gate left open (by a
            // rebuild, "ПРИОСТ." having stopped its conveyor): held by
            // "ПРИОСТ." there.
            if (s == Shows::Starting && !suspended_.count(r) && n > 0 && Offered("tbr1Stop1") && chance(40)) {
                for (const int g : SiloGates())
                    if (routePositions_[r].count(g) && GateOpen(g) && GateFeeds(g) > 0 && !Feedback(GateFeeds(g)))
                        return Action { Kind::Button, KeyPause, 1 };
            }
            // The start window left open on a route ready or failed.
            if ((s == Shows::Ready || s == Shows::Failed) && n == r && Offered("tbr1Start") && chance(6))
                return Action { Kind::Button, KeyStart, 3 };
            // A machine of a failed route that stands, or the fan of a ready
            // one, made to fail its next start ("НЕИСПРАВНО --").
            if (s == Shows::Failed && chance(8)) {
                for (const int m : routeMachines_[r])
                    if (!Feedback(m) && !faulty_.count(m))
                        return Action { Kind::Fault, m, 1 };
            }
            if (s == Shows::Ready && !faulty_.count(Fan) && !Feedback(Fan) && chance(3))
                return Action { Kind::Fault, Fan, 1 };
            // A start that took what a rebuild released: "ПРИОСТ." given
            // from another route's toolbar.
            if (s == Shows::Starting && !suspended_.count(r) && takenBy_ == r) {
                if (n > 0 && n != r && Offered("tbr1Stop1") && chance(40))
                    return Action { Kind::Button, KeyPause, 1 };
                if (chance(30))
                    return Action { Kind::Workplace, n == r ? r : other(r), 0 };
            }
            // A start from silo 6 near its gate step (its source conveyor
            // coming on, the gate opening after it): taken a second at a
            // time, and now and then its fan switched off there.
            if (s == Shows::Starting && !suspended_.count(r) && InRoute(r, Conveyor3)
                && Tip(r) == QStringLiteral("ПУСК ТРАНСПОРТА") && Feedback(Elevator1)) {
                if (Feedback(Conveyor3) && Feedback(Fan) && chance(45))
                    return Action { Kind::Menu, Fan, 0 };
                if (chance(60))
                    return Action { Kind::Wait, 1, 0 };
            }
            if (s == Shows::Starting && !suspended_.count(r)) {
                // A failed start given again, rebuilt or stopped by plan
                // while it runs its machines up.
                if (givenAgain_.count(r) && n == r && Offered("tbr1Rebuild") && chance(35)) {
                    rebuiltAgain_ = true;
                    return Action { Kind::Button, KeyRebuild, 1 };
                }
                if (givenAgain_.count(r) && n == r && Offered("tbr1Stop") && chance(10))
                    return Action { Kind::Button, KeyStop, 1 };
                // Either of them answered "НЕТ".
                if (givenAgain_.count(r) && n == r && Offered("tbr1Rebuild") && chance(8))
                    return Action { Kind::Button, chance(50) ? KeyRebuild : KeyStop, 0 };
                // "ОТМЕНА" on a route that starts.
                if (n == r && Offered("tbr1Unselect") && chance(5))
                    return Action { Kind::Button, KeyUnselect, 1 };
                // A start beside a start held by "ПРИОСТ.", stopped at once.
                bool besideHeld = false;
                for (const auto& [held, label] : suspended_)
                    besideHeld = besideHeld || (held != r && Showing(held) == Shows::Starting);
                if (besideHeld && chance(25))
                    return Action { Kind::StopButton, r, 1 };
                if (Feedback(Fan) && InRoute(r, Fan) && chance(12))
                    return Action { Kind::Menu, Fan, 0 };
                if (chance(10)) {
                    std::vector<int> running;
                    for (const int m : ListedItems(r))
                        if (std::find(std::begin(Machines), std::end(Machines), m) != std::end(Machines) && Feedback(m))
                            running.push_back(m);
                    if (!running.empty())
                        return Action { Kind::Menu, running[size_t(pick(int(running.size())))], 0 };
                }
                if (n > 0 && Offered("tbr1Stop1") && chance(8))
                    return Action { Kind::Button, KeyPause, 1 };
                if (chance(6))
                    return Action { Kind::StopButton, r, 1 };
                if (chance(10))
                    return Action { Kind::Workplace, other(r), 0 };
            }
            if (s == Shows::Starting && suspended_.count(r) && chance(20))
                return Action { Kind::Workplace, other(r), 0 };
            if (s == Shows::Failed) {
                if (n == r && Offered("tbr1Start") && chance(45))
                    return Action { Kind::Button, KeyStart, chance(50) ? 1 : 0 };
                if (chance(20)) {
                    for (const int m : ListedItems(r))
                        if (std::find(std::begin(Machines), std::end(Machines), m) != std::end(Machines) && !Feedback(m))
                            return Action { Kind::Menu, m, 1 };
                }
                if (n != r && chance(20))
                    return Action { Kind::Workplace, r, 0 };
            }
            if (s == Shows::Stopping) {
                if (n > 0 && Offered("tbr1Stop1") && chance(35))
                    return Action { Kind::Button, KeyPause, 1 };
                if (n == 0 && chance(30))
                    return Action { Kind::Workplace, other(r), 0 };
            }
            if (s == Shows::Working && n == r && chance(12))
                return Action { Kind::Button, chance(60) ? KeyRebuild : KeyStop, 1 };
            // While a route prepares, another composed or prepared over it.
            if ((s == Shows::Warning || s == Shows::Preparing) && chance(15)) {
                if (n > 0 && n != r && Offered("tbr1Select") && chance(50))
                    return Action { Kind::Button, KeySelect, 1 };
                if (n > 0 && n != r && Offered("tbr1Prepare") && chance(50))
                    return Action { Kind::Button, KeyPrepare, 1 };
                if (n == r || n == 0)
                    return Action { Kind::Workplace, other(r), 0 };
            }
        }
        if (released_.empty())
            rebuiltAgain_ = false;
        if (!released_.empty()) {
            const int r = released_.begin()->second;
            if (n > 0 && Offered("tbr1Stop1") && chance(rebuiltAgain_ ? 45 : 15))
                return Action { Kind::Button, KeyPause, 1 };
            if (rebuiltAgain_ && chance(20))
                return Action { Kind::StopButton, r, 1 };
            if (n == r && chance(30))
                return Action { Kind::Workplace, r, 0 };
            if (n != r && chance(25))
                return Action { Kind::Workplace, other(r), 0 };
            if (chance(8))
                return Action { Kind::StopButton, r, 1 };
        }
        return std::nullopt;
    }

    // ---- the operator's hands

    bool PressBellButton(bool ring)
    {
        QPushButton* b = ring ? window->Status()->comStartBell() : window->Status()->comStopBell();
        if (!b || !b->isVisible() || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        operatorBell_ = ring;
        // Silenced, a failure's bells are over.
        if (!ring)
            alarmUntil_ = -1;
        if (!ring) {
            // The bells silenced: what warned then is the operator's own
            // doing until it has ended.
            for (int r = 1; r <= 4; ++r) {
                const Shows s = Showing(r);
                if (s == Shows::Warning || s == Shows::Preparing || s == Shows::Starting)
                    silenced_.insert(r);
            }
        }
        return true;
    }

    // The question window closed by its title bar, unanswered.
    bool CloseQuestion()
    {
        QPointer<frmSend> q = ShownQuestion();
        if (!q)
            return false;
        q->close();
        static_cast<void>(QTest::qWaitFor([&] { return !q || !q->isVisible(); }, test::EventWaitMs));
        return true;
    }

    // A click on element `element`, a right press on it and item `name`
    // (`index`) of its menu, when offered.
    bool ChooseFromMenu(int element, const char* name, int index)
    {
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(element));
        if (station->mimicSelection.CurEquipIndex != element)
            return false;
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, ItemCentre(element));
        QMenu* menu = window->Picking()->LastPopup();
        QAction* item = window->Menus()->Item(QString::fromLatin1(name), index);
        const bool offered = menu && item && menu->actions().contains(item) && item->isVisible() && item->isEnabled();
        if (menu)
            menu->hide();
        if (!offered)
            return false;
        item->trigger();
        return true;
    }

    // Конвейер 3 run one way or the other from its menu, or stopped.
    bool Reverse(int how)
    {
        const bool wasOn = Feedback(Conveyor3);
        const bool commandedOn = CommandedOn(Conveyor3);
        // (Its inputs as the command found them: the demonstration turns
        // them at once.)
        const bool wasLeft = RunsLeft(Conveyor3);
        const RouteHold hold = RouteHoldOf(Conveyor3);
        if (!ChooseFromMenu(Conveyor3, ReverseMenus[how], -1))
            return false;
        reverseAt_[Conveyor3] = ticks_;
        if (how != 2) {
            reverseOn_[Conveyor3] = hold;
            reverseLeft_[Conveyor3] = how == 0;
        }
        if (how == 2) {
            operatorOffAt_[Conveyor3] = ticks_;
            plainOn_.erase(Conveyor3);
            hand_.erase(Conveyor3);
            handPending_.erase(Conveyor3);
            handOff_.insert(Conveyor3);
        } else if (!wasOn || !commandedOn || wasLeft != (how == 0)) {
            handPending_[Conveyor3] = 50;
            handOnAt_[Conveyor3] = ticks_;
            // Turned the other way, it stops before it runs again.
            if (wasOn)
                handOff_.insert(Conveyor3);
        }
        return true;
    }

    // Whether a route holds machine m, as the reverse menu's start line
    // tells it: "МАРШРУТНЫЙ ПУСК" beside a route ready, starting or working,
    // or whose preparation "ПОДГ." began (from the click on, its warning
    // included, and while it waits for its join question's answer),
    // "ДИСТАНЦИОННО" where none holds it (a route only composed,
    // or one its workplace button prepares while its preparation still
    // warns, holds nothing); beside a route being prepared from its
    // workplace, stopping by plan or failed the line may read either.
    enum class RouteHold { None, Holds, Either };
    RouteHold RouteHoldOf(int m)
    {
        // One a rebuilt route let go running is the released route's until
        // it stops: beside another route ready over it the line may read
        // either.
        if (released_.count(m) && Feedback(m))
            return RouteHold::Either;
        RouteHold hold = RouteHold::None;
        for (int n = 1; n <= 4; ++n) {
            if (!InRoute(n, m))
                continue;
            const Shows s = Showing(n);
            const bool prepared = toolbarPrepared_.count(n)
                && (s == Shows::Warning || s == Shows::Preparing || (JoinQuestionShown() && QuestionRoute() == n));
            if (s == Shows::Ready || s == Shows::Starting || s == Shows::Working || prepared)
                hold = hold == RouteHold::Either ? hold : RouteHold::Holds;
            else if (s != Shows::Off && s != Shows::Warning)
                hold = RouteHold::Either;
        }
        return hold;
    }

    // Whether the image bit of machine m's channel row `row`, or for a
    // reversible machine of the row two on (its other way), is on; none
    // where neither row is in the controller image.
    std::optional<bool> EitherWayOn(int m, int row) const
    {
        const EquipRecord& eq = Eq(m);
        std::optional<bool> on;
        for (const int r : { row, row + 2 }) {
            if (r == row + 2 && eq.Reverse == 0)
                break;
            const ChanRecord& chan = eq.Chan[size_t(r)];
            if (const std::optional<bool> bit = ImageBit(chan.Controller, chan.Card, chan.Channel))
                on = on.value_or(false) || *bit;
        }
        return on;
    }
    // The way a reversible machine's feedback inputs show it running (its
    // first way's input, its other way's); 0 for any other machine.
    int Way(int m) const { return Eq(m).Reverse != 0 ? RowBit(m, 1) * 2 + RowBit(m, 3) : 0; }
    // Whether reversible machine m runs (its feedback inputs) the routes'
    // way: towards the item it feeds (its next= in the plant description),
    // its first way ("<--- V", rows 0 and 1) where that item lies left of it
    // on the mimic.
    bool RouteWay(int m) const
    {
        const bool left = RouteWayLeft(m);
        return RowBit(m, left ? 1 : 3) != 0 && RowBit(m, left ? 3 : 1) == 0;
    }
    static bool RouteWayLeft(int m)
    {
        static const std::map<int, std::pair<int, int>> placed = [] {
            std::map<int, std::pair<int, int>> read;  // item: its x, the x of its next
            std::map<int, int> x, next;
            const QRegularExpression item(
                QStringLiteral("^item (\\d+) .*at=(\\d+),"), QRegularExpression::MultilineOption);
            const QRegularExpression feeds(QStringLiteral(" next=(\\d+)"));
            auto it = item.globalMatch(test::DemoDescription());
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                x[m.captured(1).toInt()] = m.captured(2).toInt();
                const QRegularExpressionMatch f = feeds.match(m.captured(0));
                if (f.hasMatch())
                    next[m.captured(1).toInt()] = f.captured(1).toInt();
            }
            for (const auto& [i, to] : next)
                if (x.count(to))
                    read[i] = { x[i], x[to] };
            return read;
        }();
        const auto found = placed.find(m);
        return found == placed.end() || found->second.second < found->second.first;
    }
    // The image bit of item i's channel row `row` (0 where the image has none).
    int RowBit(int i, int row) const
    {
        const ChanRecord& chan = Eq(i).Chan[size_t(row)];
        return int(ImageBit(chan.Controller, chan.Card, chan.Channel).value_or(false));
    }
    // Whether machine m's feedback input (either way for a reversible one) is
    // on in the controller image; for a machine on a Modbus device (none in
    // that image), the device's register bit.
    bool Feedback(int m) const { return EitherWayOn(m, 1).value_or(RegisterBit(m, 1).value_or(false)); }
    // The bit of row `row` (0 the command's coil, 1 the feedback's input) of
    // a machine of a Modbus device, as its register images hold it; none
    // for another machine.
    std::optional<bool> RegisterBit(int m, int row) const
    {
        // (A drive on the gate link keeps both in one register, its rows'
        // channels the bits; a plain Modbus device its coil and its input.)
        constexpr quint8 GateLinkDrive = 2;
        constexpr quint8 ModbusDevice = 3;
        const EquipRecord& eq = Eq(m);
        if (eq.DataSource != GateLinkDrive && eq.DataSource != ModbusDevice)
            return std::nullopt;
        const ChanRecord& chan = eq.Chan[size_t(row)];
        const Images& images = station->tables.Images;
        const auto bit = [&](const auto& image, int reg) -> std::optional<bool> {
            if (!image.Contains(chan.Controller - 1, reg))
                return std::nullopt;
            return (image(chan.Controller - 1, reg) & qint16(chan.Channel)) != 0;
        };
        if (eq.DataSource == GateLinkDrive)
            return bit(images.ModbusRegB, chan.Card);
        return row == 0 ? bit(images.ModbusRegA, chan.Card + plant->modbus.CoilRegShift)
                        : bit(images.ModbusRegC, chan.Card + plant->modbus.InpRegShift);
    }

    // Whether a failure line of the daily log written from tick `since` on
    // has one of `words`.
    bool AlarmSays(const QStringList& words, int since) const { return AlarmSaysAfter(words, since, 0); }
    // The same, among the lines read after the first `seq` of them.
    bool AlarmSaysAfter(const QStringList& words, int since, int seq) const
    {
        for (const AlarmLine& a : alarms_)
            if (a.tick >= since && a.seq > seq
                && std::any_of(words.begin(), words.end(), [&](const QString& w) { return a.line.contains(w); }))
                return true;
        return false;
    }
    // Each item's value of `key` (start=, stop=: seconds at 1x) in the plant
    // description.
    static std::map<int, int> DescriptionSeconds(const QString& key)
    {
        std::map<int, int> read;
        const QRegularExpression item(
            QStringLiteral("^item (\\d+) .* ") + key + QStringLiteral("=(\\d+)"), QRegularExpression::MultilineOption);
        auto it = item.globalMatch(test::DemoDescription());
        while (it.hasNext()) {
            const QRegularExpressionMatch r = it.next();
            read[r.captured(1).toInt()] = r.captured(2).toInt();
        }
        return read;
    }
    // How long after its feedback came machine m's start may be written: once
    // its run-up time (the project's start=, seconds at 1x) is over; a
    // reversible one turned the other way once its command time-out is.
    int StartLagTicks(int m) const
    {
        static const std::map<int, int> times = DescriptionSeconds(QStringLiteral("start"));
        const auto found = times.find(m);
        const int runUp = found != times.end() ? found->second : 0;
        return (Eq(m).Reverse != 0 ? std::max(runUp, 15) : runUp) * TicksPerSecond + LogLagTicks;
    }
    // How long after its feedback went machine m's stop may be written: a
    // machine still commanded on whose feedback goes (its starter lost from
    // the demonstration's menu) is found failed within its stop time (the
    // project's stop=, seconds at 1x) and written so; any other shortly.
    int StopLagTicks(int m) const
    {
        static const std::map<int, int> times = DescriptionSeconds(QStringLiteral("stop"));
        const auto found = times.find(m);
        const bool lost = faulty_.count(m) > 0 && CommandedOn(m);
        return (lost && found != times.end() ? found->second * TicksPerSecond : 0) + LogLagTicks;
    }
    // How long after a planned stop has ended the delayed switch-off it
    // left for machine m may come: the project's stop= delay, counted down
    // in the switch-off timer's steps (one at least), and the feedback's
    // fall.
    static int DelayedOffTicks(int m)
    {
        static const std::map<int, int> times = DescriptionSeconds(QStringLiteral("stop"));
        const auto found = times.find(m);
        const int ms = found != times.end() ? found->second * 1000 : 0;
        const int steps = std::max(1, (ms + TimerAspState::IntervalMs - 1) / TimerAspState::IntervalMs);
        return steps * TimerAspState::IntervalMs / TickMs + TicksPerSecond;
    }
    // Whether machine m, running by the operator's hand since before route
    // n's planned stop ended, goes off by the switch-off that stop left for
    // it: within its delay, and with no other route of m holding it.
    bool DelayedOffOfStop(int n, int m, const std::map<int, Shows>& shows) const
    {
        const auto ended = stopEndedAt_.find(n);
        const auto since = handSince_.find(m);
        if (ended == stopEndedAt_.end() || since == handSince_.end() || since->second >= ended->second
            || ticks_ - ended->second > DelayedOffTicks(m))
            return false;
        for (int r = 1; r <= 4; ++r)
            if (r != n && InRoute(r, m) && (Active(shows.at(r)) || Holds(shows.at(r))))
                return false;
        return true;
    }
    static bool StartTip(const QString& tip)
    {
        return tip == QStringLiteral("ПУСКОВАЯ СИГНАЛИЗАЦИЯ") || tip == QStringLiteral("ПУСК АСПИРАЦИИ")
            || tip == QStringLiteral("ПУСК ТРАНСПОРТА");
    }
    // The silos' gates the routes list, and the conveyor each empties onto
    // (its next= in the plant description).
    std::set<int> SiloGates() const
    {
        std::set<int> gates;
        for (const auto& [n, positions] : routePositions_)
            for (const int f : positions)
                if (Eq(f).Mode == ElementMode::Gate)
                    gates.insert(f);
        return gates;
    }
    static int GateFeeds(int g)
    {
        static const std::map<int, int> feeds = [] {
            std::map<int, int> read;
            const QRegularExpression item(
                QStringLiteral("^item (\\d+) .* next=(\\d+)"), QRegularExpression::MultilineOption);
            auto it = item.globalMatch(test::DemoDescription());
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                read[m.captured(1).toInt()] = m.captured(2).toInt();
            }
            return read;
        }();
        const auto found = feeds.find(g);
        return found != feeds.end()
                && std::find(std::begin(Machines), std::end(Machines), found->second) != std::end(Machines)
            ? found->second
            : 0;
    }
    // Where position element f stands, by its limit inputs (its channel
    // rows from the third on, a bit each): 0 while it travels, or where its
    // inputs are off.
    int Pos(int f) const
    {
        int at = 0;
        for (int row = 2; row < 8; ++row) {
            const ChanRecord& chan = Eq(f).Chan[size_t(row)];
            if (chan.Controller != 0 && ImageBit(chan.Controller, chan.Card, chan.Channel).value_or(false))
                at |= 1 << row;
        }
        return at;
    }
    // Whether gate g stands open, by its open limit input (its fourth
    // channel row).
    bool GateOpen(int g) const
    {
        const ChanRecord& chan = Eq(g).Chan[3];
        return ImageBit(chan.Controller, chan.Card, chan.Channel).value_or(false);
    }
    // How long item f travels between its positions at 1x, as the project
    // gives it (a rotary pipe's outlets: the pipe's turn), and a little more.
    int TravelTicks(int f) const
    {
        static const std::map<int, int> times = [] {
            std::map<int, int> read;
            const QRegularExpression item(
                QStringLiteral("^item (\\d+) .* time=(\\d+)"), QRegularExpression::MultilineOption);
            auto it = item.globalMatch(test::DemoDescription());
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                read[m.captured(1).toInt()] = m.captured(2).toInt();
            }
            return read;
        }();
        const auto found = times.find(f);
        return ((found != times.end() ? found->second : 40) + 5) * TicksPerSecond;
    }

    // A line of the daily log naming route n's failure at `item`. One
    // failure, one line: the same failure is not written again, and what
    // the failure itself stops or closes (or a failed start never opened)
    // is no failure of its own, unless the operator moved it or switched
    // it (or set it from its menu and left it so, out of the route's
    // place); nor is what the route's own stop had just switched off or
    // closed.
    void RouteFailureLine(int n, const QString& item, const QString& line)
    {
        NamesNoRunningMachine(item, line);
        const int named = FindItem(item);
        RepeatedFailureLine(n, item, line, named);
        lastFailure_[n] = FailureRecord { ticks_, item, acting_, alarmSeq_ };
    }
    // A machine that runs, commanded on, its starter healthy and left alone
    // by the operator (no fault, no switch from its menus, the sensors on)
    // has not failed: a failure line naming it, in whichever words, is false
    // (the other way of a reversible one is the route's failure).
    void NamesNoRunningMachine(const QString& item, const QString& line)
    {
        const int named = FindItem(item);
        // (A command from its reverse menu, even the way it runs, counts:
        // it is given anew.)
        const auto recent = [&](const std::map<int, int>& at) {
            const auto found = at.find(named);
            return found != at.end() && ticks_ - found->second <= 60 * TicksPerSecond;
        };
        if (std::find(std::begin(Machines), std::end(Machines), named) != std::end(Machines) && Feedback(named)
            && CommandedOn(named) && !faulty_.count(named) && !recent(faultAt_) && !recent(operatorOffAt_)
            && !recent(handOnAt_) && !recent(reverseAt_) && sensorsOn_ && (Eq(named).Reverse == 0 || RouteWay(named)))
            Violate(QStringLiteral("a route fails at a machine that runs"),
                QStringLiteral("\"%1\": %2 runs, commanded on, and nothing failed it")
                    .arg(line.trimmed(), Name(named)));
    }
    // One failure, one line; and no line for what the route's own stop did.
    void RepeatedFailureLine(int n, const QString& item, const QString& line, int named)
    {
        for (const auto& [i, by] : offBy_)
            if (by == n && Name(i) == item && !faulty_.count(i))
                Violate(QStringLiteral("a failure line names what the route's own stop did"),
                    QStringLiteral("\"%1\": route %2's own stop had switched off or closed %3")
                        .arg(line.trimmed())
                        .arg(n)
                        .arg(Name(i)));
        const auto last = lastFailure_.find(n);
        if (last != lastFailure_.end()) {
            const FailureRecord& was = last->second;
            // Written again with nothing new about the item or the route
            // since, whatever else the operator did meanwhile: its start
            // given again, the item run, moved, switched, faulted or
            // repaired, the sensors switched, the route shown failed anew.
            const auto since = [&](const std::map<int, int>& at, int i) {
                const auto found = at.find(i);
                return found != at.end() && found->second >= was.tick;
            };
            // (What the item's feedback or limit inputs did in the tick of the
            // first line is that failure's.)
            const auto after = [&](const std::map<int, int>& at, int i) {
                const auto found = at.find(i);
                return found != at.end() && found->second > was.tick;
            };
            const bool anew = since(startGivenAt_, n) || after(feedbackRoseAt_, named)
                || after(feedbackFellAt_, named) || after(positionMovedAt_, named) || since(faultAt_, named)
                || since(handOnAt_, named) || since(operatorOffAt_, named) || since(handMovedAt_, named)
                || since(reverseAt_, named) || sensorsAt_ >= was.tick || since(redEndedAt_, n);
            if (was.item == item && (was.actions == acting_ || !anew))
                Violate(QStringLiteral("a failure written twice"),
                    QStringLiteral("\"%1\" written again %2 s after the first, %3")
                        .arg(line.trimmed())
                        .arg((ticks_ - was.tick) / TicksPerSecond)
                        .arg(was.actions == acting_ ? QStringLiteral("nothing done between")
                                                    : QStringLiteral("nothing new about it between")));
            else if (was.item != item && ticks_ - was.tick <= FailureLineTicks) {
                const int i = FindItem(item);
                // Another route's preparation turns a rotary pipe or a flap
                // the two share to its own outlet: no failure of this one's.
                bool byPreparation = false;
                for (int r = 1; r <= 4 && i > 0; ++r)
                    byPreparation = byPreparation
                        || (r != n && SharesDevice(routePositions_[r], i)
                            && ((movingAt_.count(r) && ticks_ - movingAt_[r] <= 10 * TicksPerSecond)
                                || Holds(Showing(r))));
                const bool touched = byPreparation || (i > 0
                    && ((handMovedAt_.count(i) && handMovedAt_[i] >= was.tick - TicksPerSecond)
                        || (operatorOffAt_.count(i) && operatorOffAt_[i] >= was.tick - TicksPerSecond)
                        || (reverseAt_.count(i) && reverseAt_[i] >= was.tick - TicksPerSecond)
                        || (faultAt_.count(i) && faultAt_[i] >= was.tick - 60 * TicksPerSecond) || MovedByHand(i)
                        || LeftByHand(i)));
                if (!touched)
                    Violate(QStringLiteral("a second failure line names what the failure stopped"),
                        QStringLiteral("\"%1\" follows route %2's failure line naming %3 within %4 s")
                            .arg(line.trimmed())
                            .arg(n)
                            .arg(was.item)
                            .arg((ticks_ - was.tick) / TicksPerSecond));
            }
        }
    }

    // A line of the daily log about machine m: a start or a stop is written
    // for a change the feedback made (once, shortly after it), and a start
    // says who commanded it: "ДИСТАНЦИОННО" the operator from its menu,
    // "МАРШРУТНЫЙ ПУСК" a route's start.
    void MachineLine(int m, const QString& line)
    {
        const bool start = line.contains(Eq(m).Name + QStringLiteral("включено"));
        // A machine in repair is not watched: what it does is not written,
        // and what the station writes as it comes out of repair is its own
        // reading anew.
        if (Unwatched(m)) {
            const bool any = start || line.contains(Eq(m).Name + QStringLiteral("выключено"))
                || line.contains(Eq(m).Name.trimmed() + QStringLiteral(" выключено"));
            if (any) {
                if (start)
                    runLineAt_[m] = ticks_;
                else
                    runLineAt_.erase(m);
                ranSinceStop_[m] = start || Feedback(m);
                startLogged_[m] = stopLogged_[m] = startWritten_[m] = true;
                hisRun_[m] = routedRun_[m] = false;
            }
            return;
        }
        // A starter failure writes the stop with the failure (and a start
        // whose feedback never came its failure so, with no stop).
        const bool failure = line.contains(Eq(m).Name.trimmed() + QStringLiteral(" выключено(АВАРИЯ"))
            || line.contains(Eq(m).Name + QStringLiteral("выключено(АВАРИЯ"));
        if (failure && feedbackFellAt_.count(m) && ticks_ - feedbackFellAt_[m] <= StopLagTicks(m))
            stopLogged_[m] = true;
        if (failure) {
            machineFailedAt_[m] = ticks_;
            plainOn_.erase(m);
            // A starter failure is a fault of the machine's own: one the
            // operator gave it from its menu (a reversible one turned may
            // lose its way's feedback).
            if (!faultAt_.count(m) && !(Eq(m).Reverse != 0 && reverseAt_.count(m)))
                Violate(QStringLiteral("a starter failure written with no fault"),
                    QStringLiteral("\"%1\": no fault of %2 was given").arg(line.trimmed(), Name(m)));
        }
        const bool stop = !failure && line.contains(Eq(m).Name + QStringLiteral("выключено"));
        // A stop, a starter failure's among them, ends a run: one whose
        // feedback never came since its last stop line never ran and is not
        // written stopped.
        // A stop line's cause: the operator's own run, which no route stood
        // beside, switched off from its menu is his stop ("выключено"); a
        // route's run that its own stop switched off, the route's
        // ("выключено(ОСТАНОВКА МАРШРУТА)").
        if (stop) {
            const bool byRoute = line.contains(QStringLiteral("выключено(ОСТАНОВКА МАРШРУТА)"));
            const auto recent = [&](const std::map<int, int>& at) {
                const auto found = at.find(m);
                return found != at.end() && ticks_ - found->second <= 60 * TicksPerSecond;
            };
            if (byRoute && hisRun_[m] && !routeBeside_[m] && recent(operatorOffAt_))
                Violate(QStringLiteral("the operator's stop written as a route's"),
                    QStringLiteral("\"%1\": he switched it on and off from its menu, no route beside it")
                        .arg(line.trimmed()));
            // (Not judged where the route was let go, rebuilt or given up
            // since its stop, or another route of the machine stands beside
            // it: whose run it ends then is not clear.)
            const int by = offBy_.count(m) ? offBy_[m] : 0;
            bool beside = by > 0 && releasedAt_.count(by) && ownStopAt_.count(by) && releasedAt_[by] >= ownStopAt_[by];
            for (int r = 1; r <= 4 && by > 0; ++r)
                beside = beside || (r != by && InRoute(r, m) && (Showing(r) != Shows::Off || Composed(r, Showing(r))));
            if (!byRoute && routedRun_[m] && by > 0 && !beside && !recent(operatorOffAt_) && !recent(handOnAt_)
                && !recent(reverseAt_) && !recent(faultAt_))
                Violate(QStringLiteral("a route's stop written as no route's"),
                    QStringLiteral("\"%1\": route %2's own stop switched it off").arg(line.trimmed()).arg(offBy_[m]));
        }
        if (stop || failure) {
            hisRun_[m] = false;
            routedRun_[m] = false;
        }
        if (stop || failure) {
            if (!ranSinceStop_[m])
                Violate(QStringLiteral("a machine that never ran written stopped"),
                    QStringLiteral("\"%1\": no start and no feedback since its last stop line").arg(line.trimmed()));
            // (Written while it still runs: a starter failure before the
            // feedback goes ends the run as it goes; a reversible one's turn
            // runs on the other way.)
            // (One that came on again in the very tick its earlier stop was
            // written runs anew: that line was the earlier run's.)
            const bool backOn = feedbackRoseAt_.count(m) && feedbackRoseAt_[m] == ticks_
                && feedbackFellAt_.count(m) && feedbackFellAt_[m] < ticks_;
            if (!Feedback(m))
                ranSinceStop_[m] = false;
            else if (Eq(m).Reverse == 0 && !backOn)
                stopBeforeFall_.insert(m);
        }
        if (start)
            ranSinceStop_[m] = true;
        if (stop || failure)
            runLineAt_.erase(m);
        if (start) {
            // A reversible machine turned to run the other way starts anew:
            // its start is written once the turn's command time-out is over.
            const int lag = StartLagTicks(m);
            const bool rose = feedbackRoseAt_.count(m) && ticks_ - feedbackRoseAt_[m] <= lag;
            // (One whose starter is welded is written run by hand once its
            // command goes, running all along; commanded again, it is
            // written commanded, still running since its last line.)
            const bool unbroken = runLineAt_.count(m) && Feedback(m)
                && !(feedbackFellAt_.count(m) && feedbackFellAt_[m] >= runLineAt_[m]);
            const bool welded
                = plusFault_.count(m) > 0 && (line.contains(QStringLiteral("включено(ВРУЧНУЮ)")) || unbroken);
            if ((!rose || startLogged_[m]) && !welded)
                Violate(QStringLiteral("a start line with no start"),
                    QStringLiteral("\"%1\": %2").arg(line.trimmed(), Feedback(m) ? QStringLiteral("it ran already")
                                                                                    : QStringLiteral("it does not run")));
            startLogged_[m] = true;
            startWritten_[m] = true;
            runLineAt_[m] = ticks_;
            startedLeft_[m] = RunsLeft(m);
            startedWay_[m] = Way(m);
            const bool remote = line.contains(QStringLiteral("включено(ДИСТАНЦИОННО)"));
            const bool routed = line.contains(QStringLiteral("включено(МАРШРУТНЫЙ ПУСК)"));
            hisRun_[m] = remote;
            routedRun_[m] = routed;
            routeBeside_[m] = false;
            const bool byOperator = handOnAt_.count(m) && ticks_ - handOnAt_[m] <= 60 * TicksPerSecond;
            bool routeStarts = false;
            for (int n = 1; n <= 4; ++n)
                routeStarts = routeStarts || (InRoute(n, m) && Showing(n) == Shows::Starting);
            // Run from the reverse menu: as a route holds it, when he gave
            // the command and now.
            const auto reverse = reverseOn_.find(m);
            const bool arrow = line.contains(QStringLiteral(" <-")) || line.contains(QStringLiteral(" ->"));
            // "ВКЛЮЧИТЬ" given before the reverse menu's command, its start
            // not yet written: the one start may be written as the menu's
            // ("ДИСТАНЦИОННО", no arrow), the machine running the way the
            // reverse menu asked and drawn so.
            const bool plain = plainOn_.count(m) && remote && !arrow && RouteHoldOf(m) != RouteHold::None;
            if (byOperator && reverse != reverseOn_.end() && plain) {
                const bool left = reverseLeft_[m];
                const QString picture
                    = plant->mimic.Element(m) ? plant->mimic.Element(m)->StatePicture : QString();
                if (RunsLeft(m) != left || !picture.contains(left ? QStringLiteral("_л") : QStringLiteral("_п")))
                    Violate(QStringLiteral("the reverse menu's way lost"),
                        QStringLiteral("\"%1\": run %2 from its reverse menu, it runs %3, drawn \"%4\"")
                            .arg(line.trimmed(), left ? QStringLiteral("left") : QStringLiteral("right"),
                                RunsLeft(m) ? QStringLiteral("left") : QStringLiteral("right"), picture));
            } else if (byOperator && reverse != reverseOn_.end()) {
                const RouteHold then = reverse->second;
                const RouteHold now = RouteHoldOf(m);
                const bool none = then == RouteHold::None && now == RouteHold::None;
                const bool held = then == RouteHold::Holds && now == RouteHold::Holds;
                if (routed && none)
                    Violate(QStringLiteral("the operator's start written as a route's"),
                        QStringLiteral("\"%1\": run from its reverse menu, no route holds it").arg(line.trimmed()));
                if (remote && held)
                    Violate(QStringLiteral("the reverse menu's start beside a route written as the operator's"),
                        QStringLiteral("\"%1\": a route ready, starting or working holds it").arg(line.trimmed()));
                if (remote && !arrow)
                    Violate(QStringLiteral("the reverse menu's start written with no arrow"),
                        QStringLiteral("\"%1\"").arg(line.trimmed()));
            } else if (routed && byOperator && (hand_.count(m) || handPending_.count(m)) && !routeStarts) {
                Violate(QStringLiteral("the operator's start written as a route's"),
                    QStringLiteral("\"%1\": switched on from its menu").arg(line.trimmed()));
            }
            if (remote && !byOperator)
                Violate(QStringLiteral("a route's start written as the operator's"),
                    QStringLiteral("\"%1\": the operator did not switch it on").arg(line.trimmed()));
            plainOn_.erase(m);
        }
        if (stop) {
            // Turned from its reverse menu, a reversible machine stops before
            // it runs the other way; the stop is written as the station sees
            // it, some time after the turn.
            const bool turnedByHand = Eq(m).Reverse != 0 && handOnAt_.count(m)
                && ticks_ - handOnAt_[m] <= StartLagTicks(m);
            const bool fell = (feedbackFellAt_.count(m) && ticks_ - feedbackFellAt_[m] <= LogLagTicks) || turnedByHand;
            // (A reversible machine's turn may or may not be written as a
            // stop.)
            if (!fell || (stopLogged_[m] && Eq(m).Reverse == 0 && !stopOptional_[m]))
                Violate(QStringLiteral("a stop line with no stop"),
                    QStringLiteral("\"%1\": %2").arg(line.trimmed(), Feedback(m) ? QStringLiteral("it runs")
                                                                                    : QStringLiteral("it was off")));
            stopLogged_[m] = true;
            plainOn_.erase(m);
            stopOptional_[m] = false;
            // Back on meanwhile: its start is written next.
            if (startOptional_[m]) {
                startOptional_[m] = false;
                feedbackRoseAt_[m] = ticks_;
            }
        }
    }
    // The words by which a failure line names route r.
    static QStringList RouteWords(int r)
    {
        return { QStringLiteral("МАРШРУТЕ%1 ").arg(r), QStringLiteral("СЕТИ%1 ").arg(r),
            QStringLiteral("МАРШРУТА %1!").arg(r) };
    }

    // The same, and the words of its start's failure lines.
    static QStringList StartWords(int r)
    {
        return RouteWords(r) + QStringList { QStringLiteral("ПУСКЕ МАРШРУТА%1 ").arg(r), QStringLiteral("МАРШ.%1 ").arg(r) };
    }

    bool ClickWorkplace(int n, int role)
    {
        QToolButton* b = window->WorkplaceToolbar()->Button(3 * n - 3 + role);
        if (!b || !b->isVisible() || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }

    static bool Exposed(QWidget* w) { return w && w->windowHandle() && w->windowHandle()->isExposed(); }

    // The start and stop window, when it opened, answered and awaited
    // closed; whether it was answered (left open, or asking anew at its "ДА",
    // it was not).
    bool AnswerStartStop(int how)
    {
        QPointer<frmStartStop> confirm = bar->StartStopWindow();
        if (!confirm)
            return false;
        static_cast<void>(QTest::qWaitFor([&] { return !confirm || Exposed(confirm); }, test::EventWaitMs));
        if (!confirm)
            return false;
        if (how == 3)
            return false;  // left open
        const qint64 logWas = QFile(logPath_).size();
        if (how == 2)
            confirm->close();
        else
            QTest::mouseClick(how != 0 ? confirm->cndYes() : confirm->cmdNo(), Qt::LeftButton);
        labelsStale_ = true;
        // What the toolbar's window was opened for, now answered.
        const auto [key, n, failed] = openWindow_;
        openWindow_ = { -1, 0, 0 };
        // A window whose route's run changed since it asked, and which the
        // route as it now stands still takes, is filled again for that
        // route and asks anew: its "ДА" gave nothing, and the window is the
        // operator's as if just opened.
        if (how == 1 && confirm && confirm->isVisible()) {
            AskedAnew(key, n, logWas);
            return false;
        }
        // A start window whose route was rebuilt or let go by "ОТМЕНА" since
        // it opened starts nothing when answered "ДА".
        if (how == 1 && key == KeyStart && letGoAt_.count(n) && letGoAt_[n] > windowOpenedAt_ && ToolbarRoute() == n) {
            voidedAnsweredAt_[n] = ticks_;
            Settle();
            labelsStale_ = true;
            if (Showing(n) == Shows::Starting)
                Violate(QStringLiteral("a start window outlives its route's release"),
                    QStringLiteral("route %1, rebuilt or let go since its start window opened, starts as it is "
                                   "answered \"ДА\" (\"%2\")")
                        .arg(n)
                        .arg(Tip(n)));
        }
        // A stop window whose route was rebuilt or let go since it opened
        // stops nothing when answered "ДА": no planned stop of the route
        // is commanded, unless the window asks anew.
        if (how == 1 && key == KeyStop && letGoAt_.count(n) && letGoAt_[n] > windowOpenedAt_) {
            Settle();
            static const QRegularExpression stop(QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ(\\d+)"));
            for (QRegularExpressionMatchIterator g = stop.globalMatch(LogSince(logWas)); g.hasNext();)
                if (g.next().captured(1).toInt() == n && !bar->StartStopWindow())
                    Violate(QStringLiteral("a stop window outlives its route's release"),
                        QStringLiteral("route %1, rebuilt or let go since its stop window opened, is given its planned "
                                       "stop as it is answered \"ДА\" (\"%2\")")
                            .arg(n)
                            .arg(Tip(n)));
        }
        // (A start the station refuses, a machine of the route in repair,
        // writes no start command and gives nothing.)
        if (how == 1 && key == KeyStart && StartCommandSince(n, logWas)) {
            suspended_.erase(n);
            if (failed & 1)
                givenAgain_.insert(n);
            startGivenAt_[n] = ticks_;
            startFailed_.erase(n);
            startGivenSeq_[n] = alarmSeq_;
        }
        if (how == 1 && key == KeyStop) {
            ownStopAt_[n] = ticks_;
            stopHeld_.erase(n);
        }
        static_cast<void>(QTest::qWaitFor([this] { return bar->StartStopWindow() == nullptr; }, test::EventWaitMs));
        return true;
    }

    // The start and stop window asking anew for the route it names now: what
    // its "ДА" gave (nothing may start or stop by it), and the window taken
    // as opened now, for the route as it stands.
    void AskedAnew(int key, int was, qint64 logWas)
    {
        Settle();
        labelsStale_ = true;
        static const QRegularExpression number(QStringLiteral("(\\d+)"));
        const frmStartStop* confirm = bar->StartStopWindow();
        const QRegularExpressionMatch m = number.match(confirm ? confirm->labNumRout()->text() : QString());
        const int n = m.hasMatch() ? m.captured(1).toInt() : was;
        if (key == KeyStart && (StartCommandSince(n, logWas) || StartCommandSince(was, logWas)))
            Violate(QStringLiteral("a start window outlives its route's release"),
                QStringLiteral("route %1's start window, asking anew as it is answered \"ДА\", starts the route (\"%2\")")
                    .arg(n)
                    .arg(Tip(n)));
        static const QRegularExpression stop(QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ(\\d+)"));
        if (key == KeyStop)
            for (QRegularExpressionMatchIterator g = stop.globalMatch(LogSince(logWas)); g.hasNext();)
                if (const int r = g.next().captured(1).toInt(); r == n || r == was)
                    Violate(QStringLiteral("a stop window outlives its route's release"),
                        QStringLiteral("route %1's stop window, asking anew as it is answered \"ДА\", gives its "
                                       "planned stop (\"%2\")")
                            .arg(r)
                            .arg(Tip(r)));
        const bool failed = Showing(n) == Shows::Failed || (Showing(n) == Shows::Stopping && failedStopping_.count(n));
        openWindow_ = { key, n, int(failed) | (Red(n) ? 2 : 0) };
        windowOpenedAt_ = ++events_;
        voidedAnsweredAt_.erase(n);
    }

    frmSend* ShownQuestion()
    {
        frmSend* q = bar->SendWindow();
        return q && q->isVisible() ? q : nullptr;
    }
    bool JoinQuestionShown()
    {
        frmSend* q = ShownQuestion();
        return q && q->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут"));
    }
    int QuestionRoute()
    {
        frmSend* q = ShownQuestion();
        static const QRegularExpression number(QStringLiteral("маршрут № (\\d+)"));
        const QRegularExpressionMatch m = number.match(q ? q->Label1()->text() : QString());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    bool AnswerQuestion(bool yes)
    {
        QPointer<frmSend> q = ShownQuestion();
        if (!q)
            return false;
        static_cast<void>(QTest::qWaitFor([&] { return !q || Exposed(q); }, test::EventWaitMs));
        if (!q || !q->isVisible())
            return false;
        QTest::mouseClick(yes ? q->cmdYES() : q->cmdNO(), Qt::LeftButton);
        labelsStale_ = true;
        static_cast<void>(QTest::qWaitFor([&] { return !q || !q->isVisible(); }, test::EventWaitMs));
        return true;
    }
    bool AnswerJoin(bool yes)
    {
        if (!JoinQuestionShown())
            return false;
        const int asked = QuestionRoute();
        // What the other routes show: their labels' tips and colours, and
        // whether the mimic paints them composed.
        const auto look = [this](int n) {
            return std::make_tuple(Tip(n), Label(n) ? Label(n)->palette().color(QPalette::Window) : QColor(),
                Composed(n, Showing(n)));
        };
        std::map<int, std::tuple<QString, QColor, bool>> others;
        for (int n = 1; n <= 4; ++n)
            if (n != asked)
                others[n] = look(n);
        if (!AnswerQuestion(yes))
            return false;
        joinAsked_.erase(asked);
        for (const auto& [n, was] : others) {
            const std::tuple<QString, QColor, bool> now = look(n);
            if (now != was)
                Violate(QStringLiteral("question acts for another route"),
                    QStringLiteral("the answer about route %1 changed route %2: \"%3\"%4 -> \"%5\"%6")
                        .arg(asked)
                        .arg(n)
                        .arg(std::get<0>(was), std::get<2>(was) ? QStringLiteral(" composed") : QString(),
                            std::get<0>(now), std::get<2>(now) ? QStringLiteral(" composed") : QString()));
        }
        if (!yes) {
            Release(asked);
            LetGoComposition(asked);
        }
        return true;
    }

    // A toolbar button of the route on the toolbar; its start and stop
    // window, or the rebuild's question, answered `how` (0 "НЕТ", 1 "ДА",
    // 2 closed unanswered, 3 left open).
    bool PressButton(int key, int how)
    {
        if (ToolbarRoute() == 0 || !Offered(ToolbarKeys[key]))
            return false;
        const bool yes = how == 1;
        const int n = ToolbarRoute();
        // "ПРИОСТ." holds a start where it stands until a start is given
        // again: "ПУСК" on a start held so opens no window and gives none.
        // Pressed during a planned stop, it holds the stop.
        if (key == KeyPause && Showing(n) == Shows::Starting)
            suspended_[n] = QString();
        if (key == KeyPause && Showing(n) == Shows::Stopping)
            stopHeld_.insert(n);
        // "ПУСК" on a ready route (or a failed one, whose start given again
        // starts as a first start) runs the start's checks before its window
        // opens, and they switch off a reversible machine of the route that
        // runs the wrong way, one the operator switched on too.
        std::set<int> commanded;
        // (A failed route's planned stop is still a failed route.)
        const bool failed = Showing(n) == Shows::Failed || (Showing(n) == Shows::Stopping && failedStopping_.count(n));
        const bool checks = key == KeyStart && (Showing(n) == Shows::Ready || failed);
        if (checks)
            for (const int m : ListedItems(n))
                if ((hand_.count(m) || handPending_.count(m)) && CommandedOn(m))
                    commanded.insert(m);
        const bool red = Red(n);
        if (key == KeyStop)
            statusAtStop_[n] = Showing(n);
        // A start and stop window left open stays what it was opened for
        // under any button but "ПУСК" and "СТОП" (those take it over).
        const bool windowWasOpen = bar->StartStopWindow() != nullptr;
        QTest::mouseClick(bar->Button(QString::fromLatin1(ToolbarKeys[key])), Qt::LeftButton);
        labelsStale_ = true;
        if (key == KeySelect)
            ForgetPicks();
        if (key == KeyUnselect && !Active(Showing(n)))
            LetGoComposition(n);
        // "ПОДГ." that began the route's preparation: the route holds its
        // machines from now on, while it still warns.
        // So does one begun while its join question waits for an answer.
        if (key == KeyPrepare
            && (Showing(n) == Shows::Warning || Showing(n) == Shows::Preparing
                || (JoinQuestionShown() && QuestionRoute() == n)))
            toolbarPrepared_.insert(n);
        // (Turned to the route's way, a reversible one stops first.)
        for (const int m : commanded)
            if (!CommandedOn(m) || Eq(m).Reverse != 0)
                handOff_.insert(m);
        if (bar->StartStopWindow() && (!windowWasOpen || key == KeyStart || key == KeyStop)) {
            openWindow_ = { key, n, int(failed) | (red ? 2 : 0) };
            windowOpenedAt_ = ++events_;
            // (A start its "ДА" gives is this window's, not one answered
            // before it opened.)
            voidedAnsweredAt_.erase(n);
            // A failed route's "ПУСК" gives its start again as it opens the
            // window, whatever the window's answer, or none ("ДА" writes its
            // start command in the daily log and gives it once more; a route
            // shown red takes "НЕТ", the window closed or left open as well).
            if (key == KeyStart && failed) {
                givenAgain_.insert(n);
                startGivenAt_[n] = ticks_;
                if (red) {
                    startFailed_.erase(n);
                    startGivenSeq_[n] = alarmSeq_;
                }
            }
            if (how <= 2)
                AnswerStartStop(how);
        }
        if (key == KeyRebuild && ShownQuestion() && !JoinQuestionShown()) {
            if (how == 2)
                CloseQuestion();
            else if (how != 3 && AnswerQuestion(yes) && yes) {
                Release(n);
                letGoAt_[n] = ++events_;
                LetGoComposition(n);
            }
        }
        if (key == KeyUnselect) {
            Release(n);
            letGoAt_[n] = ++events_;
        }
        if (key == KeyPause)
            ClearReleased(0);
        return true;
    }

    bool TypeNumber(int silo, const QString& number)
    {
        const QPoint at = SiloBox(silo);
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, at);
        // The box of this silo: another's, left open by a pick on it, closes
        // as this one opens.
        QLineEdit* box = nullptr;
        const auto opened = [&] {
            box = window->Spinners()->SiloEditor();
            return box && box->geometry().contains(at);
        };
        if (!QTest::qWaitFor(opened, 2000))
            return false;
        QTest::keyClicks(box, number);
        QTest::keyClick(box, Qt::Key_Return);
        // A number the box does not take leaves it open: the operator gives up.
        if (!QTest::qWaitFor([&] { return window->Spinners()->SiloEditor() == nullptr; }, 200)) {
            if (QLineEdit* open = window->Spinners()->SiloEditor())
                QTest::keyClick(open, Qt::Key_Escape);
            static_cast<void>(QTest::qWaitFor([&] { return window->Spinners()->SiloEditor() == nullptr; }, 200));
        }
        return true;
    }

    bool SwitchByHand(int m, bool on)
    {
        QTest::mouseClick(window->picClient(), Qt::LeftButton, {}, ItemCentre(m));
        if (station->mimicSelection.CurEquipIndex != m)
            return false;
        QTest::mousePress(window->picClient(), Qt::RightButton, {}, ItemCentre(m));
        if (QMenu* menu = window->Picking()->LastPopup())
            menu->hide();
        QAction* item = window->Menus()->Item(QStringLiteral("mnuEquip1"), on ? 2 : 0);
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        const bool commandedOn = CommandedOn(m);
        const bool wasRunning = Feedback(m);
        item->trigger();
        if (on) {
            // "ВКЛЮЧИТЬ" on a machine that runs and is commanded on starts
            // nothing: what a rebuild released or a stop left a delayed
            // switch-off still reaches it. One that still runs with its off
            // command given (its picture not yet turned), or one commanded
            // on whose feedback went (its starter lost), is commanded on
            // again: it runs on by the operator's hand. So does one still
            // running up (its start not yet written): its start line will
            // be his, "ДИСТАНЦИОННО", and it is his from then on. A route's
            // machine given "ВЫКЛЮЧИТЬ" (or a starter failure) and
            // "ВКЛЮЧИТЬ" with no time between may run on for its route, the
            // station never seeing it off (no stop line, its start line
            // unchanged): a route may take it.
            const bool offNow = operatorOffAt_.count(m) && operatorOffAt_[m] == ticks_ && !offWasHis_.count(m);
            const bool faultNow
                = faultAt_.count(m) && faultAt_[m] == ticks_ && !hand_.count(m) && !handPending_.count(m);
            // So is a route machine that a route's failure or stop switched
            // off in this very tick: no scan has seen it stop.
            const bool unseenNow = !wasRunning && feedbackFellAt_.count(m) && feedbackFellAt_[m] == ticks_
                && !stopLogged_[m] && !hand_.count(m) && !handPending_.count(m);
            if (!wasRunning || !commandedOn || !startLogged_[m])
                handPending_[m] = 50;
            if (offNow || faultNow || unseenNow)
                offTakenBack_.insert(m);
            else
                offTakenBack_.erase(m);
            handOnAt_[m] = ticks_;
            reverseOn_.erase(m);
            // Its start line, written next, is this command's.
            if (!wasRunning || !commandedOn || !startLogged_[m])
                plainOn_.insert(m);
            // Commanded on again while it runs up, it runs up anew: its
            // start is written once that is over.
            if (wasRunning && !startLogged_[m])
                feedbackRoseAt_[m] = ticks_;
        } else {
            if (hand_.count(m) || handPending_.count(m))
                offWasHis_.insert(m);
            else
                offWasHis_.erase(m);
            hand_.erase(m);
            handPending_.erase(m);
            handOff_.insert(m);
            plainOn_.erase(m);
            operatorOffAt_[m] = ticks_;
        }
        return true;
    }

    // Whether machine m's command output (either way for a reversible one)
    // is on in the controller image; a machine with no command output there
    // counts as commanded on.
    bool CommandedOn(int m) const { return EitherWayOn(m, 0).value_or(RegisterBit(m, 0).value_or(true)); }

    bool SetSpeed(int factor)
    {
        QTest::mousePress(window->Status()->labSens(), Qt::RightButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        QAction* item = window->Menus()->Item(QStringLiteral("mnuDebugTime%1").arg(factor));
        if (!item) {
            menu->close();
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        speed_ = plant->settings.SpeedFactor;
        return speed_ == factor;
    }

    // The window's own work between the station's ticks: what the route
    // toolbar shows (the join question among it) follows the tables.
    void Settle()
    {
        QCoreApplication::processEvents();
        test::Settle();
        bar->Refresh();
    }

    // One tick of station time and whatever timers fall due in it.
    void StepTick()
    {
        before_ = Snapshot();
        StepTimers();
        Observe(false);
    }
    void StepTimers()
    {
        const int aspBusy = plant->timerAsp.Count();
        Tick();
        ++ticks_;
        auto& engine = station->runtime.engine;
        for (bellMs_ += TickMs; bellMs_ >= Engine::BellIntervalMs; bellMs_ -= Engine::BellIntervalMs)
            engine.Timer_Bell_Timer();
        for (minuteMs_ += TickMs; minuteMs_ >= Engine::Timer2IntervalMs; minuteMs_ -= Engine::Timer2IntervalMs)
            if (engine.Timer2Enabled())
                engine.Timer2_Timer();
        for (rxMs_ += TickMs; rxMs_ >= Engine::RxIntervalMs; rxMs_ -= Engine::RxIntervalMs)
            engine.T_RS232Rx_Timer();
        for (txMs_ += TickMs; txMs_ >= Engine::TxIntervalMs; txMs_ -= Engine::TxIntervalMs)
            engine.T_RS232Tx_Timer();
        QTimer& asp = plant->timerAsp.TimerAsp;
        if (plant->timerAsp.Count() > aspBusy)
            aspMs_ = 0;  // an entry added starts the timer anew
        if (asp.isActive()) {
            aspMs_ += TickMs;
            if (aspMs_ >= asp.interval()) {
                aspMs_ = 0;
                TimerAsp_Timer(*plant);
            }
        }
        if (ticks_ % 5 == 0)
            QCoreApplication::processEvents();
        bar->Refresh();
    }

    // ---- what the walker remembers between looks

    struct Look
    {
        std::map<int, bool> running;
        bool ring = false;
        std::map<int, Shows> shows;
    };
    // The way a reversible machine runs, by its feedback inputs (its first
    // way, "<--- V", is left), or while neither is on yet, its commands.
    bool RunsLeft(int m) const
    {
        if (RowBit(m, 1) != RowBit(m, 3))
            return RowBit(m, 1) != 0;
        return RowBit(m, 0) != 0 && RowBit(m, 2) == 0;
    }
    Look Snapshot()
    {
        Look l;
        for (const int m : Machines)
            l.running[m] = Feedback(m);
        l.ring = BellsRing();
        for (int n = 1; n <= 4; ++n)
            l.shows[n] = Showing(n);
        return l;
    }

    // What a rebuild, "ОТМЕНА", "НЕТ" or the workplace let go leaves running
    // with no route holding it: released to route n, for its "ПРИОСТ." or
    // immediate stop.
    void Release(int n)
    {
        releasedAt_[n] = ticks_;
        Settle();
        ReleaseNow(n);
        // The labels follow on the next scans: what the route no longer
        // holds by then was let go too.
        releasing_[n] = ticks_;
    }
    void ReleaseNow(int n)
    {
        labelsStale_ = true;
        for (const int m : Machines)
            if (Feedback(m) && !Held(m) && !hand_.count(m))
                released_.emplace(m, n);
    }
    // "ПРИОСТ." (n 0) switches off all that was released; route n's immediate
    // stop what route n released.
    void ClearReleased(int n)
    {
        for (auto it = released_.begin(); it != released_.end();)
            it = n == 0 || it->second == n ? released_.erase(it) : std::next(it);
        for (auto it = releasing_.begin(); it != releasing_.end();)
            it = n == 0 || it->first == n ? releasing_.erase(it) : std::next(it);
    }
    bool Held(int m)
    {
        for (int n = 1; n <= 4; ++n) {
            const Shows s = Showing(n);
            if (InRoute(n, m) && (Active(s) || Holds(s)))
                return true;
        }
        return false;
    }

    void Violate(const QString& invariant, const QString& detail)
    {
        if (std::none_of(found_.begin(), found_.end(), [&](const Violation& v) { return v.invariant == invariant; }))
            found_.push_back(Violation { invariant,
                QStringLiteral("%1 (station time +%2 s)").arg(detail).arg(ticks_ / TicksPerSecond), actions_ + 1 });
    }

    // The daily log from byte `from` on.
    QString LogSince(qint64 from) const
    {
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly) || file.size() < from)
            return {};
        file.seek(from);
        return FromCp1251(file.readAll());
    }
    // Whether the daily log, from byte `from` on, has route n's start
    // command: the start the station took.
    bool StartCommandSince(int n, qint64 from) const
    {
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly) || file.size() < from)
            return false;
        file.seek(from);
        static const QRegularExpression given(
            QStringLiteral("КОМАНДА:(?:ПУСК МАРШРУТА|ПОВТОРНЫЙ ПУСК МАРШ)(\\d+):"));
        for (QRegularExpressionMatchIterator g = given.globalMatch(FromCp1251(file.readAll())); g.hasNext();)
            if (g.next().captured(1).toInt() == n)
                return true;
        return false;
    }

    QString NewLogLines()
    {
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        if (file.size() < logAt_)
            logAt_ = 0;
        file.seek(logAt_);
        QByteArray bytes = file.readAll();
        const qsizetype end = bytes.lastIndexOf('\n');
        if (end < 0)
            return {};
        bytes.truncate(end + 1);
        logAt_ += bytes.size();
        return FromCp1251(bytes);
    }

    // Everything the screen, outputs and files show, held to the invariants.
    void Observe(bool afterAction)
    {
        labelsStale_ = true;
        std::map<int, Shows> shows;
        // The route the join question asks about: its preparation waits, and
        // so does its warning.
        const int asked = JoinQuestionShown() ? QuestionRoute() : 0;
        bool warns = false, starts = false, runsAny = false, composedAny = false;
        for (int n = 1; n <= 4; ++n) {
            // A start that warns anew (a held start given again, with
            // either answer) is no longer the one its failure held.
            const QString tip = Tip(n);
            if (!StartTip(tip) || (tip == QStringLiteral("ПУСКОВАЯ СИГНАЛИЗАЦИЯ") && lastTip_[n] != tip))
                startFailed_.erase(n);
            // A start begun, or warning anew: the daily log says who gave it.
            if (StartTip(tip) && (!StartTip(lastTip_[n]) || (tip == QStringLiteral("ПУСКОВАЯ СИГНАЛИЗАЦИЯ") && lastTip_[n] != tip))
                && !startLineDue_.count(n))
                startLineDue_[n] = ticks_;
            lastTip_[n] = tip;
            const Shows s = Showing(n);
            shows[n] = s;
            // (A question closed unanswered holds its route as an open one.)
            warns = warns || ((s == Shows::Warning || s == Shows::Preparing) && n != asked && !joinAsked_.count(n))
                || s == Shows::Starting;
            starts = starts || s == Shows::Starting;
            runsAny = runsAny || Active(s);
            composedAny = composedAny || Composed(n, s) || s == Shows::Starting;
        }
        const bool ring = BellsRing();
        const bool bellPresent = station->settings.BellPresent;

        for (int n = 1; n <= 4; ++n) {
            const Shows s = shows[n];
            if (s != Shows::Warning && s != Shows::Preparing && s != Shows::Starting)
                silenced_.erase(n);
            if (s != Shows::Starting && s != Shows::Failed)
                givenAgain_.erase(n);
            if (s != Shows::Starting)
                suspended_.erase(n);
            if (s != Shows::Stopping)
                stopHeld_.erase(n);
            // A failed route given its planned stop, or failing in it, is
            // still a failed route until the stop ends.
            if (s == Shows::Stopping && before_.shows.count(n) && before_.shows.at(n) == Shows::Failed)
                failedStopping_.insert(n);
            if (s != Shows::Stopping)
                failedStopping_.erase(n);
            // A planned stop that ends on a scan (not by the operator's
            // rebuild or immediate stop) leaves its fan's switch-off to come
            // after its delay.
            if (!afterAction && s == Shows::Off && before_.shows.count(n) && before_.shows.at(n) == Shows::Stopping)
                stopEndedAt_[n] = ticks_;
            if (s != Shows::Warning && s != Shows::Preparing && n != asked)
                toolbarPrepared_.erase(n);
            if (s == Shows::Off)
                for (auto& [m, routes] : handRoutesAtOn_)
                    routes.erase(n);
            const bool red = Red(n);
            if (!red) {
                if (redSince_.count(n))
                    redEndedAt_[n] = ticks_;
                redSince_.erase(n);
                redFrom_.erase(n);
            } else if (!redSince_.count(n)) {
                redSince_[n] = ticks_;
                redFrom_[n] = before_.shows.count(n) ? before_.shows.at(n) : Shows::Off;
            }
        }

        // What a route's own stop switched off or closed, as the feedback
        // and the positions show it going.
        for (int n = 1; n <= 4; ++n) {
            const bool ownStop = shows[n] == Shows::Stopping
                || (ownStopAt_.count(n) && ticks_ - ownStopAt_[n] <= OwnStopTicks);
            for (const int m : routeMachines_[n]) {
                const bool on = Feedback(m);
                if (on)
                    offBy_.erase(m);
                else if (feedbackWas_[m] && ownStop && !handOff_.count(m))
                    offBy_[m] = n;
            }
            for (const int f : routePositions_[n]) {
                const int now = Pos(f);
                const auto was = stopPosition_.find(f);
                if (was != stopPosition_.end() && was->second != now) {
                    const bool byHand = MovedByHand(f);
                    // Another route's preparation turns a rotary pipe (or a
                    // flap) the two share to its own outlet.
                    bool byPreparation = false;
                    for (int r = 1; r <= 4; ++r)
                        byPreparation = byPreparation
                            || (r != n && SharesDevice(routePositions_[r], f) && preparedAt_.count(r)
                                && ticks_ - preparedAt_[r] <= 10 * TicksPerSecond);
                    if (ownStop && !byHand && !byPreparation)
                        offBy_[f] = n;
                    else if (offBy_.count(f) && offBy_[f] == n)
                        offBy_.erase(f);
                }
            }
        }
        for (auto it = handOpen_.begin(); it != handOpen_.end();)
            it = GateOpen(*it) ? std::next(it) : handOpen_.erase(it);
        // Each machine's feedback coming and going: a change the daily log
        // has to write.
        for (const int m : Machines) {
            const bool on = Feedback(m);
            // A reversible machine turned the other way starts anew (its
            // stop may be written then too). The station sees the way its
            // scans see: a turn taken back before a scan ran is none, so the
            // way is compared from tick to tick.
            const int way = Way(m);
            const bool turned = Eq(m).Reverse != 0 && !afterAction && on && onAtTick_[m] && wayWas_[m] != way;
            if (!afterAction) {
                wayWas_[m] = way;
                onAtTick_[m] = on;
            }
            // Turned back, within the run-up of a turn, to the way its last
            // start line names: that turn never ran, and the line still says
            // how it runs; its start may be written again or not.
            const bool turnedBack = turned && !startWritten_[m] && feedbackRoseAt_.count(m)
                && startedWay_.count(m) && startedWay_[m] == way;
            if (turned) {
                feedbackFellAt_[m] = ticks_;
                stopLogged_[m] = true;
            }
            if ((on && !feedbackWas_[m]) || turned) {
                ranSinceStop_[m] = true;
                stopBeforeFall_.erase(m);
                // Back on before its stop was written: if the station saw
                // the stop it writes it and then the start; if not (its
                // picture never turned) it ran on, and neither is due.
                startOptional_[m] = (!turned && feedbackFellAt_.count(m) && !stopLogged_[m]) || turnedBack;
                feedbackRoseAt_[m] = ticks_;
                startLogged_[m] = false;
                startWritten_[m] = false;
            }
            if (!on && feedbackWas_[m]) {
                feedbackFellAt_[m] = ticks_;
                // Its stop (a starter failure) written as the starter dropped,
                // before the feedback went: this fall ends that run.
                if (stopBeforeFall_.erase(m) > 0)
                    ranSinceStop_[m] = false;
                // One switched off while it still ran up never ran: it is
                // written neither started nor stopped.
                const bool ranUp = startWritten_[m] || !feedbackRoseAt_.count(m)
                    || ticks_ - feedbackRoseAt_[m] > StartLagTicks(m);
                // A starter failure is written as the starter drops, before
                // the feedback goes (one written before this run began is
                // an earlier stop's).
                const bool failed = machineFailedAt_.count(m) && ticks_ - machineFailedAt_[m] <= LogLagTicks
                    && (!feedbackRoseAt_.count(m) || machineFailedAt_[m] >= feedbackRoseAt_[m]);
                stopLogged_[m] = !ranUp || failed;
                // (One cut short in its run-up may be written stopped.)
                stopOptional_[m] = !ranUp;
            }
            feedbackWas_[m] = on;
        }
        for (const auto& [n, positions] : routePositions_)
            for (const int f : positions)
                stopPosition_[f] = Pos(f);

        // The daily log since the last look.
        const QString log = NewLogLines();
        if (trace_) {
            if (!log.isEmpty())
                std::fprintf(stderr, "%s", qPrintable(log));
            // A line a second, and one at each tick the traced item's
            // channels change.
            const int rows = RowBit(traced_, 0) | RowBit(traced_, 1) << 1 | RowBit(traced_, 2) << 2 | RowBit(traced_, 3) << 3;
            const bool changed = rows != tracedRows_;
            tracedRows_ = rows;
            if (ticks_ % TicksPerSecond == 0 || changed)
                std::fprintf(stderr, "trace +%d.%d s: gate6 run %d in2 %d in3 %d; traced item cmd %d fb %d (rows %d%d%d%d) run %d; ring %d; asked %d; labels %s\n",
                    ticks_ / TicksPerSecond, ticks_ % TicksPerSecond * 2, Run(31), int(ImageBit(Eq(31).Chan[2].Controller, Eq(31).Chan[2].Card, Eq(31).Chan[2].Channel).value_or(false)),
                    int(ImageBit(Eq(31).Chan[3].Controller, Eq(31).Chan[3].Card, Eq(31).Chan[3].Channel).value_or(false)),
                    int(CommandedOn(traced_)), int(Feedback(traced_)), RowBit(traced_, 0), RowBit(traced_, 1),
                    RowBit(traced_, 2), RowBit(traced_, 3), int(Runs(traced_)), int(BellsRing()),
                    JoinQuestionShown() ? QuestionRoute() : 0, qPrintable((QStringList { Tip(1), Tip(2), Tip(3), Tip(4) }.join(QLatin1Char(0x7c)))));
        }
        static const QRegularExpression routeFailure(QStringLiteral("АВАРИЯ В МАРШРУТЕ(\\d+)  (.+)-"));
        static const QRegularExpression holdsStart(QStringLiteral(
            "(?:АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ\\.|АВАРИЯ ПРИ ПУСКЕ МАРШРУТА|АВАРИЯ В МАРШРУТЕ|АВАРИЯ АСПИРАЦ\\.СЕТИ)(\\d+) "));
        for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A failure that rings the bells for its 15 s: a route's, a
            // starter's, a sensor's or a device's.
            static const QRegularExpression rings(QStringLiteral(
                "АВАРИЯ В МАРШРУТЕ\\d|АВАРИЯ ПРИ ПУСКЕ|АВАРИЯ АСПИРАЦ\\.СЕТИ|АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА|\\(АВАРИЯ|АВАРИЯ УСТРОЙСТВА"));
            if (rings.match(line).hasMatch()) {
                alarmUntil_ = ticks_ + AlarmTicks;
                alarmLineAt_ = ticks_;
                alarmRang_ = false;
            }
            if (line.contains(QStringLiteral("АВАРИЯ"))) {
                alarms_.push_back({ ticks_, ++alarmSeq_, line });
                if (alarms_.size() > 200)
                    alarms_.erase(alarms_.begin());
            }
            // A start given (again): its start command in the daily log.
            static const QRegularExpression given(
                QStringLiteral("КОМАНДА:(?:ПУСК МАРШРУТА|ПОВТОРНЫЙ ПУСК МАРШ)(\\d+):"));
            if (const QRegularExpressionMatch g = given.match(line); g.hasMatch()) {
                const int r = g.captured(1).toInt();
                if (voidedAnsweredAt_.count(r) && ticks_ - voidedAnsweredAt_[r] <= TicksPerSecond)
                    Violate(QStringLiteral("a start window outlives its route's release"),
                        QStringLiteral(
                            "route %1, rebuilt or let go since its start window opened, answered \"ДА\": \"%2\"")
                            .arg(r)
                            .arg(line.trimmed()));
                startLineAt_[r] = ticks_;
                startFailed_.erase(g.captured(1).toInt());
                startGivenSeq_[g.captured(1).toInt()] = alarmSeq_;
                startGivenAt_[g.captured(1).toInt()] = ticks_;
            }
            // A start that its own failure line holds shows so from then on.
            if (const QRegularExpressionMatch h = holdsStart.match(line); h.hasMatch()) {
                const int n = h.captured(1).toInt();
                if (n >= 1 && n <= 4 && StartTip(Tip(n)))
                    startFailed_.insert(n);
            }
            if (const QRegularExpressionMatch f = routeFailure.match(line); f.hasMatch()) {
                RouteFailureLine(f.captured(1).toInt(), f.captured(2).trimmed(), line);
                if (Showing(f.captured(1).toInt()) == Shows::Stopping)
                    failedStopping_.insert(f.captured(1).toInt());
            }
            // A start's failure, its aspiration's, the aspiration network's:
            // they name no machine that runs either.
            static const QRegularExpression otherFailure(QStringLiteral(
                "(?:АВАРИЯ ПРИ ПУСКЕ МАРШРУТА|АВАРИЯ ПРИ ПУСКЕ АСПИРАЦИИ МАРШ\\.|АВАРИЯ АСПИРАЦ\\.СЕТИ)\\d+  (.+?)(?:  | - |>|$)"));
            if (const QRegularExpressionMatch f = otherFailure.match(line); f.hasMatch())
                NamesNoRunningMachine(f.captured(1).trimmed(), line);
            for (const int m : Machines)
                MachineLine(m, line);
        }
        // Every start the plant runs leaves its command line, a second or
        // two about the label's turn.
        for (auto it = startLineDue_.begin(); it != startLineDue_.end();) {
            const auto line = startLineAt_.find(it->first);
            if (line != startLineAt_.end() && line->second >= it->second - 2 * TicksPerSecond) {
                it = startLineDue_.erase(it);
                continue;
            }
            if (ticks_ - it->second > 2 * TicksPerSecond) {
                Violate(QStringLiteral("a start with no command line"),
                    QStringLiteral("route %1 shows \"%2\" and the daily log has no start command for it")
                        .arg(it->first)
                        .arg(Tip(it->first)));
                it = startLineDue_.erase(it);
                continue;
            }
            ++it;
        }

        // A change of a machine the daily log has not written.
        for (const int m : Machines) {
            if (Unwatched(m)) {
                startLogged_[m] = stopLogged_[m] = true;
                continue;
            }
            if (feedbackRoseAt_.count(m) && !startLogged_[m] && ticks_ - feedbackRoseAt_[m] > StartLagTicks(m)
                && !faulty_.count(m) && sensorsOn_ && !startOptional_[m]) {
                startLogged_[m] = true;
                if (Feedback(m))
                    Violate(QStringLiteral("a machine's start not written"),
                        QStringLiteral("%1 runs and the daily log has no start line for it").arg(Name(m)));
            }
            if (feedbackFellAt_.count(m) && !stopLogged_[m] && ticks_ - feedbackFellAt_[m] > StopLagTicks(m)) {
                stopLogged_[m] = true;
                if (!Feedback(m) && ticks_ - feedbackRoseAt_[m] > ticks_ - feedbackFellAt_[m])
                    Violate(QStringLiteral("a machine's stop not written"),
                        QStringLiteral("%1 stopped and the daily log has no stop line for it").arg(Name(m)));
            }
        }
        // A failure whose bells were not heard within two seconds of its
        // line does not ring: it excuses none later.
        if (ticks_ <= alarmUntil_ && !afterAction) {
            if (ring)
                alarmRang_ = true;
            else if (!alarmRang_ && ticks_ - alarmLineAt_ > 2 * TicksPerSecond)
                alarmUntil_ = -1;
        }
        const bool alarm = ticks_ <= alarmUntil_;

        // The failure line: once it shows a failure it keeps that failure's
        // text until something new fails or the operator clicks it away. A
        // failed route's start given again since is something new: over an
        // item still out of place it fails there as a first start does, and
        // the line reads that start's failure ("АВАРИЯ ПРИ ПУСКЕ МАРШРУТАn").
        {
            const QString shown = window->Status()->labFailureMsg()->text();
            static const QRegularExpression names(QStringLiteral("МАРШРУТ[АЕ](\\d+)  (.+?) ?-"));
            const QRegularExpressionMatch was = names.match(failureShown_);
            const QRegularExpressionMatch now = names.match(shown);
            const int n = now.hasMatch() ? now.captured(1).toInt() : 0;
            const bool givenAgain = startGivenAt_.count(n) && startGivenAt_[n] >= failureShownAt_
                && shown.startsWith(QStringLiteral("АВАРИЯ ПРИ ПУСКЕ МАРШРУТА"));
            // A failure of the route the daily log has written since is new
            // (its item failed again; a second line with nothing done
            // between is "a failure written twice").
            const bool failedAgain = n > 0 && AlarmSaysAfter(RouteWords(n), 0, failureShownSeq_);
            if (!afterAction && shown != failureShown_ && was.hasMatch() && now.hasMatch()
                && was.captured(1) == now.captured(1) && was.captured(2).trimmed() == now.captured(2).trimmed()
                && !givenAgain && !failedAgain)
                Violate(QStringLiteral("the failure line rewritten with nothing new failing"),
                    QStringLiteral("\"%1\" turned to \"%2\"").arg(failureShown_.trimmed(), shown.trimmed()));
            if (shown != failureShown_) {
                failureShownAt_ = ticks_;
                failureShownSeq_ = alarmSeq_;
            }
            failureShown_ = shown;
        }

        // Bells.
        quietRing_ = ring && !warns && !alarm && !operatorBell_ ? quietRing_ + (afterAction ? 0 : 1) : 0;
        if (quietRing_ > 3 * TicksPerSecond)
            Violate(QStringLiteral("bells ring for no warning"), QStringLiteral("the bell list rings and no route warns"));
        for (int n = 1; n <= 4; ++n) {
            int& silent = silentStart_[n];
            const bool starts = shows[n] == Shows::Starting && !suspended_.count(n) && !silenced_.count(n);
            // A failure of this route since its start was given lets go of
            // its bells.
            const bool failure = AlarmSaysAfter(RouteWords(n), ticks_ - AlarmTicks, startGivenSeq_[n]);
            silent = starts && bellPresent && !ring && !failure ? silent + (afterAction ? 0 : 1) : 0;
            if (silent > 2)
                Violate(QStringLiteral("a starting route's bell silenced"),
                    QStringLiteral("route %1 shows \"%2\" with the bells silent").arg(n).arg(Tip(n)));
        }

        // The route the join question asks about, or one whose question was
        // closed unanswered: its preparation waits for the answer.
        const auto waitsForJoin = [&](int n) {
            return n == asked
                || (joinAsked_.count(n) > 0 && (shows[n] == Shows::Warning || shows[n] == Shows::Preparing));
        };
        // While the join question about route q is open (or closed
        // unanswered) nothing of q moves
        // that no other route moves: its flaps and gates stand (a flap
        // already on its way when q was asked goes on to its end, its travel
        // time). A rotary pipe another route turns to its own outlet leaves
        // q's. A route that prepares, starts or stops moves its gates and
        // flaps (the immediate stop commands them all at once, a failure
        // closes its gate): what it shares with q moves by it for as long as
        // the item travels.
        for (int n = 1; n <= 4; ++n) {
            if (shows[n] == Shows::Preparing)
                preparedAt_[n] = ticks_;
            const bool changed = before_.shows.count(n) && before_.shows.at(n) != shows[n];
            if (shows[n] == Shows::Warning || shows[n] == Shows::Preparing || shows[n] == Shows::Starting
                || shows[n] == Shows::Stopping || changed)
                movingAt_[n] = ticks_;
            if (!waitsForJoin(n))
                askedSince_.erase(n);
            else if (!askedSince_.count(n))
                askedSince_[n] = ticks_;
        }
        for (const auto& [n, positions] : routePositions_) {
            for (const int f : positions) {
                const int now = Pos(f);
                const auto was = position_.find(f);
                const bool moved = was != position_.end() && was->second != now;
                position_[f] = now;
                if (moved)
                    positionMovedAt_[f] = ticks_;
                // Moved once the operator's own move has run its travel:
                // something else moved it.
                const bool handTravels = std::any_of(handMovedAt_.begin(), handMovedAt_.end(), [&](const auto& h) {
                    return ticks_ - h.second <= TravelTicks(f) && SharesDevice({ h.first }, f);
                });
                if (moved && !handTravels)
                    std::erase_if(handLeft_, [&](int h) { return SharesDevice({ h }, f); });
                if (!moved || !waitsForJoin(n) || ticks_ - askedSince_[n] <= TravelTicks(f) || MovedByHand(f))
                    continue;
                bool otherMoves = false;
                for (int r = 1; r <= 4; ++r)
                    otherMoves = otherMoves
                        || (r != n && SharesDevice(routePositions_[r], f) && movingAt_.count(r)
                            && ticks_ - movingAt_[r] <= TravelTicks(f));
                if (!otherMoves)
                    Violate(QStringLiteral("something moved while the join question was open"),
                        QStringLiteral("%1 of route %2 moved").arg(Name(f)).arg(n));
            }
        }

        // A route holds the rotary pipe at its outlet from ready until it is
        // let go (starting, working, stopping, failed): no other route's
        // preparation turns the pipe away from under it; only the operator
        // does, by hand. The outlet is the one of the route's that stands
        // as the route shows itself ready.
        for (int n = 1; n <= 4; ++n) {
            // A planned stop whose transport has stopped (its fan may still
            // wait out its delay) feeds nothing through the pipe.
            bool transportStopped = shows[n] == Shows::Stopping;
            if (transportStopped)
                for (const int m : routeMachines_[n])
                    transportStopped = transportStopped && (m == int(Fan) || !Feedback(m));
            if ((shows[n] != Shows::Ready && !Active(shows[n])) || transportStopped) {
                heldOutlet_.erase(n);
                continue;
            }
            const auto held = heldOutlet_.find(n);
            if (held == heldOutlet_.end()) {
                for (const int f : routePositions_[n])
                    if (Eq(f).Mode == ElementMode::Tube && Pos(f) != 0)
                        heldOutlet_[n] = f;
                continue;
            }
            const int f = held->second;
            if (Pos(f) != 0)
                continue;
            heldOutlet_.erase(held);
            if (!MovedByHand(f))
                Violate(QStringLiteral("a rotary pipe turned from under the route that holds it"),
                    QStringLiteral("%1 of route %2 left while the route shows \"%3\"").arg(Name(f)).arg(n).arg(Tip(n)));
        }

        // What a release let go, once the labels show it.
        for (auto it = releasing_.begin(); it != releasing_.end();) {
            if (ticks_ - it->second > 2 * TicksPerSecond) {
                it = releasing_.erase(it);
                continue;
            }
            ReleaseNow(it->first);
            ++it;
        }

        // Machines, by their feedback inputs.
        for (const int m : Machines) {
            for (int n = 1; n <= 4; ++n)
                if (hisRun_[m] && InRoute(n, m) && (shows[n] != Shows::Off || Composed(n, shows[n])))
                    routeBeside_[m] = true;
            const bool run = Feedback(m);
            const bool was = running_[m];
            running_[m] = run;
            if (auto p = handPending_.find(m); p != handPending_.end()) {
                if (run) {
                    hand_.insert(m);
                    handSince_[m] = ticks_;
                    handTaken_.erase(m);
                    handTakenBy_.erase(m);
                    if (offTakenBack_.count(m))
                        handTaken_.insert(m);
                    // The failed routes of it take it no more: their start
                    // given again takes only what it switches on itself.
                    std::set<int>& routes = handRoutesAtOn_[m];
                    routes.clear();
                    for (int n = 1; n <= 4; ++n)
                        if (InRoute(n, m) && (shows[n] == Shows::Failed || failedStopping_.count(n)))
                            routes.insert(n);
                    handPending_.erase(p);
                } else if (!afterAction && --p->second <= 0) {
                    handPending_.erase(p);
                }
            }
            // (One whose starter is welded runs on whatever it is told.)
            const bool byHand = hand_.count(m) > 0 || handPending_.count(m) > 0 || plusFault_.count(m) > 0;
            bool heldNow = false, startedFor = false;
            for (int n = 1; n <= 4; ++n) {
                if (!InRoute(n, m))
                    continue;
                heldNow = heldNow || Active(shows[n]) || Holds(shows[n]);
                // The scan that brings a machine on at the end of its run-up
                // may be the one that first reads the start's fan off (or
                // its failure): the start stands in that very tick, after
                // the machine came on. Nothing may come on after that tick.
                const bool heldJustNow = shows[n] == Shows::Failed && before_.shows.count(n)
                    && before_.shows.at(n) == Shows::Starting;
                startedFor = startedFor || shows[n] == Shows::Starting || heldJustNow;
                // A route that starts or works over the operator's machine
                // takes it, unless it already ran as he switched it on (a
                // failed route's start given again takes only what it
                // switches on itself).
                if ((shows[n] == Shows::Starting || shows[n] == Shows::Working) && hand_.count(m)
                    && !handRoutesAtOn_[m].count(n)) {
                    handTaken_.insert(m);
                    handTakenBy_[m].insert(n);
                }
                if (Active(shows[n]) && run && released_.erase(m) > 0)
                    takenBy_ = n;
            }
            // A "ВКЛЮЧИТЬ" taken back at once may still reach the machine.
            const bool handJustNow = handOnAt_.count(m) && ticks_ - handOnAt_[m] <= 2 * TicksPerSecond;
            if (run && !was && !byHand && !handJustNow) {
                // A failure line excuses, briefly, a silent start of what it
                // names: the machine, or a route of it.
                QStringList named { QStringLiteral("  ") + Name(m) };
                bool silencedRoute = false;
                for (int n = 1; n <= 4; ++n) {
                    if (!InRoute(n, m))
                        continue;
                    named += RouteWords(n);
                    silencedRoute = silencedRoute || silenced_.count(n) > 0;
                }
                const bool excused = AlarmSays(named, ticks_ - AlarmExcuseTicks) || silencedRoute;
                if (bellPresent && !ring && !before_.ring && !excused)
                    Violate(QStringLiteral("a machine started unwarned"),
                        QStringLiteral("%1 came on with the bells silent").arg(Name(m)));
                if (!startedFor)
                    Violate(QStringLiteral("a machine started for no starting route"),
                        QStringLiteral("%1 came on and no route of it shows a start").arg(Name(m)));
            }
            if (!run && was && hand_.count(m)) {
                // His machine goes off by his hand, by its own fault, by a
                // route that took it, by the failure of a route of it (which
                // stops what feeds the failed item, whoever switched it on),
                // or by a route of it stopping (its planned or immediate
                // stop switches off what of its path no other route holds;
                // the planned stop's delayed switch-off reaches the fan
                // after the route is at rest, if it ran by his hand before);
                // "ПРИОСТ." and a rebuild never take it.
                // A route's stop takes his machine only where the route held
                // its path as it was stopped (ready, starting, working,
                // stopping or failed) and no other route ready, starting
                // or working over it holds it.
                const auto stopTakes = [&](int n) {
                    const auto at = statusAtStop_.find(n);
                    if (at == statusAtStop_.end()
                        || (at->second != Shows::Ready && !Active(at->second)))
                        return false;
                    for (int r = 1; r <= 4; ++r)
                        if (r != n && InRoute(r, m)
                            && (shows[r] == Shows::Ready || shows[r] == Shows::Starting || shows[r] == Shows::Working))
                            return false;
                    return true;
                };
                bool routeFailedOrStopped = false;
                for (int n = 1; n <= 4; ++n)
                    routeFailedOrStopped = routeFailedOrStopped
                        || (InRoute(n, m)
                            && (((shows[n] == Shows::Stopping
                                     || (ownStopAt_.count(n) && ticks_ - ownStopAt_[n] <= OwnStopTicks))
                                    && stopTakes(n))
                                || DelayedOffOfStop(n, m, shows)
                                // (its planned stop ending on this very scan)
                                || (stopEndedAt_.count(n) && ticks_ - stopEndedAt_[n] <= TicksPerSecond)
                                || AlarmSays({ QStringLiteral("АВАРИЯ В МАРШРУТЕ%1 ").arg(n) },
                                    ticks_ - 2 * TicksPerSecond)));
                if (!handOff_.count(m) && !handTaken_.count(m) && !routeFailedOrStopped)
                    Violate(QStringLiteral("a machine switched on by hand stopped"),
                        QStringLiteral("%1, switched on from its menu, went off; no route had taken it%2")
                            .arg(Name(m),
                                handRoutesAtOn_[m].empty()
                                    ? QString()
                                    : QStringLiteral(" (route %1 had failed as he switched it on)")
                                          .arg(*handRoutesAtOn_[m].begin())));
                hand_.erase(m);
                handRoutesAtOn_.erase(m);
            }
            if (!run)
                handOff_.erase(m);
            const bool allowed = heldNow || byHand || released_.count(m) > 0;
            if (allowedBefore_[m] && !allowed)
                graceUntil_[m] = ticks_ + StopGraceTicks;
            allowedBefore_[m] = allowed;
            if (run && !allowed && ticks_ > graceUntil_[m])
                Violate(QStringLiteral("a machine runs for no route"),
                    QStringLiteral("%1 runs: no route holds it, the operator did not switch it on, nothing released it")
                        .arg(Name(m)));
        }

        // Routes: one that works runs every machine of its lists, one in its
        // transport start its fan, or its own failure is written; no
        // preparation, start or planned stop goes on without end.
        for (int n = 1; n <= 4; ++n) {
            const QString tip = Tip(n);
            const bool works = shows[n] == Shows::Working;
            const bool transport = tip == QStringLiteral("ПУСК ТРАНСПОРТА") && shows[n] == Shows::Starting
                && !suspended_.count(n);
            // Each machine by itself: one in repair stands as any other (the
            // route that runs it fails, or the repair is refused); only one
            // whose interlock "ДЕБЛОКИРОВАТЬ" released (while no route held
            // it: for one a route holds it is refused) may stand under its
            // route. The excuse is a failure line of the route naming that
            // machine, written since it stood.
            for (const int m : routeMachines_[n]) {
                const bool standing = (works || (transport && m == Fan)) && !Feedback(m) && !deblocked_.count(m);
                int& since = standingSince_[{ n, m }];
                if (!standing || afterAction) {
                    if (!standing)
                        since = -1;
                    continue;
                }
                if (since < 0) {
                    since = ticks_;
                    continue;
                }
                const QStringList words = RouteWords(n);
                const bool told = std::any_of(alarms_.begin(), alarms_.end(), [&](const AlarmLine& a) {
                    return a.tick >= since - TicksPerSecond
                        && std::any_of(words.begin(), words.end(), [&](const QString& w) { return a.line.contains(w); })
                        && a.line.contains(Name(m));
                });
                if (ticks_ - since <= StandingTicks || told)
                    continue;
                // Switched off from its menu, or by the station on its own.
                const bool byOperator = operatorOffAt_.count(m) && operatorOffAt_[m] >= since - 60 * TicksPerSecond;
                Violate(repair_.count(m) ? QStringLiteral("a route works with a machine in repair")
                        : byOperator     ? QStringLiteral("a route works with a machine standing")
                                         : QStringLiteral("a route works with a machine the station switched off"),
                    QStringLiteral("route %1 shows \"%2\" and %3 stands%4; no failure of the route naming it written")
                        .arg(n)
                        .arg(tip, Name(m), repair_.count(m) ? QStringLiteral(" in repair") : QString()));
            }

            // A route shown failed has its own failure line, and shows its
            // failure: after a failure line of its own it no longer shows
            // "РАБОЧИЙ РЕЖИМ" unless its start was given again.
            if (redSince_.count(n)) {
                int& waited = redWithoutLine_[n];
                const bool line = AlarmSays(RouteWords(n), redSince_[n] - FailureLineTicks)
                    || AlarmSays({ QStringLiteral("МАРШРУТА %1!").arg(n), QStringLiteral("МАРШРУТА%1 ").arg(n),
                                     QStringLiteral("МАРШ.%1 ").arg(n) },
                        redSince_[n] - FailureLineTicks);
                waited = line ? 0 : waited + (afterAction ? 0 : 1);
                if (waited > FailureLineTicks)
                    Violate(QStringLiteral("a route shown failed with no failure line"),
                        QStringLiteral("route %1 is red, tool tip \"%2\", and no failure line names it").arg(n).arg(tip));
            } else {
                redWithoutLine_[n] = 0;
            }
            if (const auto f = lastFailure_.find(n); f != lastFailure_.end() && works
                && startGivenSeq_[n] < f->second.seq) {
                if (!afterAction && ++workingAfterFailure_[n] > FailureLineTicks)
                    Violate(QStringLiteral("a failed route shows it works"),
                        QStringLiteral("route %1 shows \"РАБОЧИЙ РЕЖИМ\" after its failure line naming %2")
                            .arg(n)
                            .arg(f->second.item));
            } else {
                workingAfterFailure_[n] = 0;
            }

            // A start held by its failure, or a route failed on its way,
            // opens no gate and leaves none open: its failure closes its
            // silo gate (another route that uses the gate and has not failed
            // may hold it open; so may the operator, by hand since; one in
            // repair stays as it is).
            if (redSince_.count(n) && Active(redFrom_[n])) {
                for (const int g : routePositions_[n]) {
                    if (Eq(g).Mode != ElementMode::Gate)
                        continue;
                    bool otherHolds = false;
                    for (int r = 1; r <= 4; ++r)
                        otherHolds = otherHolds
                            || (r != n && routePositions_[r].count(g) && !Red(r) && shows[r] != Shows::Off);
                    const bool byHand = handOpen_.count(g) > 0
                        || (handMovedAt_.count(g) && handMovedAt_[g] >= redSince_[n] - TicksPerSecond);
                    if (!GateOpen(g) || otherHolds || byHand || gateRepair_.count(g)) {
                        gateOpenSince_.erase(g);
                        continue;
                    }
                    if (!gateOpenSince_.count(g))
                        gateOpenSince_[g] = ticks_;
                    if (ticks_ - std::max(gateOpenSince_[g], redSince_[n]) > GateShutTicks)
                        Violate(QStringLiteral("a failed route's gate stands open"),
                            QStringLiteral("route %1 shows its failure (\"%2\") for %3 s and %4 stands open")
                                .arg(n)
                                .arg(tip)
                                .arg((ticks_ - redSince_[n]) / TicksPerSecond)
                                .arg(Name(g)));
                }
            }

            // The phase a route shows and since when, a start held by
            // "ПРИОСТ." and a preparation waiting for its join question set
            // apart.
            int phase = 0;
            if (shows[n] == Shows::Warning || shows[n] == Shows::Preparing)
                phase = asked == n || joinAsked_.count(n) ? 0 : 1;
            else if (shows[n] == Shows::Starting)
                phase = suspended_.count(n) ? 0 : 2;
            else if (shows[n] == Shows::Stopping)
                // A planned stop "ПРИОСТ." holds stands until "СТОП" is given
                // again or the route is stopped at once.
                phase = stopHeld_.count(n) ? 0 : 3;
            // A question closed unanswered waits for the route to come back
            // to the toolbar; an answered one lets the preparation go on.
            if (asked == n)
                joinAsked_.insert(n);
            if (shows[n] != Shows::Warning && shows[n] != Shows::Preparing)
                joinAsked_.erase(n);
            if (phase != phase_[n]) {
                phase_[n] = phase;
                phaseSince_[n] = ticks_;
            }
            static const char* const phases[] = { "", "preparation", "start", "planned stop" };
            // (A planned stop waits for a machine whose starter is welded.)
            bool welded = false;
            for (const int m : routeMachines_[n])
                welded = welded || (plusFault_.count(m) > 0 && Feedback(m));
            if (phase == 3 && welded)
                phaseSince_[n] = ticks_;
            if (phase > 0 && ticks_ - phaseSince_[n] > PhaseBoundTicks)
                Violate(QStringLiteral("a route's %1 does not end").arg(QString::fromLatin1(phases[phase])),
                    QStringLiteral("route %1 shows \"%2\" for %3 s").arg(n).arg(tip).arg((ticks_ - phaseSince_[n]) / TicksPerSecond));
        }

        // A route that starts or works runs each machine of it its way:
        // Конвейер 3 turned against it carries the silo's grain away from
        // the route. The station refuses the turn, or takes it as the
        // route's failure (its line written within a few seconds).
        // Every start is watched so, first or given again, held by
        // "ПРИОСТ." or running, whatever failure line it had before: one
        // that shows green.
        for (int n = 1; n <= 4; ++n) {
            const bool starts = StartTip(Tip(n)) && !Red(n);
            int against = 0;
            if (shows[n] == Shows::Working || starts)
                for (const int m : routeMachines_[n])
                    if (Eq(m).Reverse != 0 && Feedback(m) && !RouteWay(m))
                        against = m;
            // A start stands at it once it reaches it: the source conveyor
            // is the start's last machine, reached once the rest of the
            // route runs; a held start, or one given again, once the
            // operator turned it against the start since it was given.
            bool reached = shows[n] == Shows::Working;
            if (!reached && against != 0) {
                reached = true;
                for (const int m : routeMachines_[n])
                    reached = reached && (m == against || Feedback(m));
                const bool turnedSince = reverseAt_.count(against) && startGivenAt_.count(n)
                    && reverseAt_[against] >= startGivenAt_[n];
                reached = reached || ((suspended_.count(n) || givenAgain_.count(n)) && turnedSince);
            }
            if (against == 0 || !reached) {
                againstWaySince_.erase(n);
                continue;
            }
            if (!againstWaySince_.count(n))
                againstWaySince_[n] = ticks_;
            const int since = againstWaySince_[n];
            if (ticks_ - since > AgainstWayTicks && !AlarmSays(StartWords(n), since - TicksPerSecond))
                Violate(QStringLiteral("a route runs a machine against its way"),
                    QStringLiteral(
                        "route %1 shows \"%2\" and %3 runs against the route's way; no failure of the route written")
                        .arg(n)
                        .arg(Tip(n), Name(against)));
        }
        // No silo gate stands open over the conveyor it empties onto while
        // that stands under a start of it held or a route of it failed: the
        // hold or the failure closes what of its route stands open (its
        // travel), also a gate a rebuild left open. The operator's hand may
        // leave one so: the gate opened, or the conveyor switched off,
        // faulted or turned from its menus since it opened.
        for (const int g : SiloGates()) {
            const int below = GateFeeds(g);
            if (!GateOpen(g)) {
                gateOpenedAt_.erase(g);
                gateOverStoppedSince_.erase(g);
                continue;
            }
            if (!gateOpenedAt_.count(g))
                gateOpenedAt_[g] = ticks_;
            const auto since = [&](const std::map<int, int>& at, int i) {
                const auto found = at.find(i);
                return found != at.end() && found->second >= gateOpenedAt_[g] - TicksPerSecond;
            };
            const bool byHand = handOpen_.count(g) > 0 || since(handMovedAt_, g) || since(operatorOffAt_, below)
                || since(faultAt_, below) || since(handOnAt_, below);
            if (below == 0 || Feedback(below) || byHand) {
                gateOverStoppedSince_.erase(g);
                continue;
            }
            if (!gateOverStoppedSince_.count(g))
                gateOverStoppedSince_[g] = ticks_;
            // Held to it under a start of it held (by "ПРИОСТ." or its
            // failure) or a route of it failed; what a rebuild left open
            // "ПРИОСТ." leaves so (its gates stay as they are), also under
            // the route's next start until its gate step.
            bool held = false;
            for (int r = 1; r <= 4; ++r)
                held = held
                    || (routePositions_[r].count(g)
                        && ((shows[r] == Shows::Starting && suspended_.count(r)) || shows[r] == Shows::Failed));
            if (!held) {
                gateHeldSince_.erase(g);
                continue;
            }
            if (!gateHeldSince_.count(g))
                gateHeldSince_[g] = ticks_;
            if (ticks_ - std::max(gateOverStoppedSince_[g], gateHeldSince_[g]) > GateShutTicks)
                Violate(QStringLiteral("a silo gate stands open over a stopped conveyor"),
                    QStringLiteral("%1 stands open %2 s with %3 standing (labels \"%4\")")
                        .arg(Name(g))
                        .arg((ticks_ - gateOverStoppedSince_[g]) / TicksPerSecond)
                        .arg(Name(below), QStringList { Tip(1), Tip(2), Tip(3), Tip(4) }.join(QLatin1Char('|'))));
        }

        // The mimic, once the label has had time to be drawn: a line working
        // green only while a route of it is active.
        int greenLine = 0;
        for (const MimicLineSegment& seg : plant->mimic.Layout->Segments) {
            if (seg.Color != WorkingGreen)
                continue;
            bool ofActive = false;
            for (int n = 1; n <= 4; ++n)
                ofActive = ofActive || (Active(shows[n]) && routeLines_[n].count(seg.Line + 1));
            if (!ofActive)
                greenLine = seg.Line + 1;
        }
        if (greenLine > 0) {
            if (++greenWithoutRoute_ > DrawGraceTicks)
                Violate(QStringLiteral("a line drawn working with no route of it working"),
                    QStringLiteral("line %1 is working green").arg(greenLine));
        } else {
            greenWithoutRoute_ = 0;
        }
        if (!composedAny && DrawnSelected()) {
            if (++selectionWithoutRoute_ > DrawGraceTicks)
                Violate(QStringLiteral("an item drawn selected with no route composed"),
                    QStringLiteral("%1 is drawn in the selection's dark green").arg(Name(DrawnSelected())));
        } else {
            selectionWithoutRoute_ = 0;
        }
        // The fan is drawn by its shapes: cyan while it runs (for a route or
        // the operator), grey, red or pale otherwise; while its command and
        // its feedback differ (it runs up, or runs down) it is read once they
        // agree.
        {
            const ElementDisplayRecord* fan = plant->mimic.Element(Fan);
            const bool drawnRunning = fan && fan->ShapeColor[0] == VbCyan;
            const bool commanded = CommandedOn(Fan) != Feedback(Fan)
                || (feedbackRoseAt_.count(Fan) && ticks_ - feedbackRoseAt_[Fan] <= StartLagTicks(Fan))
                || (feedbackFellAt_.count(Fan) && ticks_ - feedbackFellAt_[Fan] <= LogLagTicks);
            int& wrong = drawnWrong_[Fan];
            if (drawnRunning != Feedback(Fan) && !commanded && !plusFault_.count(Fan)) {
                if (!afterAction && ++wrong > DrawGraceTicks)
                    Violate(QStringLiteral("the fan drawn as it does not stand"),
                        QStringLiteral("%1 %2, its shapes drawn %3")
                            .arg(Name(Fan), Feedback(Fan) ? QStringLiteral("runs") : QStringLiteral("stands"))
                            .arg(fan ? fan->ShapeColor[0] : -1, 6, 16, QLatin1Char('0')));
            } else {
                wrong = 0;
            }
        }
        for (const int m : Machines) {
            if (m == Fan)
                continue;
            const QString picture = plant->mimic.Element(m) ? plant->mimic.Element(m)->StatePicture : QString();
            bool working = false;
            bool composedOver = false;
            for (int n = 1; n <= 4; ++n) {
                working = working || (InRoute(n, m) && Active(shows[n]));
                composedOver = composedOver || (InRoute(n, m) && Composed(n, shows[n]));
            }
            int& wrong = drawnWrong_[m];
            const bool drawnWorking = picture.startsWith(QStringLiteral("работа"));
            const bool shouldBe = working && Feedback(m) && !hand_.count(m) && !plusFault_.count(m);
            // A machine that runs in a composed or prepared route is drawn in
            // its route's working picture too: the motor's picture follows
            // the item's route state, whoever switched the machine on; only
            // its start line waits for the route's own start.
            const bool drawnInRoute = composedOver && Feedback(m);
            if ((drawnWorking && !working && !drawnInRoute) || (shouldBe && !drawnWorking && AllWorking(m))) {
                if (!afterAction && ++wrong > DrawGraceTicks)
                    Violate(QStringLiteral("a machine drawn as no route shows it"),
                        QStringLiteral("%1 drawn \"%2\"").arg(Name(m), picture));
            } else {
                wrong = 0;
            }
        }

        // The route archive.
        if (afterAction || ticks_ % 5 == 0)
            CheckArchive();
    }

    // Whether every route of machine m that runs shows it works.
    bool AllWorking(int m)
    {
        for (int n = 1; n <= 4; ++n)
            if (InRoute(n, m) && Active(Showing(n)) && Showing(n) != Shows::Working)
                return false;
        return true;
    }

    int AnyLine(qint32 colour) const
    {
        for (const MimicLineSegment& s : plant->mimic.Layout->Segments)
            if (s.Color == colour)
                return s.Line + 1;
        return 0;
    }

    // A stop record names the run it stopped: the path of the route's last
    // start (or start command) record, while that run goes on (the route
    // starts, works or stops, or what it let go runs), or while the route
    // rests after it. A route composed anew once nothing of its run runs
    // (after "ПРИОСТ.", or the immediate stop) has no run: its stop names its
    // own points, those the stop window showed, a silo shown without a number
    // by its element.
    void CheckArchive()
    {
        const QStringList lines = ArchiveLines();
        // A run begins with the start command: its machines start before the
        // route is written started, and a stop may come first.
        static const QRegularExpression started(
            QStringLiteral("^(?:ЗАПУЩЕН МАРШРУТ|КОМАНДА:ПУСК МАРШРУТА|КОМАНДА:ПОВТОРНЫЙ ПУСК МАРШ)(\\d+):"));
        static const QRegularExpression stopped(QStringLiteral("^ОСТАНОВЛЕН М(\\d+):"));
        for (qsizetype k = archived_; k < lines.size(); ++k) {
            const QString& record = lines[k];
            const QString path = record.section(QLatin1Char('/'), 3, 3).trimmed();
            if (const QRegularExpressionMatch m = started.match(record); m.hasMatch()) {
                lastStart_[m.captured(1).toInt()] = path;
                continue;
            }
            int n = 0;
            const bool immediate = record.startsWith(QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ)"));
            if (const QRegularExpressionMatch m = stopped.match(record); m.hasMatch())
                n = m.captured(1).toInt();
            else if (immediate)
                n = lastImmediateStop_;
            if (n > 0 && lastStart_.count(n) && !lastStart_[n].isEmpty() && !path.isEmpty() && path != lastStart_[n])
                Violate(QStringLiteral("a stop record names another run"),
                    QStringLiteral("route %1 started \"%2\", its stop record reads \"%3\"").arg(n).arg(lastStart_[n], record));
            if (n > 0 && immediate && !lastStart_.count(n) && ownPoints_.count(n)
                && !NamesOwnPoints(n, ownPoints_[n], path))
                Violate(QStringLiteral("a stop record names another run"),
                    QStringLiteral("route %1, composed as \"%2\" and never started so, has the stop record \"%3\"")
                        .arg(n)
                        .arg(ownPoints_[n].simplified(), record));
            if (n > 0 && immediate)
                ownPoints_.erase(n);
            if (n > 0 && record.startsWith(QStringLiteral("ОСТАНОВЛЕН")))
                lastStart_.erase(n);
        }
        archived_ = lines.size();
        for (auto it = lastStart_.begin(); it != lastStart_.end();) {
            const int n = it->first;
            const Shows s = Showing(n);
            bool releasedRuns = false;
            for (const auto& [m, route] : released_)
                releasedRuns = releasedRuns || (route == n && Feedback(m));
            it = !Active(s) && Composed(n, s) && !releasedRuns ? lastStart_.erase(it) : std::next(it);
        }
    }
    // Whether the route text of a record names the two points the stop
    // window showed ("<first>----><last>"), joined through "нория<n>".
    static bool NamesOwnPoints(int n, const QString& shown, const QString& path)
    {
        const QStringList ends = shown.split(QStringLiteral("---->"));
        const QStringList named = path.split(QStringLiteral("-->нория%1-->").arg(n));
        if (ends.size() != 2 || named.size() != 2)
            return false;
        for (int k = 0; k < 2; ++k) {
            const QString end = ends[k].trimmed();
            const bool unnumbered = end == QStringLiteral("Силос") && named[k].startsWith(QStringLiteral("Силос "));
            if (end != named[k] && !unnumbered)
                return false;
        }
        return true;
    }

    int speed_ = 1;
    // The folder of a station started again (another walker's): empty for
    // the walker's own.
    QString stationFolder_;
    std::unique_ptr<test::StationTimersHeld> held_;
    RouteStatusLabels* labels_ = nullptr;
    bool labelsStale_ = true;
    // The toolbar button whose start and stop window is open, its route and
    // whether that route showed its failure then.
    // (bit 0: shown failed, bit 1: shown red)
    std::tuple<int, int, int> openWindow_ { -1, 0, 0 };
    // Starts held by a failure line of their own (a start failure, the
    // fan's loss), until "ПУСК" is given again.
    std::set<int> startFailed_;
    // Each route's status label tool tip at the last look.
    std::map<int, QString> lastTip_;
    // Since when each route shows a start begun or warning anew whose
    // command line is still to come; when its last one was read.
    std::map<int, int> startLineDue_;
    std::map<int, int> startLineAt_;
    // Planned stops held by "ПРИОСТ.".
    std::set<int> stopHeld_;
    // Planned stops of routes that had failed, or failed in them.
    std::set<int> failedStopping_;
    // The failure lines read so far, and how many had been read at each
    // route's last "ПУСК".
    int alarmSeq_ = 0;
    std::map<int, int> startGivenSeq_;
    // The routes of each machine of the operator's that showed their failure
    // as it came on: their start given again does not take it; and the
    // routes whose start took it over since.
    std::map<int, std::set<int>> handRoutesAtOn_;
    std::map<int, std::set<int>> handTakenBy_;
    // Faults made from a machine's menu: when, and which stand now.
    std::map<int, int> faultAt_;
    std::set<int> faulty_;
    // Of them: the demonstration's faults, of which those whose feedback
    // stays on whatever the command; in repair.
    std::set<int> demoFault_;
    std::set<int> plusFault_;
    std::set<int> repair_;
    std::map<int, int> repairLeftAt_;
    // In repair, or out of it for less than ten seconds.
    bool Unwatched(int m) const
    {
        const auto left = repairLeftAt_.find(m);
        return repair_.count(m) > 0 || (left != repairLeftAt_.end() && ticks_ - left->second <= 10 * TicksPerSecond);
    }
    // Machines whose interlock "ДЕБЛОКИРОВАТЬ" released, until "БЛОКИРОВАТЬ"
    // puts it back.
    std::set<int> deblocked_;
    // When the join question about each route was first shown this time.
    std::map<int, int> askedSince_;
    // When each route last moved its flaps and gates (warning, preparing,
    // starting, stopping, or its status changing).
    std::map<int, int> movingAt_;
    // Since when each route shows red, and what it showed before.
    std::map<int, int> redSince_;
    std::map<int, int> redEndedAt_;
    std::map<int, Shows> redFrom_;
    std::map<int, int> redWithoutLine_;
    std::map<int, int> gateOpenSince_;
    // The failure line of each route last written: its tick, the item it
    // names, and the actions taken by then.
    struct FailureRecord
    {
        int tick = 0;
        QString item;
        int actions = 0;
        int seq = 0;
    };
    std::map<int, FailureRecord> lastFailure_;
    std::map<int, int> workingAfterFailure_;
    // The failure line as painted, and the actions taken when it last changed.
    QString failureShown_;
    int failureShownAt_ = 0;
    // The daily log's failure lines read when the failure line last changed.
    int failureShownSeq_ = 0;
    // When each route's start was last given (again), by the operator's
    // answer or its command in the daily log.
    std::map<int, int> startGivenAt_;
    // When each machine's feedback last came and went, and whether its
    // change has been written since.
    std::map<int, int> feedbackRoseAt_;
    std::map<int, int> feedbackFellAt_;
    // The tick of the start line of each machine's run written last, while
    // no stop line followed it.
    std::map<int, int> runLineAt_;
    std::map<int, bool> startLogged_;
    // Each machine's way and feedback at the last tick, and the way its last
    // start line was written for.
    std::map<int, int> wayWas_;
    std::map<int, bool> onAtTick_;
    std::map<int, int> startedWay_;
    // Gates the operator opened that stand open since.
    std::set<int> handOpen_;
    // The gates the operator took into repair from their menu, until he
    // takes them out.
    std::set<int> gateRepair_;
    std::map<int, bool> startWritten_;
    std::map<int, bool> startOptional_;
    std::map<int, int> machineFailedAt_;
    std::map<int, bool> stopOptional_;
    std::map<int, bool> stopLogged_;
    std::map<int, std::set<int>> routeMachines_;
    std::map<int, std::set<int>> routePositions_;
    std::map<int, int> position_;
    // When each position element's limit inputs last changed.
    std::map<int, int> positionMovedAt_;
    // Route n's outlet of the rotary pipe while the route holds it.
    std::map<int, int> heldOutlet_;
    std::map<int, int> preparedAt_;
    std::map<int, int> movedAt_;
    QString logPath_;
    qint64 logAt_ = 0;
    qsizetype archived_ = 0;
    int ticks_ = 0;
    int actions_ = 0;
    int acting_ = 0;  // actions other than waiting
    int bellMs_ = 0, minuteMs_ = 0, rxMs_ = 0, txMs_ = 0, aspMs_ = 0;
    int pickedPoints_ = 0;
    Look before_;
    std::map<int, bool> running_;
    // The way each machine ran at its last start line.
    std::map<int, bool> startedLeft_;
    std::set<int> hand_;
    // Machines that were the operator's when he last gave them "ВЫКЛЮЧИТЬ".
    std::set<int> offWasHis_;
    // Route machines whose "ВЫКЛЮЧИТЬ" he took back at once by "ВКЛЮЧИТЬ".
    std::set<int> offTakenBack_;
    std::map<int, int> handPending_;
    std::set<int> handOff_;
    std::set<int> handTaken_;
    std::map<int, int> released_;
    // The routes let go within the last two seconds, and when.
    std::map<int, int> releasing_;
    std::map<int, bool> allowedBefore_;
    std::map<int, int> graceUntil_;
    std::map<int, int> silentStart_;
    std::map<int, int> drawnWrong_;
    std::map<int, QString> lastStart_;
    // What the stop window of a composed route with no run showed.
    std::map<int, QString> ownPoints_;
    int lastImmediateStop_ = 0;
    int quietRing_ = 0;
    int greenWithoutRoute_ = 0;
    int selectionWithoutRoute_ = 0;
    int alarmUntil_ = -1;
    // The tick of the last ringing failure line, and whether the bells were
    // heard since.
    int alarmLineAt_ = 0;
    bool alarmRang_ = false;
    std::vector<Violation> found_;
    std::map<int, QString> suspended_;
    QString stopAt_;
    std::map<int, std::set<int>> routeLines_;
    // The failure lines of the daily log, with the tick each was read at.
    struct AlarmLine
    {
        int tick;
        int seq;
        QString line;
    };
    std::vector<AlarmLine> alarms_;
    bool sensorsOn_ = true;
    int sensorsAt_ = -1;  // when the sensor switch was last clicked
    // GRANARY_WALK_TRACE set: the daily log and a line a second on stderr.
    bool trace_ = qEnvironmentVariableIsSet("GRANARY_WALK_TRACE");
    // The machine the trace follows (GRANARY_WALK_TRACE=<item>; the fan by default).
    int traced_ = qEnvironmentVariableIntValue("GRANARY_WALK_TRACE") > 1
        ? qEnvironmentVariableIntValue("GRANARY_WALK_TRACE")
        : int(Fan);
    int tracedRows_ = -1;
    // Whether the operator's bell rings (the bell button, until "снять
    // звонок"); the routes that warned when he silenced the bells.
    bool operatorBell_ = false;
    std::set<int> silenced_;
    // Failed routes whose start was given again, until they start no more.
    std::set<int> givenAgain_;
    // When each route's own stop (planned or immediate) was commanded, and
    // the machines and positions it switched off or closed since.
    std::map<int, int> ownStopAt_;
    // When each route's planned stop last ended on a scan (its label left
    // "ПЛАНОВАЯ ОСТАНОВКА МАРШРУТА" for "ВЫКЛ."), and since when each of
    // the operator's machines has run by his hand.
    std::map<int, int> stopEndedAt_;
    std::map<int, int> handSince_;
    std::map<int, int> failureLineAt_;  // the tick of each route's last failure line
    std::map<int, int> offBy_;
    std::map<int, bool> feedbackWas_;
    std::map<int, int> stopPosition_;
    std::map<int, int> handMovedAt_;
    std::set<int> handLeft_;  // positions the operator set and left so
    std::map<std::pair<int, int>, int> standingSince_;
    std::map<int, int> phase_;
    std::map<int, int> phaseSince_;
    std::set<int> joinAsked_;
    // The route whose start last took a machine a rebuild had released.
    int takenBy_ = 0;
    // Whether what is released now a failed start given again let go.
    bool rebuiltAgain_ = false;
    // When the operator last switched each machine off.
    std::map<int, int> operatorOffAt_;
    // When the operator last switched each machine on.
    std::map<int, int> handOnAt_;
    // The machines he last switched on from the reverse menu, and whether a
    // route held them as he did.
    std::map<int, RouteHold> reverseOn_;
    // The way he last ran each from the reverse menu ("<--- V": left).
    std::map<int, bool> reverseLeft_;
    // The machines switched on from the menu ("ВКЛЮЧИТЬ") whose start line
    // is still to come.
    std::set<int> plainOn_;
    // The routes whose preparation the toolbar's "ПОДГ." began, while it runs.
    std::set<int> toolbarPrepared_;
    // The operator's own account of what he composed: the routes composed
    // (a workplace of one variant pressed, or "ВЫБОР" and the two points
    // picked) and not given up since ("ОТМЕНА", the workplace let go, the
    // join question's "НЕТ", a rebuild), the numbers he typed in each
    // route's silo boxes, and the points picked since "ВЫБОР".
    std::set<int> composed_;
    std::map<int, std::map<int, int>> typed_;
    // The start and end points the picks since "ВЫБОР" hold, 0 for none.
    int pickedStart_ = 0;
    int pickedEnd_ = 0;
    void ForgetPicks()
    {
        pickedStart_ = pickedEnd_ = 0;
    }
    int picksFor_ = 0;
    std::map<std::pair<QString, int>, int> coverage_;
    // Whether each machine's feedback came (or a start line was written for
    // it) since its last stop line: a machine that never ran is never
    // written stopped.
    std::map<int, bool> ranSinceStop_;
    std::set<int> stopBeforeFall_;
    // Whether each machine's last start line was the operator's
    // ("ДИСТАНЦИОННО") or a route's ("МАРШРУТНЫЙ ПУСК"), until its stop
    // line; and whether a route of it has shown anything but "ВЫКЛ." (or
    // been composed) since his.
    std::map<int, bool> hisRun_;
    std::map<int, bool> routedRun_;
    std::map<int, bool> routeBeside_;
    // What each route showed when its stop (planned or immediate) was
    // given.
    std::map<int, Shows> statusAtStop_;
    // When each route was last let go (its workplace, a rebuild, "ОТМЕНА",
    // the join question's "НЕТ").
    std::map<int, int> releasedAt_;
    // The start window last opened by "ПУСК", its route, and whether that
    // route was rebuilt, stopped or let go by "ОТМЕНА" since; when such a
    // window was answered "ДА", for each route.
    QPointer<frmStartStop> startWindow_;
    int startWindowRoute_ = 0;
    bool startWindowVoided_ = false;
    std::map<int, int> voidedAnsweredAt_;
    std::map<int, int> letGoAt_;
    // When the operator last chose from each machine's reverse menu.
    std::map<int, int> reverseAt_;
    // (Both in the order the operator did them, not by tick: a window
    // opened in the tick of a release opened after it.)
    int windowOpenedAt_ = 0;
    int events_ = 0;
    // Since when each route, starting or working, has run Конвейер 3 against
    // its way; since when each silo gate has stood open over Конвейер 3
    // standing.
    std::map<int, int> againstWaySince_;
    std::map<int, int> gateOverStoppedSince_;
    std::map<int, int> gateOpenedAt_;
    std::map<int, int> gateHeldSince_;
};

// A walk across restarts of the station: the walker of the station as it
// runs now, and those of the stations ended before, kept for their folder
// (the running station's) until the walk is over.
class Walker
{
public:
    Walker(int speed, uint64_t seed, bool restarts = true)
        : now_(std::make_unique<WalkStation>(speed))
        , restarts_(seed ^ 0x5eed5eedu)
        , restarting_(restarts)
    {
    }
    bool Open() { return now_->Open(); }
    // While a route starts, works or stops, now and then the station ended
    // and started again; else what the walker chooses. The restart is drawn
    // apart from the walker's own choices, so that a walk with none chooses
    // as it did before restarts were taken.
    Action Choose(std::mt19937_64& random)
    {
        if (!running_)
            return { Kind::Wait, 1, 0 };
        if (restarting_ && now_->RoutesRun() && restarts_() % 100 < 2)
            return { Kind::Restart, 0, 0 };
        return now_->Choose(random);
    }
    bool Do(const Action& a)
    {
        if (!running_)
            return false;
        if (a.kind != Kind::Restart)
            return now_->Do(a);
        const WalkStation::Carried carried = now_->End(a);
        auto next = std::make_unique<WalkStation>(carried.speed);
        ended_.push_back(std::move(now_));
        now_ = std::move(next);
        // A station that does not start again ends the walk (what it found
        // says why).
        running_ = now_->OpenOn(carried);
        return running_;
    }
    void SettleDown(int ticks)
    {
        if (running_)
            now_->SettleDown(ticks);
    }
    void StopAt(const QString& invariant) { now_->StopAt(invariant); }
    bool Stopped() const { return now_->Stopped(); }
    const std::vector<Violation>& Found() const { return now_->Found(); }
    const std::map<std::pair<QString, int>, int>& Coverage() const { return now_->Coverage(); }
    qint64 StationMs() const { return now_->StationMs(); }

private:
    // Before now_: the folders go after the station that runs on them.
    std::vector<std::unique_ptr<WalkStation>> ended_;
    std::unique_ptr<WalkStation> now_;
    bool running_ = true;
    std::mt19937_64 restarts_;
    bool restarting_ = true;
};

// One walk from a seed, its replays and its shrinking.
struct WalkResult
{
    std::vector<Action> actions;
    std::vector<Violation> violations;
    qint64 stationMs = 0;
    std::map<std::pair<QString, int>, int> coverage;
};

class Walks
{
public:
    static int SpeedOf(uint64_t seed) { return seed % 2 == 0 ? 1 : 10; }

    // The walk of `seed`: `length` actions the walker chose.
    // Without `restarts`, the walk never ends the station: the suite's
    // seeds walk as they were chosen before restarts were taken.
    static WalkResult Walk(uint64_t seed, int length, bool restarts = true)
    {
        WalkResult result;
        Walker walker(SpeedOf(seed), seed, restarts);
        if (!walker.Open())
            return result;
        std::mt19937_64 random(seed);
        for (int k = 0; k < length; ++k) {
            const Action a = walker.Choose(random);
            result.actions.push_back(a);
            walker.Do(a);
        }
        walker.SettleDown(SettleTicks);
        result.violations = walker.Found();
        result.stationMs = walker.StationMs();
        result.coverage = walker.Coverage();
        return result;
    }

    // The actions replayed on a fresh station; how `invariant` broke, if it did.
    static std::optional<Violation> Replay(uint64_t seed, const std::vector<Action>& actions, const QString& invariant)
    {
        Walker walker(SpeedOf(seed), seed);
        if (!walker.Open())
            return std::nullopt;
        walker.StopAt(invariant);
        for (const Action& a : actions) {
            if (walker.Stopped())
                break;
            walker.Do(a);
        }
        walker.SettleDown(SettleTicks);
        for (const Violation& v : walker.Found())
            if (v.invariant == invariant)
                return v;
        return std::nullopt;
    }

    // The shortest part of the action list that still shows the same
    // invariant broken, by delta debugging, within `budget` replays.
    // `seen` becomes what the shortest list shows.
    static std::vector<Action> Shrink(uint64_t seed, std::vector<Action> actions, Violation& seen, int budget)
    {
        if (seen.action > 0 && seen.action <= int(actions.size()))
            actions.resize(size_t(seen.action));
        const auto fails = [&](const std::vector<Action>& candidate) {
            if (budget-- <= 0)
                return false;
            const std::optional<Violation> v = Replay(seed, candidate, seen.invariant);
            if (v)
                seen = *v;
            return v.has_value();
        };
        size_t parts = 2;
        while (actions.size() >= 2 && budget > 0) {
            const size_t chunk = (actions.size() + parts - 1) / parts;
            bool reduced = false;
            for (size_t from = 0; from < actions.size() && budget > 0; from += chunk) {
                std::vector<Action> rest(actions.begin(), actions.begin() + qsizetype(from));
                rest.insert(rest.end(), actions.begin() + qsizetype(std::min(actions.size(), from + chunk)), actions.end());
                if (fails(rest)) {
                    actions = rest;
                    parts = std::max<size_t>(parts - 1, 2);
                    reduced = true;
                    break;
                }
            }
            if (!reduced) {
                if (parts >= actions.size())
                    break;
                parts = std::min(actions.size(), parts * 2);
            }
        }
        // Waits are cut as short as they go.
        for (Action& a : actions) {
            if (a.kind != Kind::Wait || budget <= 0)
                continue;
            for (const int seconds : { 1, 5, 15, 30 }) {
                if (seconds >= a.what)
                    break;
                const int was = a.what;
                a.what = seconds;
                if (fails(actions))
                    break;
                a.what = was;
            }
        }
        return actions;
    }

    // An action list as GRANARY_WALK_REPLAY takes it: kind.what.how, comma
    // separated.
    static QString Encode(const std::vector<Action>& actions)
    {
        QStringList coded;
        for (const Action& a : actions)
            coded.append(QStringLiteral("%1.%2.%3").arg(int(a.kind)).arg(a.what).arg(a.how));
        return coded.join(QLatin1Char(','));
    }
    static std::vector<Action> Decode(const QString& coded)
    {
        std::vector<Action> actions;
        for (const QString& one : coded.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = one.split(QLatin1Char('.'));
            if (parts.size() == 3)
                actions.push_back(Action { Kind(parts[0].toInt()), parts[1].toInt(), parts[2].toInt() });
        }
        return actions;
    }
    // A shrunk action list replayed on a fresh station (GRANARY_WALK_TRACE
    // shows its daily log): every invariant it breaks.
    static std::vector<Violation> ReplayAll(uint64_t seed, const std::vector<Action>& actions)
    {
        Walker walker(SpeedOf(seed), seed);
        if (!walker.Open())
            return {};
        for (const Action& a : actions) {
            // (The trace names each action the screen did not offer.)
            if (!walker.Do(a) && qEnvironmentVariableIsSet("GRANARY_WALK_TRACE"))
                std::fprintf(stderr, "trace: not taken: %s\n", qPrintable(WalkStation::Describe(a)));
        }
        walker.SettleDown(SettleTicks);
        return walker.Found();
    }

    static QString Report(uint64_t seed, const Violation& v, const std::vector<Action>& actions)
    {
        QStringList steps;
        for (const Action& a : actions)
            steps.append(WalkStation::Describe(a));
        return QStringLiteral("walk: seed %1 (%2x): %3: %4\nwalk:   %5 actions: %6\nwalk:   replay: GRANARY_WALK_REPLAY=%1:%7")
            .arg(seed)
            .arg(SpeedOf(seed))
            .arg(v.invariant, v.detail)
            .arg(actions.size())
            .arg(steps.join(QStringLiteral("; ")), Encode(actions));
    }
};

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

int LengthOf(uint64_t seed)
{
    return EnvInt("GRANARY_WALK_ACTIONS", 30 + int(seed * 2654435761u % 51));
}

// The seeds the plain suite walks, each its own case so that they run side
// by side; even seeds at 1x, odd ones at 10x. A seed that finds a fault
// prints it with its shrunk action list; one that breaks an invariant the
// station is not held to yet is left out of this table, not the walker
// weakened.
struct SuiteWalk
{
    uint64_t seed;
    int length;
    // Whether the walk ends the station and starts it again now and then.
    bool restarts = false;
};

const SuiteWalk SuiteWalks[] = {
    { 1, 40 },
    { 6, 40 },
    { 16, 40 },
    { 17, 40 },
    { 19, 40 },
    { 20, 40 },
    { 26, 40 },
    // Walks that found faults of earlier builds, each at its own length (the
    // walker has learnt to choose otherwise since: they walk other paths now):
    // A composition over a working route draws its flap in the selection's
    // colour.
    { 2005, 46 },
    // A route composed over a machine switched on by hand writes a start line
    // for it.
    { 2006, 47 },
    // A route that starts working silences another route's start bell; a
    // failed route started again warns unheld.
    { 5356, 31 },
    // A route that never ran, stopped at once twice, the second time composed
    // anew: its record keeps the empty points of its first stop.
    { 51948, 60 },
    // A given-up composition of a rebuilt route, or the rebuild of a failed
    // one, lets go a machine the operator switched on.
    { 101304, 48 },
    // A line or flap stays working green, or in the selection's colour,
    // beside a route composed anew or a failed route.
    { 80516, 68 },
    // A failed start given again and rebuilt while a machine runs up: the
    // machine comes on for no route.
    { 122918, 38 },
    // A rebuilt route composed anew and stopped at once twice: the second
    // record names the run the first one stopped.
    { 163902, 69 },
    { 177439, 40 },
    // A route stopped at once beside a working route whose fan shares a line
    // with it: the line stays working green after that route's stop too.
    { 235683, 42 },
    // A failed route's start given again loses its fan while it runs a
    // machine up: the route shows its failure and starts its transport on.
    { 241922, 59 },
    // A route whose fan is switched off from its menu during its start went
    // on into its transport start and to work with the fan standing, and no
    // failure was written.
    { 4, 40 },
    { 18, 40 },
    // "ПРИОСТ." during a planned stop: the stop never ended, or the route's
    // failure line named the machine its own stop had just switched off.
    { 7, 40 },
    { 1072, 31 },
    // Walks of the long runs that found faults mended since, each at the
    // length it was walked at.
    { 19000031, 62 },
    { 19000085, 65 },
    // Walks of the long runs that found nothing.
    { 60000000, 60 },
    { 60000001, 61 },
    { 60000003, 63 },
    { 60000004, 64 },
    { 60000006, 66 },
    { 60000009, 69 },
    { 60000010, 70 },
    { 60000013, 73 },
    { 60000018, 78 },
    { 60000019, 79 },
    { 60000021, 30 },
    { 60000022, 31 },
    { 60000024, 33 },
    { 60000025, 34 },
    // Walks that found faults mended since: a start window answered after
    // its route was composed anew, a machine or the fan taken into repair
    // under a route that starts or works, Конвейер 3 turned against a held
    // or restarted start, a failed route's start given again with no command
    // line.
    { 9618, 60 },
    { 2, 40 },
    { 2126, 65 },
    { 7543, 76 },
    { 21010, 79 },
    { 155491, 73 },
    { 229342, 76 },
    { 1100024, 120 },
    { 700055, 120 },
    { 1201967, 120 },
    { 60000012, 72 },
    { 80220, 78 },
    { 104376, 60 },
    { 72464, 74 },
    { 141259, 70 },
    { 149246, 50 },
    { 2033, 74 },
    { 900047, 120 },
    // Walks that end the station and start it again while a route runs, so
    // that the suite walks a restart too (two at 1x, one at 10x).
    { 3000, 36, true },
    { 3006, 36, true },
    { 3013, 36, true },
    // Long walks that broke invariants by the walker's own model, walked as
    // the long run walked them: a start window asking anew at its "ДА" (its
    // second "ДА" starts, or "ПУСК" "ДА" given while it stands), and a
    // number typed in the end's box before the start was picked.
    { 90000849, 57, true },
    { 90001096, 49, true },
    { 90000810, 69, true },
    // A failed route's start given again where the operator had stopped
    // Конвейер 3 реверс., turned against it in its warning: it fails there,
    // a failure of its own beside the earlier one (the operator's turn of the
    // gallery is his, not what the first failure stopped).
    { 21160, 76 },
    // The same start over a flap its last failure left out of place: the
    // failure at the turned gallery is told, red, the bells ended.
    { 90001042, 55, true },
    // Route 3 composed anew while its planned stop's last hold runs, its
    // workplace then let go: the composition is given up, nothing drawn.
    { 90000530, 63, true },
    // Route 3's start failed at the gallery turned against it, given again
    // by "ПУСК" alone with its window left open, comes to work; the gallery
    // stopped then fails it, though the failed run had told it there.
    { 95004479, 75, true },
};

void PrintTo(const SuiteWalk& w, std::ostream* os)
{
    *os << "seed " << w.seed << ", " << w.length << " actions";
}

class OperatorWalk : public ::testing::TestWithParam<SuiteWalk>
{
};

TEST_P(OperatorWalk, KeepsWhatASoundStationKeeps)
{
    const SuiteWalk w = GetParam();
    const WalkResult result = Walks::Walk(w.seed, w.length, w.restarts);
    ASSERT_FALSE(result.actions.empty());
    for (Violation v : result.violations) {
        const std::vector<Action> shrunk = Walks::Shrink(w.seed, result.actions, v, EnvInt("GRANARY_WALK_SHRINK", 20));
        ADD_FAILURE() << qPrintable(Walks::Report(w.seed, v, shrunk));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, OperatorWalk, ::testing::ValuesIn(SuiteWalks),
    [](const ::testing::TestParamInfo<SuiteWalk>& info) { return "Seed" + std::to_string(info.param.seed); });

// The long run tools/walk starts: seeds from GRANARY_WALK_SEEDS for
// GRANARY_WALK_MINUTES; passed over when neither is set.
TEST(OperatorWalkLong, WalksSeedsForAsLongAsAsked)
{
    // GRANARY_WALK_REPLAY=<seed>:<actions> replays the list a report printed.
    if (const QString replay = qEnvironmentVariable("GRANARY_WALK_REPLAY"); !replay.isEmpty()) {
        const uint64_t seed = replay.section(QLatin1Char(':'), 0, 0).toULongLong();
        const std::vector<Action> actions = Walks::Decode(replay.section(QLatin1Char(':'), 1));
        for (const Violation& v : Walks::ReplayAll(seed, actions))
            std::printf("%s\n", qPrintable(Walks::Report(seed, v, actions)));
        std::fflush(stdout);
        return;
    }
    const QString seeds = qEnvironmentVariable("GRANARY_WALK_SEEDS");
    const int minutes = EnvInt("GRANARY_WALK_MINUTES", 0);
    if (seeds.isEmpty() && minutes <= 0)
        GTEST_SKIP() << "set GRANARY_WALK_SEEDS or GRANARY_WALK_MINUTES (tools/walk)";
    std::vector<uint64_t> list;
    uint64_t next = 1;
    const uint64_t stride = uint64_t(std::max(1, EnvInt("GRANARY_WALK_STRIDE", 1)));
    if (seeds.contains(QLatin1Char(','))) {
        for (const QString& s : seeds.split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.push_back(s.trimmed().toULongLong());
    } else if (seeds.contains(QLatin1Char('-'))) {
        for (uint64_t s = seeds.section(QLatin1Char('-'), 0, 0).toULongLong();
             s <= seeds.section(QLatin1Char('-'), 1, 1).toULongLong(); s += stride)
            list.push_back(s);
    } else if (!seeds.isEmpty()) {
        next = seeds.toULongLong();
    }
    const bool timed = minutes > 0 && list.empty();
    QElapsedTimer wall;
    wall.start();
    int walks = 0, found = 0;
    std::map<QString, int> shrunkSoFar;
    std::map<std::pair<QString, int>, int> coverage;
    qint64 actions = 0, stationMs = 0;
    for (size_t k = 0;; ++k) {
        uint64_t seed = 0;
        if (!timed) {
            if (k >= list.size())
                break;
            seed = list[k];
        } else {
            if (wall.elapsed() >= qint64(minutes) * 60000)
                break;
            seed = next;
            next += stride;
        }
        const WalkResult result = Walks::Walk(seed, LengthOf(seed));
        ++walks;
        actions += qint64(result.actions.size());
        stationMs += result.stationMs;
        found += result.violations.empty() ? 0 : 1;
        for (const auto& [key, count] : result.coverage)
            coverage[key] += count;
        for (Violation v : result.violations) {
            // Each invariant is shrunk the first few times this program sees
            // it broken; later walks that break it only name it.
            if (++shrunkSoFar[v.invariant] <= 3) {
                const std::vector<Action> shrunk
                    = Walks::Shrink(seed, result.actions, v, EnvInt("GRANARY_WALK_SHRINK", 40));
                std::printf("%s\n", qPrintable(Walks::Report(seed, v, shrunk)));
            } else {
                std::printf("walk: seed %llu (%dx): %s (again; not shrunk)\n", static_cast<unsigned long long>(seed),
                    Walks::SpeedOf(seed), qPrintable(v.invariant));
            }
        }
        if (result.violations.empty()) {
            const auto restarts = std::count_if(result.actions.begin(), result.actions.end(),
                [](const Action& a) { return a.kind == Kind::Restart; });
            std::printf("walk: seed %llu passed (%zu actions, %d restarts)\n", static_cast<unsigned long long>(seed),
                result.actions.size(), int(restarts));
        }
        std::fflush(stdout);
    }
    // The walks each invariant broke in, and how often each action met each
    // route status: "walk: family <walks> <invariant>", "walk: cover <status>
    // <count> <action>", for tools/walk to add up over its jobs.
    for (const auto& [invariant, count] : shrunkSoFar)
        std::printf("walk: family %d %s\n", count, qPrintable(invariant));
    for (const auto& [key, count] : coverage)
        std::printf("walk: cover %s %d %s\n", StatusNames[key.second], count, qPrintable(key.first));
    std::printf("walk: summary: %d walks, %lld actions, %.2f station hours, %d with a violation\n", walks,
        static_cast<long long>(actions), double(stationMs) / 3600000.0, found);
    std::fflush(stdout);
}

}  // namespace
}  // namespace granary
