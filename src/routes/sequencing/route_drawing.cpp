#include "routes/sequencing/route_drawing.h"

#include "mimic/element_display.h"
#include "mimic/flap_silo_display.h"
#include "mimic/position_display.h"
#include "mimic/route_links.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "mimic/route_line_list.h"

#include <algorithm>
#include <map>
#include <set>

namespace granary {

namespace {

bool NamesMimicLine(const Tables& tables, qint32 line)
{
    return line >= 1 && line <= tables.MimicLineCount && size_t(line - 1) < tables.MimicLines.Lines.size();
}

// The lines that continue mimic line `line` (from 1), and theirs, as a route
// drawing reaches them: `onLine` gets each line number; `depth` counts the
// links and ends the chain past LineChainLimit.
template <typename OnLine>
void WalkLineChain(const Tables& t, int line, int& depth, OnLine& onLine)
{
    if (!NamesMimicLine(t, line))
        return;
    // A copy: the caller may change the table while the chain is walked.
    const auto next = t.MimicLines.Lines[size_t(line - 1)].LinkedLines;
    for (qint16 c : next) {
        if (!NamesMimicLine(t, c))
            continue;
        onLine(int(c));
        if (++depth > LineChainLimit)
            return;
        WalkLineChain(t, c, depth, onLine);
    }
}

// One attached line and everything that continues it; each chain counts its
// links afresh.
template <typename OnLine>
void WalkLineWithChain(const Tables& t, qint16 line, OnLine& onLine)
{
    if (!NamesMimicLine(t, line))
        return;
    onLine(int(line));
    int depth = 0;
    WalkLineChain(t, line, depth, onLine);
}

// The walk of one route drawing over `items` (list `list`): `onItem` gets
// each element the drawing shows, with the position the list sets it to
// (0 none), and `onLine` each line (from 1) it colours, in drawing order.
template <typename OnItem, typename OnLine>
void WalkRouteDrawing(const Tables& t, const RouteListRecord& items, int list, OnItem onItem, OnLine onLine)
{
    for (int k = 0; k < items.ItemCount(); ++k) {
        const qint16 code = items.Items[size_t(k)];
        const qint32 index = t.CodeIndex(code);
        if (!IsEquipIndex(t, index))
            continue;
        const qint32 position = code > t.EquipCodeDiv ? t.CodePosition(code) : 0;
        const EquipRecord& eq = t.Equip[size_t(index)];
        // A two-way flap the route does not set is not part of the drawing.
        if (position == 0 && ModeTraits(eq.Mode).twoPositionFlap)
            continue;
        onItem(int(index), int(position));
        if (eq.Reverse != 0) {
            WalkLineWithChain(t, AttachedLine(eq, code < 2 * qint32(t.EquipCodeBase) ? 0 : 1), onLine);
        } else if (list == 1 && position > 0) {
            // The flap shows its position picture in place of its lines.
        } else if (position == 0) {
            for (int s = 0; s < AttachedLineSlots; ++s)
                WalkLineWithChain(t, AttachedLine(eq, s), onLine);
        } else if (position <= 3) {
            WalkLineWithChain(t, AttachedLine(eq, position - 1), onLine);
        }
    }
}

// The route's start and end bunkers keep their fill picture, and an item in
// repair its repair picture.
bool KeepsItsPicture(const Tables& t, int index)
{
    const EquipRecord& eq = t.Equip[size_t(index)];
    const bool pointBunker = (eq.PointRole == 1 || eq.PointRole == 2) && eq.PictureType == PictureKind::Bunker;
    return pointBunker || t.EquipState[size_t(index)].InRepair != 0;
}

// Another route shows route colours on what it has: it is selected (from its
// composition to its release), or it holds a mark on one of its items. A
// route at rest (free, or marked stopped) shows nothing, even while it is
// still marked selected: an immediate stop of a station with the barcode
// option leaves it so, since its selection is not cleared past status 2.
bool RouteShowsItsItems(Tables& t, int route)
{
    const RouteRecord& r = t.Routes[size_t(route)];
    if (r.Selected > 0 && r.Status != 0 && r.Status != 6)
        return true;
    if (route >= RouteMarkCount)
        return false;
    for (const int selector : { RouteListSel::Equipment, RouteListSel::SourceSilos }) {
        const RouteListRecord* list = SelectRouteList(t, route, selector, true);
        for (int k = 0; list && k < list->ItemCount(); ++k) {
            const qint32 index = t.CodeIndex(list->Items[size_t(k)]);
            if (IsEquipIndex(t, index) && t.EquipState[size_t(index)].RouteMarks[size_t(route)] > 0)
                return true;
        }
    }
    return false;
}

}  // namespace

void DrawLineChain(PlantContext& plant, int line, int lineMode, int route, int& depth)
{
    auto draw = [&](int c) { DrawRouteLink(plant, c - 1, qint16(lineMode), route); };
    WalkLineChain(plant.tables, line, depth, draw);
}

void DrawRoute(PlantContext& plant, int route, int pictureState, int lineMode, int flapFlag, int list)
{
    Tables& t = plant.tables;
    const bool lampPanel = plant.settings.Site.HasLineLampPanel();
    if (lampPanel)
        plant.mimic.LineLinkList = QStringLiteral("22/");
    if (list == RouteListSel::None)
        return;
    RouteListRecord* items = SelectRouteList(t, route, list, true);
    if (!items)
        return;
    WalkRouteDrawing(
        t, *items, list,
        [&](int index, int position) {
            if (!KeepsItsPicture(t, index))
                ShowEquipState(plant, index, pictureState);
            if (list == 1 && position > 0 && t.Equip[size_t(index)].Reverse == 0)
                ShowFlapState(plant, index, flapFlag > 0 ? position + 1 : 1);
        },
        [&](int line) { DrawRouteLink(plant, line - 1, qint16(lineMode), route); });
    // The lamp panel's drawing ends early when the route drew no line.
    if (lampPanel && plant.mimic.LineLinkList == QStringLiteral("22/"))
        return;
    if (size_t(route) < t.Routes.size())
        t.Routes[size_t(route)].LineList.LineMode = qint16(lineMode);
}

namespace {

// How another route shows what it holds: in the line mode of its last
// drawing and the matching picture. A working route's green (or the
// yellow-green of one joined over another) outranks a preparation's olive,
// which outranks a composition's white.
struct HolderLook
{
    int route = -1;
    int rank = 0;
    qint16 lineMode = 0;
    int pictureState = 0;
};

int RankOf(int lineMode)
{
    switch (lineMode) {
    case 2:
    case 3:
    case 7:
        return 3;
    case 6:
        return 2;
    case 5:
        return 1;
    default:
        return 0;
    }
}

HolderLook LookOf(const Tables& t, int route)
{
    HolderLook look;
    look.route = route;
    look.lineMode = t.Routes[size_t(route)].LineList.LineMode;
    look.rank = RankOf(look.lineMode);
    look.pictureState = look.rank == 3 ? 7 : look.lineMode;
    return look;
}

// How another route shows the lines of its source silos and fans: its
// working drawing colours its equipment only, so there a started route shows
// the preparation's olive it drew them in before its start, never green.
HolderLook SourceLinesLookOf(const Tables& t, int route)
{
    HolderLook look = LookOf(t, route);
    if (look.rank == 3) {
        look.lineMode = 6;
        look.rank = RankOf(look.lineMode);
        look.pictureState = look.lineMode;
    }
    return look;
}

void KeepBest(std::map<int, HolderLook>& held, int key, const HolderLook& look)
{
    auto it = held.find(key);
    if (it == held.end())
        held.emplace(key, look);
    else if (look.rank > it->second.rank)
        it->second = look;
}

// Draws route `route`'s equipment and source silos free (state 1, lines in
// `lineMode`), leaving alone what the other routes show; returns the items
// they show. Of a stopped route only the equipment is drawn. Where the route
// drawn free has left a colour above what the other routes show there (its
// working green where another is only composed or prepared), the line or
// item is drawn as the other route shows it; the item a failed route failed
// at shows that failure again.
std::map<int, HolderLook> DrawFreeBesideOthers(PlantContext& plant, int route, int lineMode, bool stopped = false)
{
    Tables& t = plant.tables;
    const int routes = std::min<int>(t.RouteCount, int(t.Routes.size()));
    const int lists[] = { RouteListSel::Equipment, RouteListSel::SourceSilos };
    // What the other routes show: their items and the lines their drawings colour.
    std::map<int, HolderLook> heldItems;
    std::map<int, HolderLook> heldLines;
    // The same of the composed and prepared routes only: what a machine
    // that is off shows.
    std::map<int, HolderLook> heldIdle;
    // The items a failed route shows in its failure picture.
    std::set<int> failedItems;
    // The items of the failed routes.
    std::set<int> ofFailedRoutes;
    // The items another route's failure record names, also while a start
    // given again over that failure runs.
    std::set<int> namedFailures;
    for (int i = 0; i < routes; ++i) {
        if (i == route || !RouteShowsItsItems(t, i))
            continue;
        const HolderLook look = LookOf(t, i);
        const HolderLook sourceLinesLook = SourceLinesLookOf(t, i);
        const RouteRecord& other = t.Routes[size_t(i)];
        const int failed = other.Status == 5 ? other.AccidEquip : -1;
        for (const int list : lists) {
            if (const RouteListRecord* items = SelectRouteList(t, i, list, true))
                WalkRouteDrawing(
                    t, *items, list,
                    [&](int index, int) {
                        KeepBest(heldItems, index, look);
                        if (look.rank == 1 || look.rank == 2)
                            KeepBest(heldIdle, index, look);
                        if (index == failed)
                            failedItems.insert(index);
                        if (other.Status == 5)
                            ofFailedRoutes.insert(index);
                        if (index == other.AccidEquip)
                            namedFailures.insert(index);
                    },
                    [&](int line) {
                        KeepBest(heldLines, line, list == RouteListSel::SourceSilos ? sourceLinesLook : look);
                    });
        }
    }
    const bool lampPanel = plant.settings.Site.HasLineLampPanel();
    if (lampPanel)
        plant.mimic.LineLinkList = QStringLiteral("22/");
    std::set<int> sharedItems;
    std::set<int> sharedLines;
    for (const int list : lists) {
        RouteListRecord* items = SelectRouteList(t, route, list, true);
        if (!items || (stopped && list == RouteListSel::SourceSilos))
            continue;
        WalkRouteDrawing(
            t, *items, list,
            [&](int index, int) {
                if (heldItems.count(index))
                    sharedItems.insert(index);
                else if (!KeepsItsPicture(t, index))
                    ShowEquipState(plant, index, 1);
            },
            [&](int line) {
                if (heldLines.count(line))
                    sharedLines.insert(line);
                else
                    DrawRouteLink(plant, line - 1, qint16(lineMode), route);
            });
    }
    // As after any drawing, the lamp panel's plant keeps the line mode only
    // when a line was drawn.
    if (!lampPanel || plant.mimic.LineLinkList != QStringLiteral("22/"))
        t.Routes[size_t(route)].LineList.LineMode = qint16(lineMode);

    for (const int line : sharedLines) {
        const HolderLook& look = heldLines.at(line);
        MimicLineRecord& rec = t.MimicLines.Lines[size_t(line - 1)];
        // No other route shows a colour there (one composed anew, say, has
        // drawn nothing yet): the line is drawn as this route's drawing
        // leaves it, or it would keep a working green nobody shows.
        if (look.rank == 0) {
            DrawRouteLink(plant, line - 1, qint16(lineMode), route);
            continue;
        }
        if (RankOf(rec.LinkKind) <= look.rank)
            continue;
        // The mode shown keeps a lesser one out: the line is free of this
        // route's drawing before the other's is put on it.
        rec.LinkKind = quint8(LineModeFree);
        DrawRouteLink(plant, line - 1, look.lineMode, look.route);
    }
    for (const int index : sharedItems) {
        const HolderLook& look = heldItems.at(index);
        const EquipRecord& eq = t.Equip[size_t(index)];
        if (KeepsItsPicture(t, index))
            continue;
        // The item whose failure stopped another route shows that failure
        // again where this route's selection or preparation covered it: the
        // failed route shows it so until the operator stops it, working
        // colours or not.
        const bool failed = failedItems.count(index) > 0;
        // A machine shows its own running state; but a machine that was off
        // when this route drew it selected or prepared keeps that picture
        // (the motor redraws only a change of its run state): it shows what
        // a composed or prepared route of it shows, or else that it is off,
        // even beside a working route.
        if (ModeTraits(eq.Mode).switchedMachine) {
            const qint16 shown = t.EquipState[size_t(index)].ShownState;
            if (shown != 5 && shown != 6)
                continue;
            if (failed) {
                ShowEquipState(plant, index, 3);
                continue;
            }
            ShowEquipState(plant, index, 1);
            if (const auto idle = heldIdle.find(index); idle != heldIdle.end())
                ShowEquipState(plant, index, idle->second.pictureState);
            continue;
        }
        // A working route's pictures keep a selection out; the others
        // (flaps, gates, silos) held only by a composed or prepared route
        // show what it shows, once drawn free of a working picture that
        // would keep it out; those no other route shows in a colour are free.
        if (failed) {
            ShowEquipState(plant, index, 3);
            continue;
        }
        if (look.rank == 3) {
            // A working frame keeps a selection out: a flap whose frame still
            // shows this route's selection or preparation was not drawn
            // working when it was covered, it showed a failure. A flap of a
            // failed route shows that failure again, also where a later
            // failure of the route (its fan, say) has since taken the route's
            // failure record, and so does the flap a start given again still
            // names as its failure; a route that has gone back to work since
            // shows the flap working.
            if (FlapFrameShowsComposition(plant, index))
                ShowEquipState(plant, index,
                    ofFailedRoutes.count(index) || namedFailures.count(index) ? 3 : look.pictureState);
            continue;
        }
        ShowEquipState(plant, index, 1);
        if (look.rank > 0)
            ShowEquipState(plant, index, look.pictureState);
    }
    return heldItems;
}

bool IsDrawnRoute(const Tables& t, int route)
{
    return route >= 0 && route < std::min<int>(t.RouteCount, int(t.Routes.size()));
}

}  // namespace

void DrawReleasedRoute(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    if (!IsDrawnRoute(t, route))
        return;
    const std::map<int, HolderLook> heldItems = DrawFreeBesideOthers(plant, route, LineModeFree);
    RouteRecord& r = t.Routes[size_t(route)];
    // The number box of a start or end silo that no route shows any more is
    // emptied, as a stop empties it.
    for (const qint16 point : { r.BegSyl, r.EndSyl }) {
        if (!IsEquipIndex(t, point) || t.Equip[size_t(point)].Mode != ElementMode::Silo || heldItems.count(point))
            continue;
        if (ElementDisplayRecord* box = plant.mimic.Element(point))
            box->Caption = QStringLiteral("");
    }
}

void DrawUnselectedRoute(PlantContext& plant, int route)
{
    if (IsDrawnRoute(plant.tables, route))
        DrawFreeBesideOthers(plant, route, LineModeReset);
}

void DrawStoppedRoute(PlantContext& plant, int route)
{
    if (IsDrawnRoute(plant.tables, route))
        DrawFreeBesideOthers(plant, route, LineModeFree, true);
}

}  // namespace granary
