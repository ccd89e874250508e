/*
 * Stops routes and lets go of their equipment, and takes or releases the sluices linked to a silo
 * or machine. Ownership is kept in each item's RouteMarks, one slot per route, so an item shared
 * by several routes is given up for switching off only when the releasing route is its sole
 * holder. ReleaseRouteSilos walks a list with the route's StopIndex as a cursor and hands back one
 * item per call; SwitchOffRouteSilos drives that walk for source silos. FinishRouteStop then
 * resets the route's status, label, toolbar and cursor and archives the stop. Route arguments are
 * 0-based, while displayed route numbers are one higher.
 */
#include "routes/sequencing/route_release.h"

#include "alarms/route_archive.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"
#include "util/clock.h"
#include "util/ole_date.h"
#include "util/vb_color.h"

namespace granary {

namespace {

constexpr int SluiceLinks = 6;  // PrevLinks 0..5 of a silo or machine are its sluices
constexpr qint32 SiloStopMs = 1500;
constexpr qint32 StoppedStepMs = 7000;

// Gives null unless the route fits the route count, the mark slots and the loaded table alike, so
// callers that got a record can index RouteMarks by the same route. The pointer belongs to the
// tables.
RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

void SwitchOff(PlantContext& plant, int index, qint32 ms)
{
    if (plant.settings.WorkMode)
        SwitchEquip(plant, index, 0, ms);
    else
        WriteEquipCommand(plant, index, 0, ms);
}

// Pads short text with spaces and cuts longer text, so the result has exactly 128 characters.
QString Fixed128(const QString& text)
{
    return text.leftJustified(128, QLatin1Char(' '), true);
}

// Calls f for each valid sluice link. Links of 0 or below count as empty, and an invalid index
// simply yields no calls.
template <typename F>
void ForEachSluice(const Tables& t, int index, F f)
{
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    for (int k = 0; k < SluiceLinks; ++k) {
        const qint16 s = eq.PrevLinks[size_t(k)];
        if (s > 0 && IsEquipIndex(t, s))
            f(int(s));
    }
}

}  // namespace

// Counts the routes whose mark on this item is above 0. The index is not checked here, so the
// caller must have validated it.
int HoldCount(const Tables& t, int index)
{
    const EquipStateRecord& st = t.EquipState[size_t(index)];
    int n = 0;
    for (int k = 0; k < t.RouteCount && k < RouteMarkCount; ++k)
        if (st.RouteMarks[size_t(k)] > 0)
            ++n;
    return n;
}

bool IsOn(const EquipStateRecord& st)
{
    return st.RunState == 1 || st.RunState == 3;
}

// Returns the next item this route alone held, -1 once the list is exhausted, or 0 for a bad route
// or mode. Equipment mode returns an equipment code, SourceSilos mode a table index. The cursor
// stays on the returned item; a repeated call finds its mark already cleared and moves on, so
// calling until -1 visits the whole list.
qint16 ReleaseRouteSilos(PlantContext& plant, int route, int mode)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r || (mode != ReleaseMode::Equipment && mode != ReleaseMode::SourceSilos))
        return 0;
    const RouteListRecord& list = mode == ReleaseMode::SourceSilos ? r->SourceSilos : r->Equipment;
    const int n = list.ItemCount();
    if (r->StopIndex < 0)
        r->StopIndex = 0;
    // Every position up to the last is examined, whatever the cursor stood on
    // when the call came, so the last item of a list is released too.
    for (; r->StopIndex < n; ++r->StopIndex) {
        const qint16 code = list.Items[size_t(r->StopIndex)];
        // Source silos are listed by table index, while equipment is listed by code and has to be
        // looked up.
        const int index = mode == ReleaseMode::SourceSilos ? code : t.CodeIndex(code);
        if (!IsEquipIndex(t, index))
            continue;
        // Held by this route alone: the one mark must be this route's. A
        // route at rest (a rebuild let its lists go) holds nothing, and an
        // item another route has taken since is that route's to stop.
        qint16& own = t.EquipState[size_t(index)].RouteMarks[size_t(route)];
        // This must be worked out before the mark is cleared. With marks from routes 1 and 2, the
        // count is 2: route 1 loses its mark, the item is not returned, and route 2 keeps it.
        const bool alone = own > 0 && HoldCount(t, index) == 1;
        own = 0;
        if (mode == ReleaseMode::SourceSilos) {
            ForEachSluice(t, index, [&](int s) { t.EquipState[size_t(s)].RouteMarks[size_t(route)] = 0; });
            // A silo under local control loses its marks like the others but is not handed back
            // for switching off.
            if (alone && t.Equip[size_t(index)].LocalControl == 0)
                return qint16(index);
        } else if (alone) {
            return code;
        }
    }
    return -1;
}

