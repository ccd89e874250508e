/*
 * Converts route lists to and from their packed form and sizes the per-route arrays of Tables.
 * Packing and unpacking share RouteListFields, so both directions follow the same field order.
 * AllocRouteArrays discards the previous contents before it builds anything, which makes it usable
 * again for another route count.
 */
#include "model/routes.h"

#include "model/settings.h"
#include "model/tables.h"
#include "util/packed.h"

#include <algorithm>

namespace granary {

namespace {

// The archive decides whether fields are written or read. Two words and 128 items of 2 bytes each
// make the 260 bytes of RouteListPackedSize, so a changed field here needs that constant changed
// too.
template <class Archive, class List> void RouteListFields(Archive& a, List& list)
{
    a.I16(list.Head);
    a.I16(list.Count);
    a.Words(list.Items);
}

}  // namespace

QByteArray PackRouteListRecord(const RouteListRecord& list)
{
    QByteArray out;
    out.reserve(RouteListPackedSize);
    PackArchive a(out);
    RouteListFields(a, list);
    Q_ASSERT(out.size() == RouteListPackedSize);
    return out;
}

RouteListRecord UnpackRouteListRecord(QByteArrayView bytes)
{
    QByteArray record(RouteListPackedSize, '\0');
    // Input longer than a record is cut, and shorter input leaves the zeros already in the buffer.
    std::copy_n(bytes.data(), std::clamp<qsizetype>(bytes.size(), 0, RouteListPackedSize), record.data());

    UnpackArchive a(record);
    RouteListRecord list;
    RouteListFields(a, list);
    return list;
}

void AllocRouteArrays(Tables& tables, qint16 routeCount, StartupTables& startupTables)
{
    // A negative count is stored as 0, and the arrays then stay empty after the clearing below.
    tables.RouteCount = std::max<qint16>(routeCount, 0);
    tables.RouteMarks.clear();
    tables.Routes.clear();
    tables.GateGroupTable.clear();
    tables.RouteList1.clear();
    tables.RouteList2.clear();
    tables.RouteList3.clear();
    tables.RouteArchTexts1.clear();
    tables.RouteArchTexts2.clear();
    tables.RouteArchTexts3.clear();
    tables.RouteArchTexts4.clear();
    tables.RouteArchTexts.clear();
    tables.RouteCropName.clear();
    tables.RouteCropIndex.clear();
    if (tables.RouteCount == 0)
        return;

    // Every per-route array has one entry more than there are routes.
    const size_t entries = size_t(tables.RouteCount) + 1;
    tables.RouteMarks.assign(1, 0);
    tables.Routes.assign(entries, RouteRecord {});
    // Four columns per route plus one, so that column numbers up to 4 x RouteCount are valid: 3
    // routes give 13 entries, the last at index 12.
    tables.GateGroupTable.assign(size_t(4) * size_t(tables.RouteCount) + 1, std::array<qint16, GateGroupRows> {});
    tables.RouteList1.assign(entries, RouteListRecord {});
    tables.RouteList2.assign(entries, RouteListRecord {});
    tables.RouteList3.assign(entries, RouteListRecord {});
    tables.RouteArchTexts1.assign(entries, QString());
    tables.RouteArchTexts2.assign(entries, QString());
    tables.RouteArchTexts3.assign(entries, QString());
    tables.RouteArchTexts4.assign(entries, QString());
    tables.RouteArchTexts.assign(entries, QString());
    tables.RouteCropName.assign(entries, QString());
    tables.RouteCropIndex.assign(entries, 0);
    InitRouteBits(startupTables);
}

}  // namespace granary
