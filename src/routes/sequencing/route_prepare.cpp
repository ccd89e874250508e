#include "routes/sequencing/route_prepare.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "commands/demo_positions.h"
#include "commands/demo_switching.h"
#include "commands/flap3_commands.h"
#include "commands/gate_commands.h"
#include "commands/tube_commands.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_blocking.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_working.h"
#include "commands/start_signal.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/vb_color.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace granary {

namespace {

constexpr int PrepareEvent = 8192;
constexpr int FailureEvent = -24576;
constexpr qint16 TubeSystemFlag = 8;

RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

QString Labelled(const QString& text)
{
    return text.leftJustified(32, QLatin1Char(' '), true);
}

void SetRouteLabel(PlantContext& plant, int n, qint32 color, const QString& tip)
{
    RouteLabelState& label = plant.mainWindow.RouteLabel(n);
    label.BackColor = color;
    label.ToolTipText = tip;
    label.Enabled = true;
}

bool IsMode(const EquipRecord& eq, std::initializer_list<qint16> modes)
{
    return std::find(modes.begin(), modes.end(), eq.Mode) != modes.end();
}

// Appends to a list of at most 128 codes; further codes are dropped.
void Append(RouteListRecord& list, int& n, qint32 code)
{
    if (n < RouteListCapacity)
        list.Items[size_t(n++)] = qint16(code);
}

QString PrepareListLine(const Tables& t, qint16 code)
{
    const int i = t.CodeIndex(code);
    QString line = IsEquipIndex(t, i) ? t.Equip[size_t(i)].Name.trimmed() : QString();
    const int base = t.EquipCodeBase;
    if (code > base)
        line += code < 2 * base ? QStringLiteral("_1") : (code < 3 * base ? QStringLiteral("_2") : QStringLiteral("_3"));
    return line;
}

bool WritePrepareList(PlantContext& plant, const QStringList& lines)
{
    if (plant.programFolder.isEmpty())
        return false;
    // The folder is made when missing: the list goes to DATA whatever state
    // the station folder is in.
    const QString folder = plant.programFolder + QStringLiteral("/DATA");
    if (!QDir().mkpath(folder))
        return false;
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += ToCp1251(line + QStringLiteral("\r\n"));
    return ReplaceFileAtomically(folder + QStringLiteral("/PrepareList.txt"), bytes);
}

// A flap that another route holds (a diverter flap or a three-position flap)
// stays where that route wants it: the position this route wants is noted
// beside it, and when the two differ the flap waits for its hand-over and the
// route knows it waits. A flap no other route holds is this route's, and no
// route waits for it any more: a wait left from an earlier hand-over would
// keep it from being set.
void NoteHeldFlap(Tables& t, RouteRecord& r, int route, int i, qint16 code)
{
    EquipStateRecord& st = t.EquipState[size_t(i)];
    bool held = false;
    for (int k = 0; k < RouteMarkCount && !held; ++k)
        held = k != route && st.RouteMarks[size_t(k)] > 0;
    if (!held) {
        st.SensorWarn2 = code;
        st.RouteWait = 0;
        return;
    }
    st.SensorWarn = code;
    if (st.SensorWarn != st.SensorWarn2) {
        st.RouteWait = 1;
        r.Joint = 1;
    }
}

// Whether a route other than `route` holds a position of the rotary pipe of
// position item `i` other than `i`. The positions of one pipe are the items of
// its kind whose technological numbers "pipe.position" name the same pipe; a
// route holds the position it feeds through from ready until it is let go.
bool PipeHeldElsewhere(const Tables& t, int route, int i)
{
    const EquipRecord& eq = t.Equip[size_t(i)];
    const int pipe = TubeGroup(eq.TechNum);
    if (pipe == 0)
        return false;
    const int last = std::min<int>(t.EquipCount, int(std::min(t.Equip.size(), t.EquipState.size())) - 1);
    for (int j = 1; j <= last; ++j) {
        const EquipRecord& other = t.Equip[size_t(j)];
        if (j == i || other.InUse == 0 || other.Mode != eq.Mode || TubeGroup(other.TechNum) != pipe)
            continue;
        const EquipStateRecord& st = t.EquipState[size_t(j)];
        for (int k = 0; k < RouteMarkCount; ++k)
            if (k != route && st.RouteMarks[size_t(k)] > 0)
                return true;
    }
    return false;
}

// A rotary pipe turned under a route that feeds through it would divert that
// route's grain: a pipe another route holds at another position is held like
// a flap held elsewhere. The position item the preparation would command
// waits, and the route knows it waits; the preparation then ends in the
// failure that names the position. A pipe no other route holds is this
// route's to turn, and a wait left from an earlier preparation is dropped.
void NoteHeldPipe(Tables& t, RouteRecord& r, int route, int i)
{
    EquipStateRecord& st = t.EquipState[size_t(i)];
    if (!PipeHeldElsewhere(t, route, i)) {
        st.RouteWait = 0;
        return;
    }
    st.RouteWait = 1;
    r.Joint = 1;
}

// Whether a route other than `route` is in its start, sounding its signal.
bool AnotherRouteStarts(const Tables& t, int route)
{
    const int routes = std::min<int>({ int(t.RouteCount), RouteMarkCount, int(t.Routes.size()) });
    for (int k = 0; k < routes; ++k)
        if (k != route && t.Routes[size_t(k)].Status == 3)
            return true;
    return false;
}

// A flap or gate moved by hand gets its command only once the operator has set
// it for the route, and only once per setting; until then the operator is
// asked to check it. True when the item is to be commanded now.
bool ManualItemSet(PlantContext& plant, const EquipRecord& eq, EquipStateRecord& st, const QString& check)
{
    if (eq.LocalControl == 0)
        return true;
    if (st.ManualSet == 0) {
        ShowFailureMsg(plant, check + eq.TechNum.trimmed());
        return false;
    }
    st.ManualSet = 0;
    return true;
}

}  // namespace