void SwitchOffRouteSilos(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    const int n = r->SourceSilos.ItemCount();
    for (int p = 0; p < n; ++p) {
        const qint16 s = r->SourceSilos.Items[size_t(p)];
        if (!IsEquipIndex(t, s) || t.EquipState[size_t(s)].RunState == 0)
            continue;
        // The walk starts from this silo and may run past it to a later one.
        r->StopIndex = qint16(p);
        const qint16 released = ReleaseRouteSilos(plant, route, ReleaseMode::SourceSilos);
        // Only the silo the walk returned is held by this route alone; the one
        // at the cursor may belong to another route as well.
        if (released > 0) {
            SwitchOff(plant, released, SiloStopMs);
            // Resumes after the silo just switched off: if the walk started at 1 and returned the
            // silo at 3, the loop goes on with 4.
            p = r->StopIndex;
        }
    }
}

// Blanks the captions of the route's start and end silos, then forgets both points. A silo
// carrying marks of two or more routes keeps its caption.
void ClearRouteSiloTexts(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    for (const qint16 point : { r->BegSyl, r->EndSyl }) {
        if (!IsEquipIndex(t, point) || t.Equip[size_t(point)].Mode != ElementMode::Silo)
            continue;
        int holders = 0;
        for (const qint16 mark : t.EquipState[size_t(point)].RouteMarks)
            if (mark > 0)
                ++holders;
        if (holders <= 1)
            if (ElementDisplayRecord* box = plant.mimic.Element(point))
                box->Caption = QStringLiteral("");
    }
    r->BegSyl = 0;
    r->EndSyl = 0;
}

// Brings the route to its stopped state. The selection gates are cleared first, and the archive
// text is put together only after the stop time has been stored, because the record includes it.
void FinishRouteStop(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    const int n = route + 1;
    ClearSelectionGates(plant, route);
    r->Status = 0;
    r->StopHeld = false;
    r->FailMark = 0;
    r->IndList = 0;
    r->Phase = 6;
    r->Timer = StoppedStepMs;
    r->Label = (QStringLiteral("M") + QString::number(n) + QStringLiteral(":ОСТ.")).leftJustified(32, QLatin1Char(' '), true);
    RouteLabelState& label = plant.mainWindow.RouteLabel(n);
    label.BackColor = VbRgb(128, 128, 128);
    label.ToolTipText = QStringLiteral("ВЫКЛ.");
    label.Enabled = true;
    r->FlagPanel = 0;
    EnableSelectionAfterStop(plant, route);
    plant.routeCycle.Window.tbr1Stop.Value = 0;
    MarkRouteEquip(t, route, 0, RouteListSel::Equipment);

    // Read once, so the stored stop time and the archive record refer to the same moment.
    const QDateTime now = plant.clock.Now();
    // A route beyond the end of a text table contributes an empty field instead of an out-of-range
    // read.
    const auto text = [&](const std::vector<QString>& texts) {
        return size_t(route) < texts.size() ? texts[size_t(route)] : QString();
    };
    if (size_t(route) < t.RouteArchTexts3.size())
        t.RouteArchTexts3[size_t(route)] = FormatTime(now.time()) + QLatin1Char('/');
    const QString record = QStringLiteral("ОСТАНОВЛЕН М") + QString::number(n) + QStringLiteral(":/")
        + text(t.RouteArchTexts3) + QLatin1Char('/') + text(t.RouteArchTexts) + QLatin1Char('/')
        + text(t.RouteCropName) + QLatin1Char('/') + plant.tables.Operator.Name;
    DrawStoppedRoute(plant, route);
    WriteRouteArchiveRecord(plant.settings, now, Fixed128(record));

    // Rewinds the cursor, so the next release walk begins at the first item.
    r->StopIndex = 0;
    MarkRouteEquip(t, route, 0, RouteListSel::Equipment);
    MarkRouteEquip(t, route, 0, RouteListSel::SourceSilos);
    plant.routeCycle.RouteRedrawPending = true;
}

void EnableSelectionAfterStop(PlantContext& plant, int route)
{
    // The open route number is 1-based, with 0 for none. If number 3 is open and route index 1
    // (number 2) stops, the buttons are left as they are.
    const qint16 open = plant.routeCycle.CurRouteNum;
    if (open != 0 && open != route + 1)
        return;
    RouteWindowDisplay& w = plant.routeCycle.Window;
    w.tbr1Select.Enabled = true;
    w.tbr1Prepare.Enabled = true;
    w.tbr1Unselect.Enabled = true;
}

