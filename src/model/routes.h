#pragma once
// The route table: one record per route of the project with its sequencer
// state, points and equipment lists. Route n (1-based, as the operator sees it)
// lives in entry n - 1 of the table and of every per-route array.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <vector>

namespace granary {

struct Tables;
struct StartupTables;

inline constexpr int RouteListCapacity = 128;
inline constexpr int RouteListPackedSize = 260;
inline constexpr int MaxRouteCount = 24;  // the per-route tables of the toolbar and run state hold 24
inline constexpr int GateGroupRows = 64;  // row 0 the count, rows 1.. gate indices

inline QString BlankText(int width)
{
    return QString(width, QLatin1Char(' '));
}

// Up to 128 equipment codes (index + position x code base), in list order. The
// unit of a route's lists, of the route-variant table and of the route lists
// of the status history.
struct RouteListRecord
{
    qint16 Head = 0;  // leading word, copied with the list; StartOrder keeps a code here
    qint16 Count = 0;  // valid entries of Items, 0..128
    std::array<qint16, RouteListCapacity> Items {};

    // `Count` as a bound for loops: a list read from a file may claim more
    // entries than it holds, or fewer than none.
    int ItemCount() const { return Count < 0 ? 0 : (Count > RouteListCapacity ? RouteListCapacity : Count); }
    friend bool operator==(const RouteListRecord&, const RouteListRecord&) = default;
};

// Exactly RouteListPackedSize bytes, 16-bit little-endian words.
QByteArray PackRouteListRecord(const RouteListRecord& list);
// Bytes missing at the end read as zeros; `Count` is kept as stored.
RouteListRecord UnpackRouteListRecord(QByteArrayView bytes);

// The mimic lines of a route.
struct LineListRecord
{
    qint16 Count = 0;  // valid entries of Lines
    qint16 LineMode = 0;  // line state of the route's last drawing
    std::array<qint16, 4> Spare {};  // the record's further words, unused
    std::array<qint16, 128> Lines {};  // line numbers counted from 1
};

// The feed graph of a route: node k is position k of its equipment list.
struct RouteGraphRecord
{
    qint16 NodeCount = 0;
    std::array<qint16, 128> LinkCount {};  // feeders of node k, 0..12
    std::array<std::array<qint16, 12>, 128> Links {};  // full equipment codes of the feeders
};

// One route, in memory only. Booleans are 16-bit, True = -1; countdowns are
// milliseconds.
struct RouteRecord
{
    qint16 Kind = 0;  // 1 = mill route
    qint16 ComplPathNum = 0;
    qint16 Status = 0;  // 0 free, 1 selected, 4 running, 5 failure, 6 stopping or stopped
    qint16 Rebuild = 0;
    qint16 FailMark = 0;
    qint16 Joint = 0;
    qint32 JointTimer = 0;
    // Set while the operator has not answered whether the route may join
    // the one that holds some of its machines: its preparation waits.
    bool JoinUnanswered = false;
    // Set when "ПРИОСТ." holds the route's planned stop; kept while the route
    // fails out of the held stop, so that what the stop closed and switched
    // off is still not taken for a failure. A new stop or start clears it.
    bool StopHeld = false;
    qint16 Selected = 0;
    qint16 SelectedT = 0;
    QString NumEndTerminal = BlankText(32);
    QString NumBegTerminal = BlankText(32);
    qint16 PhaseStop = 0;
    qint16 AccidEquip = 0;  // 9 = failure
    qint16 AccidAspEquip = 0;
    qint16 FailedEquip = 0;  // the item whose failure stopped the route, kept in the status history
    qint16 StopIndex = 0;
    qint16 IndList = 0;  // -1 when all are started
    qint16 IndListR = 0;
    qint16 PrepareDelay = 0;  // seconds
    qint32 TimerPrepare = 0;
    qint16 PhasePrepare = 0;
    qint16 FlagPrep = 0;
    qint16 PrepCount = 0;
    std::array<qint16, 8> PrepList {};
    qint16 PrepIndex = 0;
    qint16 GateGroup = 0;  // 1 .. 4 x RouteCount, a column of GateGroupTable
    qint16 GateGroupPos = 0;
    qint16 Phase = 0;
    qint16 NextPhase = 0;
    qint32 TimerSaved = 0;
    qint32 Timer = 0;
    qint16 BegSyl = 0;
    QString BegSylList = BlankText(32);
    qint16 EndSyl = 0;
    qint16 Acc = 0;
    qint32 CountPanel = 0;
    qint16 FlagPanel = 0;
    qint16 CropIndex = 0;
    QString HistoryId = BlankText(32);
    QString Label = BlankText(32);  // "M", the route number, then its state text
    qint32 PrepTime = 0;
    qint16 Blocked = 0;
    qint16 ContinueOnFailure = 0;
    std::array<quint8, 4> SpareBytes {};
    qint16 RemoteSet = 0;
    qint16 MassValid = 0;
    qint16 MassEquip = 0;
    qint16 MassFlag = 0;
    qint16 MassCarry = 0;
    double Mass = 0.0;
    double MassPrev = 0.0;
    double MassStart = 0.0;
    RouteListRecord Equipment;
    RouteGraphRecord Graph;
    qint16 SpareWord = 0;
    RouteListRecord List2;
    RouteListRecord List3;
    RouteListRecord StartOrder;
    RouteListRecord DrawList;
    RouteListRecord JoinList1;
    RouteListRecord Gates;
    RouteListRecord Flaps;
    LineListRecord LineList;
    RouteListRecord SourceSilos;
    RouteListRecord AspList;
    RouteListRecord JoinList2;
    RouteListRecord SharedEquip;
    RouteListRecord LinkList1;
    RouteListRecord LinkList2;
    qint16 ToolbarOption = 0;
    qint16 WorkplaceButton = 0;
    QString WorkplaceCaption = BlankText(15);
    qint16 PointMark = 0;
    qint16 VariantNo = 0;
    QString Note;
    // Crop name of the running route, taken from the start confirmation.
    QString CropName = BlankText(32);
    // Equipment groups built when the route is started; empty until then.
    std::vector<qint16> GroupColl1;
    std::vector<qint16> GroupColl2;
    qint16 GroupCount2 = 0;
    std::vector<qint16> GroupList2;
    std::vector<qint16> GroupColl3;
    qint16 GroupCount3 = 0;
    std::vector<qint16> GroupList3;
    std::vector<qint16> GroupColl4;
    qint16 GroupCount4 = 0;
    std::vector<qint16> GroupList4;
    std::vector<std::vector<qint16>> GroupObjs;
    std::vector<qint16> GroupColl5;
};

// Creates the route table and the per-route arrays for `routeCount` routes,
// entries 0..routeCount (the last one no route uses), all empty, and fills the
// route bit table. With no routes (0 or less) no per-route array exists.
void AllocRouteArrays(Tables& tables, qint16 routeCount, StartupTables& startupTables);

}  // namespace granary
