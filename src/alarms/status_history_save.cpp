/*
 * Turns the equipment states and route data into one block of bytes and replaces the history file
 * with it. The block carries no counts or markers, so a field's place follows only from the
 * equipment and route counts and the order of the writes. Route data is laid out by field: one
 * field for all routes, then the next.
 */
#include "alarms/status_history_save.h"

#include "plant/plant_context.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/clock.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/packed.h"
#include "util/vb.h"
#include "util/atomic_file.h"


namespace granary {

namespace {

void PackList(PackedWriter& w, const RouteListRecord& list)
{
    w.I16(list.Head);
    w.I16(list.Count);
    for (qint16 item : list.Items)
        w.I16(item);
}

// The leading number of a terminal text; a text that does not begin with a
// number, or one beyond 16 bits, gives 0.
qint16 TerminalNumber(const QString& text)
{
    return CInt(Val(text.trimmed())).value_or(0);
}

// An index outside the table gives a shared default element, so a table shorter than its count
// still fills its whole block and later fields keep their offsets.
template <class T>
const T& At(const std::vector<T>& v, int i)
{
    static const T empty {};
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : empty;
}

}  // namespace

QByteArray PackStatusHistory(const Tables& t, double oleNow)
{
    // Every slot, 0..EquipCount: the last one is an item like the others.
    const int slots = t.EquipCount < 0 ? 0 : t.EquipCount + 1;
    const int routes = t.RouteCount < 0 ? 0 : t.RouteCount;
    QByteArray data;
    data.reserve(qsizetype(slots) * EquipStatePackedSize + qsizetype(routes) * StatusHistoryRouteSize + 8);
    for (int i = 0; i < slots; ++i)
        data += PackEquipStateRecord(At(t.EquipState, i));
    PackedWriter w(data);
    auto eachRoute = [&](auto write) {
        for (int r = 0; r < routes; ++r)
            write(At(t.Routes, r), r);
    };
    eachRoute([&](const RouteRecord& route, int) { w.I16(route.Status); });
    eachRoute([&](const RouteRecord&, int r) { PackList(w, At(t.RouteList2, r)); });
    eachRoute([&](const RouteRecord&, int r) { PackList(w, At(t.RouteList3, r)); });
    eachRoute([&](const RouteRecord& route, int) { PackList(w, route.Equipment); });
    eachRoute([&](const RouteRecord& route, int) { PackList(w, route.StartOrder); });
    eachRoute([&](const RouteRecord& route, int) { PackList(w, route.SourceSilos); });
    eachRoute([&](const RouteRecord& route, int) { PackList(w, route.AspList); });
    eachRoute([&](const RouteRecord& route, int) { w.I16(TerminalNumber(route.NumEndTerminal)); });
    eachRoute([&](const RouteRecord& route, int) { w.I16(TerminalNumber(route.NumBegTerminal)); });
    eachRoute([&](const RouteRecord&, int r) { w.Text(At(t.RouteArchTexts2, r), 24); });
    eachRoute([&](const RouteRecord& route, int) { w.I16(route.AccidEquip); });
    w.F64(oleNow);
    // Comes after the time, so the time is not the last item: with 2 routes, 4 bytes follow it.
    eachRoute([&](const RouteRecord& route, int) { w.I16(route.FailedEquip); });
    return data;
}

void SaveStatusHistory(PlantContext& plant)
{
    // With no equipment loaded nothing is written, which leaves the history already on disk in
    // place.
    if (plant.settings.DataPath.isEmpty() || plant.tables.EquipCount < 1)
        return;
    const QByteArray data = PackStatusHistory(plant.tables, ToOleDate(plant.clock.Now()));
    ReplaceFileAtomically(FindFileCaseInsensitive(JoinPath(plant.settings.DataPath, QStringLiteral("HistStatus.dt"))), data);
}

}  // namespace granary