// Hides the gates of a silo selection element that heads the route's equipment list and clears
// their control rows. Routes whose first item has another mode are untouched.
void ClearSelectionGates(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r || r->Equipment.ItemCount() < 1)
        return;
    const qint16 head = r->Equipment.Items[0];
    if (!IsEquipIndex(t, head) || t.Equip[size_t(head)].Mode != ElementMode::SiloSelection)
        return;
    EquipRecord& element = t.Equip[size_t(head)];
    RouteWindowDisplay& w = plant.routeCycle.Window;
    bool markedGate = false;
    for (int k = 0; k < 8; ++k) {
        const qint16 g = element.Chan[size_t(k)].Channel;
        if (g > 0) {
            // The channel holds an equipment code, so it is turned into a table index before the
            // gate is reached.
            const int i = t.CodeIndex(g);
            if (IsEquipIndex(t, i)) {
                if (i == w.SquareMarkedEquip)
                    markedGate = true;
                if (ElementDisplayRecord* gate = plant.mimic.Element(i))
                    gate->Hidden = true;
                EquipRecord& gateEq = t.Equip[size_t(i)];
                for (int row = 0; row < 4; ++row)
                    gateEq.Chan[size_t(row)].Controller = 0;
                if (gateEq.Chan[5].Flags > 0)
                    if (ElementDisplayRecord* picture = plant.mimic.Element(gateEq.Chan[5].Flags))
                        picture->Hidden = true;
            }
        }
        // Cleared for all eight rows, including those with no gate.
        element.Chan[size_t(k)].Flags = 0;
    }
    // The square marker goes only when it stood on one of the gates just hidden; a marker
    // elsewhere stays.
    if (markedGate) {
        w.shpSquareVisible = false;
        w.SquareMarkedEquip = 0;
    }
}

// Returns how many sluices were actually commanded on; those in repair or already running are not
// counted.
qint16 StartSiloSluices(PlantContext& plant, int route, int index)
{
    qint16 started = 0;
    ForEachSluice(plant.tables, index, [&](int s) { started = qint16(started + TakeSluice(plant, route, s)); });
    return started;
}

// Marks the sluice for the route and starts it if it is not on, returning 1 only when a command
// was given. A sluice in repair is neither marked nor started.
qint16 TakeSluice(PlantContext& plant, int route, int sluice)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r || !IsEquipIndex(t, sluice))
        return 0;
    EquipStateRecord& st = t.EquipState[size_t(sluice)];
    if (st.InRepair != 0)
        return 0;
    // The route holds the sluice either way: one it started with no mark of
    // its own could be stopped by another route's release.
    st.RouteMarks[size_t(route)] = 1;
    if (IsOn(st))
        return 0;
    st.RouteState = 2;
    if (plant.settings.WorkMode)
        SwitchEquip(plant, sluice, 255, 4000);
    else
        WriteEquipCommand(plant, sluice, 255, 2000);
    // Each started sluice extends the route's timer by 2000 ms, so three starts add 6000 ms.
    r->Timer += 2000;
    return 1;
}

void ReleaseSluices(PlantContext& plant, int route, int index)
{
    ForEachSluice(plant.tables, index, [&](int s) { ReleaseSluice(plant, route, s); });
}

// Drops this route's mark and, when no other route holds the sluice, arms a delayed stop instead
// of commanding it off at once.
void ReleaseSluice(PlantContext& plant, int route, int sluice)
{
    Tables& t = plant.tables;
    if (route < 0 || route >= RouteMarkCount || !IsEquipIndex(t, sluice))
        return;
    EquipStateRecord& st = t.EquipState[size_t(sluice)];
    st.RouteMarks[size_t(route)] = 0;
    for (const qint16 mark : st.RouteMarks)
        if (mark > 0)
            return;
    // A countdown already under way is not restarted by a second release. StopDelay is scaled by
    // 1000, so 5 gives a countdown of 5000.
    if (IsOn(st) && st.PulseActive == 0) {
        st.PulseCountdown = qint32(t.Equip[size_t(sluice)].StopDelay) * 1000;
        st.PulseActive = -1;
    }
}

// Resets the RouteState of the source silos' sluices to 0; the route marks are not changed.
void MarkRouteSilos(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    for (int k = 0; k < r->SourceSilos.ItemCount(); ++k)
        ForEachSluice(t, r->SourceSilos.Items[size_t(k)], [&](int s) { t.EquipState[size_t(s)].RouteState = 0; });
}

void UnmarkRouteSilos(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    for (int k = 0; k < r->SourceSilos.ItemCount(); ++k) {
        const qint16 s = r->SourceSilos.Items[size_t(k)];
        if (!IsEquipIndex(t, s))
            continue;
        // Counted before this route's mark is cleared, so a result above 1 means another route
        // holds the silo too, and its sluices are then left as they are.
        const int holders = HoldCount(t, s);
        t.EquipState[size_t(s)].RouteMarks[size_t(route)] = 0;
        if (holders > 1)
            continue;
        ForEachSluice(t, s, [&](int l) {
            EquipStateRecord& st = t.EquipState[size_t(l)];
            st.RouteMarks[size_t(route)] = 0;
            // A sluice can also be linked to a silo of another route, so its state is reset only
            // once no route marks it.
            if (HoldCount(t, l) == 0)
                st.RouteState = -1;
        });
    }
}

}  // namespace granary