qint16 CheckRepairEquip(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return -1;
    // The fans of its aspiration are asked as its machines are: a start
    // would run the route with its aspiration standing.
    for (const RouteListRecord* list : { &r->Equipment, &r->AspList }) {
        for (int k = 0; k < list->ItemCount(); ++k) {
            const int i = t.CodeIndex(list->Items[size_t(k)]);
            if (!RepairStandsInRoute(t, route, i))
                continue;
            ShowFailureMsg(plant, QStringLiteral("ЗАПУСК МАРШРУТА ") + QString::number(route + 1)
                    + QStringLiteral(" НЕВОЗМОЖЕН! В РЕМОНТЕ УСТРОЙСТВО ") + t.Equip[size_t(i)].Name.trimmed());
            plant.routeCycle.Window.tbr1Prepare.Value = 0;
            return 1;
        }
    }
    return -1;
}

void BeginPrepareRoute(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    // The points that composed this route are spent: the next click starts a
    // new composition instead of joining an old point.
    if (plant.routeCycle.ForgetComposedPoints)
        plant.routeCycle.ForgetComposedPoints(plant);
    RouteRecord* r = RouteAt(t, route);
    if (!r) {
        WritePrepareList(plant, {});
        return;
    }
    if (CheckRepairEquip(plant, route) > 0) {
        plant.routeCycle.Window.tbr1Prepare.Value = 0;
        WritePrepareList(plant, {});
        return;
    }
    r->FlagPrep = 0;
    r->PrepCount = 0;
    r->GateGroup = -1;
    // The wait for a hand-over is what this preparation finds below: one an
    // earlier preparation found ("ВЫБОР" keeps it while that one runs) does
    // not carry over. A hand-over under way (2 or 3) runs on.
    if (r->Joint == 1)
        r->Joint = 0;
    const int base = t.EquipCodeBase;
    int n = 0;
    RouteListRecord& flaps = r->Flaps;
    for (int j = 0; j < r->Equipment.ItemCount(); ++j) {
        const qint16 c = r->Equipment.Items[size_t(j)];
        const int i = t.CodeIndex(c);
        if (!IsEquipIndex(t, i))
            continue;
        const EquipRecord& eq = t.Equip[size_t(i)];
        // A gate's code carries position 1 once a preparation opened it for
        // the route: it is the same gate to the next preparation.
        const bool gate = eq.Mode == ElementMode::Gate && (c <= base || t.CodePosition(c) == 1);
        if (c > base && !gate) {
            if (eq.Mode == ElementMode::Flap3 || eq.PictureType == PictureKind::Flap) {
                NoteHeldFlap(t, *r, route, i, c);
                Append(flaps, n, c);
            }
            continue;
        }
        if (IsMode(eq, { ElementMode::Tube, ElementMode::TubeG })) {
            const int f = eq.Chan[3].Flags;  // the approach position shares the place of Chan(3).Flags
            const int tube = eq.GateSystem;
            if ((eq.Flags & TubeSystemFlag) != 0 && f != 0 && tube >= 1 && tube <= TubeGroupCount) {
                const TubeGroupRecord& g = t.TubeGroups[size_t(tube - 1)];
                const int h = eq.PosCode;
                const int l = g.State;
                if (h == l)
                    continue;
                if (l == f || (l != 0 && (h - f) * (h - l) > 0)) {
                    Append(flaps, n, i);
                    NoteHeldPipe(t, *r, route, i);
                } else if (f <= g.Count && f <= TubePositions) {
                    // The pipe turns by the approach position first.
                    const int approach = g.Positions[size_t(f - 1)];
                    Append(flaps, n, approach);
                    if (IsEquipIndex(t, approach))
                        NoteHeldPipe(t, *r, route, approach);
                    if (r->PrepCount < qint16(r->PrepList.size())) {
                        r->PrepList[size_t(r->PrepCount)] = qint16(i);
                        ++r->PrepCount;
                    }
                    r->FlagPrep = -1;
                } else {
                    Append(flaps, n, i);
                    NoteHeldPipe(t, *r, route, i);
                }
                ArchEquipEvent(plant, i, PrepareEvent, 2, -32000, -32000, 0);
            } else {
                Append(flaps, n, i);
                NoteHeldPipe(t, *r, route, i);
            }
            continue;
        }
        if (gate) {
            if (eq.LocalControl != 0)
                Append(flaps, n, i);
            // The route opens its gates: the start sees position 1.
            r->Equipment.Items[size_t(j)] = qint16(i + base);
            const int g = eq.GateSystem;
            if (g >= 1 && g <= 4 * t.RouteCount && size_t(g - 1) < t.GateGroupTable.size()) {
                const auto& row = t.GateGroupTable[size_t(g - 1)];
                const int q = std::min<int>(row[0], GateGroupRows - 1);
                if (q > 0) {
                    r->GateGroup = qint16(g);
                    r->GateGroupPos = qint16(i);
                    r->PrepIndex = 0;
                    for (int m = 1; m <= q; ++m)
                        Append(flaps, n, row[size_t(m)] == i ? i + base : row[size_t(m)]);
                }
            }
        }
    }
    flaps.Count = qint16(n);
    QStringList lines;
    for (int k = 0; k < n; ++k) {
        const qint16 c = flaps.Items[size_t(k)];
        const int i = t.CodeIndex(c);
        if (IsEquipIndex(t, i)) {
            const EquipRecord& eq = t.Equip[size_t(i)];
            if (!(IsMode(eq, { ElementMode::Tube, ElementMode::TubeG }) && (eq.Flags & TubeSystemFlag) != 0))
                ArchEquipEvent(plant, c, PrepareEvent, 2, -32000, -32000, 0);
        }
        lines.append(PrepareListLine(t, c));
    }
    WritePrepareList(plant, lines);
    ReverseRouteList(t, route);

    MarkRouteEquip(t, route, 3, RouteListSel::Flaps);
    // A route composed over another route's machines warns nobody before the
    // operator agrees to the join: nothing may move until then.
    if (r->JoinUnanswered)
        r->TimerPrepare = 0;
    else
        WarnBeforePreparation(plant, route);
    r->PhasePrepare = -1;
    r->PrepareDelay = qint16(route + 1);
}

void WarnBeforePreparation(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return;
    const int x = FindNextRouteEquip(plant, route, RouteListSel::Flaps, 1);
    const bool bell = plant.settings.BellPresent;
    if (x == -1 || bell) {
        if (x != -1)
            StartPrepareBell(plant, route, 5000);
        if (bell)
            r->Label = Labelled(QStringLiteral("СИГН."));
        // The tool tip begins with a Latin C.
        SetRouteLabel(plant, route + 1, VbRgb(128, 255, 128), QStringLiteral("CИГНАЛИЗАЦИЯ ПЕРЕД ПОДГОТОВКОЙ!"));
        r->FlagPanel = 2;
        r->TimerPrepare = x == -1 ? 1000 : 6000;
    } else {
        // No bell and items to move: the first step runs on the next tick,
        // not after a countdown left from an earlier preparation.
        r->TimerPrepare = 0;
    }
}

void SetRouteFlaps(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    for (int k = 0; k < r->Flaps.ItemCount(); ++k) {
        const qint16 c = r->Flaps.Items[size_t(k)];
        const int i = t.CodeIndex(c);
        if (!IsEquipIndex(t, i))
            continue;
        const int p = t.CodePosition(c);
        const int time = t.Equip[size_t(i)].TimeParam * 10;
        if (p == 1) {
            if (plant.settings.WorkMode)
                GateClose(plant, i, time, GateMoveCode::Move);
            else
                FlapLeft(plant, i);
        } else if (p == 2) {
            if (plant.settings.WorkMode)
                GateOpen(plant, i, time, GateMoveCode::Move);
            else
                FlapRight(plant, i);
        }
    }
}

void PrepareRouteStep(PlantContext& plant, int n)
{
    Tables& t = plant.tables;
    const int route = n - 1;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    // A route that would join another over machines that route holds moves
    // nothing before the operator agrees: its preparation waits for the
    // answer, and a refusal finds nothing moved. Nor does it warn of a move:
    // a question asked again once its bell rang silences it.
    if (r->JoinUnanswered) {
        if (HoldsPrepareBell(plant, route))
            StopPrepareBell(plant, route);
        return;
    }
    const bool work = plant.settings.WorkMode;
    if (r->PhasePrepare == -1) {
        r->Label = Labelled(QStringLiteral("М") + QString::number(n) + QStringLiteral(":ПОДГ."));
        RouteLabelState& label = plant.mainWindow.RouteLabel(n);
        label.BackColor = VbRgb(128, 255, 128);
        label.ToolTipText = QStringLiteral("ПОДГОТОВКА МАРШРУТА");
        r->FlagPanel = 2;
        r->PhasePrepare = 0;
        if (r->Flaps.ItemCount() == 0)
            return;
        qint32 longest = 0;
        for (int k = 0; k < r->Flaps.ItemCount(); ++k) {
            const qint16 c = r->Flaps.Items[size_t(k)];
            const int i = t.CodeIndex(c);
            if (!IsEquipIndex(t, i))
                continue;
            const EquipRecord& eq = t.Equip[size_t(i)];
            EquipStateRecord& st = t.EquipState[size_t(i)];
            const int p = t.CodePosition(c);
            const int travel = eq.TimeParam;
            longest = std::max(longest, qint32(travel) * 1000);
            switch (eq.Mode) {
            case ElementMode::Flap1:
            case ElementMode::Flap:
                if (!ManualItemSet(plant, eq, st, QStringLiteral("ПРОВЕРЬТЕ ПОЛОЖЕНИЕ РУЧНОГО ПЕРЕКИДНОГО КЛАПАНА ")))
                    break;
                // A diverter flap another route still holds moves only when
                // it is handed over.
                if (r->Joint > 0 && st.RouteWait > 0)
                    break;
                if (p == 1)
                    work ? GateClose(plant, i, travel * 10, GateMoveCode::Move) : FlapLeft(plant, i);
                else if (p == 2)
                    work ? GateOpen(plant, i, travel * 10, GateMoveCode::Move) : FlapRight(plant, i);
                break;
            case ElementMode::Flap3:
                // A three-position flap another route holds in another
                // position stays there: no hand-over moves it, so the
                // preparation ends in the failure that names it.
                if (r->Joint > 0 && st.RouteWait > 0)
                    break;
                if (p == 1)
                    work ? Flap3CmdLeft(plant, i, travel) : Flap3Left(plant, i);
                else if (p == 2)
                    work ? Flap3CmdRight(plant, i, travel) : Flap3Right(plant, i);
                else if (p == 3)
                    work ? Flap3CmdDown(plant, i, travel) : Flap3Down(plant, i);
                break;
            case ElementMode::Gate:
                if (!ManualItemSet(plant, eq, st, QStringLiteral("ПРОВЕРЬТЕ ПОЛОЖЕНИЕ РУЧНОЙ ЗАДВИЖКИ ")))
                    break;
                if (c < t.EquipCodeBase)
                    work ? GateClose(plant, i, travel * 10, GateMoveCode::Move) : StopEquipOutputs(plant, i);
                else
                    work ? GateOpen(plant, i, travel * 10, GateMoveCode::Move) : StartEquipOutputs(plant, i);
                break;
            case ElementMode::Tube:
            case ElementMode::TubeG:
                // A pipe another route holds at another position stays
                // there, as a held three-position flap does.
                if (r->Joint > 0 && st.RouteWait > 0)
                    break;
                if (st.InRepair == 0)
                    work ? TubeSetPosition(plant, i) : SelectTubePosition(plant, i, 1);
                break;
            default:
                break;
            }
        }
        r->TimerPrepare = longest;
        return;
    }
    if (r->PhasePrepare != 0)
        return;
    const int x = FindNextRouteEquip(plant, route, RouteListSel::Flaps, 1);
    if (x < 0)
        return;
    // Its warning ends before its alarm begins; what another route or the
    // operator rings rings on.
    StopPrepareBell(plant, route);
    const int i = x < r->Flaps.ItemCount() ? t.CodeIndex(r->Flaps.Items[size_t(x)]) : 0;
    const QString name = IsEquipIndex(t, i) ? t.Equip[size_t(i)].Name.trimmed() : QString();
    const QString text
        = QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА ") + QString::number(n) + QStringLiteral("! (") + name + QLatin1Char(')');
    ShowFailureMsg(plant, text);
    AddJournalMsg(plant, text);
    WriteLogLine(plant, text, 1);
    ArchEquipEvent(plant, i, FailureEvent, 0, -32000, -32000, 0);
    if (plant.settings.BellPresent)
        StartAlarmBell(plant, 15000, 0);
    r->Label = Labelled(QString());
    SetRouteLabel(plant, n, VbRgb(255, 128, 128), QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКА МАРШРУТА!"));
    plant.routeCycle.Window.tbr1Prepare.Value = 0;
    r->FlagPanel = 0;
    LeaveRoutePreparation(plant, route);
}

void RoutePrepared(PlantContext& plant, int n)
{
    Tables& t = plant.tables;
    const int route = n - 1;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    RouteCycleState& rc = plant.routeCycle;
    if (r->FlagPrep != 0) {
        r->FlagPrep = 0;
        if (r->PrepCount > 0) {
            const int count = std::min<int>(r->PrepCount, int(r->PrepList.size()));
            for (int k = 0; k < count; ++k) {
                r->Flaps.Items[size_t(k)] = r->PrepList[size_t(k)];
                // From the approach position on to the route's own: a pipe
                // another route has come to hold meanwhile stays where it is.
                if (IsEquipIndex(t, r->PrepList[size_t(k)]))
                    NoteHeldPipe(t, *r, route, r->PrepList[size_t(k)]);
            }
            r->Flaps.Count = qint16(count);
            r->TimerPrepare = 4000;
            r->PhasePrepare = -1;
            r->PrepareDelay = qint16(n);
            return;
        }
    }
    // Ready, the route lets go of its warning; another route's start signal
    // and bells sound on to that start's own end, as does the operator's bell.
    if (!AnotherRouteStarts(t, route)) {
        StartSignalOff(plant);
        rc.RouteStartPending = 0;
    }
    StopPrepareBell(plant, route);
    if (rc.RemoteRouteFlag == -1) {
        RecordRouteScale(plant, route);
        r->FlagPanel = 0;
        r->Label = Labelled(QStringLiteral("M") + QString::number(n) + QStringLiteral(":ГОТОВ"));
        SetRouteLabel(plant, n, VbRgb(128, 255, 128), QStringLiteral("МАРШРУТ ПОДГОТОВЛЕН К ПУСКУ!"));
        rc.Window.tbr1Prepare.Value = 0;
        MarkRouteEquip(t, route, 2, RouteListSel::Equipment);
        DrawRoute(plant, route, 6, 6, 0, RouteListSel::Equipment);
        r->Status = 2;
        MarkRouteEquip(t, route, 2, RouteListSel::SourceSilos);
        DrawRoute(plant, route, 6, 6, 0, RouteListSel::SourceSilos);
        r->PrepareDelay = 0;
        if (r->RemoteSet != 0) {
            rc.RemoteRouteFlag = 0;
            return;
        }
        if (size_t(route) < t.Commut.CommutRoutes.size()) {
            CommutRecord& c = t.Commut.CommutRoutes[size_t(route)];
            c.Label = QString(24, QLatin1Char(' '));
            c.Station = qint16(plant.settings.StationNumber);
            c.Operation = 2;
            c.EndTerminal = r->NumEndTerminal;
            c.BegTerminal = r->NumBegTerminal;
            if (rc.SaveCommutRecord)
                rc.SaveCommutRecord(route);
        }
        return;
    }
    // No route is open on the toolbar: the prepared route is switched off and
    // its selection cancelled on the mimic and the toolbar.
    rc.CurRouteNum = qint16(n);
    rc.FaultWindowLoaded = false;
    if (rc.UpdateVariantSelector)
        rc.UpdateVariantSelector(plant, 0);
    if (rc.UnselectRoute)
        rc.UnselectRoute(n);
    if (rc.ClearRouteSelection)
        rc.ClearRouteSelection(plant, route);
    r->FlagPanel = 0;
    r->Label = Labelled(QStringLiteral("M") + QString::number(n) + QStringLiteral(":ВЫКЛ"));
    SetRouteLabel(plant, n, VbRgb(128, 128, 128), QStringLiteral("МАРШРУТ ВЫКЛЮЧЕН!"));
    r->PrepareDelay = 0;
    if (rc.ClearCommutRecord)
        rc.ClearCommutRecord(route);
}

void LeaveRoutePreparation(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    r->TimerPrepare = 0;
    r->PhasePrepare = 0;
    r->PrepareDelay = 0;
    // Ended, it waits for no answer to a join question.
    r->JoinUnanswered = false;
    if (HoldsPrepareBell(plant, route))
        StopPrepareBell(plant, route);
    if (r->Joint == 0)
        return;
    // Not joined after all: the flaps it found held stop waiting for a
    // hand-over to it, unless another joining route lists them too.
    r->Joint = 0;
    const int routes = std::min<int>({ int(t.RouteCount), RouteMarkCount, int(t.Routes.size()) });
    for (int k = 0; k < r->Flaps.ItemCount(); ++k) {
        const qint16 c = r->Flaps.Items[size_t(k)];
        const int i = t.CodeIndex(c);
        if (!IsEquipIndex(t, i) || t.EquipState[size_t(i)].RouteWait == 0)
            continue;
        bool awaited = false;
        for (int o = 0; o < routes && !awaited; ++o) {
            const RouteRecord& other = t.Routes[size_t(o)];
            if (o == route || other.Joint == 0)
                continue;
            for (int m = 0; m < other.Flaps.ItemCount() && !awaited; ++m)
                awaited = t.CodeIndex(other.Flaps.Items[size_t(m)]) == i;
        }
        if (!awaited)
            t.EquipState[size_t(i)].RouteWait = 0;
    }
}

void EndRoutePreparation(PlantContext& plant, int route)
{
    RouteRecord* r = RouteAt(plant.tables, route);
    if (!r)
        return;
    r->Status = 0;
    LeaveRoutePreparation(plant, route);
}

}  // namespace granary
