/*
 * Puts a stored variant of a route on the mimic as that route's current selection, takes it off
 * again, and sets or clears the variant's removed mark. Showing copies the variant into the
 * route's equipment list, checks it for held items, and only then marks and draws it. The build
 * state in the plant context carries the chosen points and the edited route's number between
 * calls, and the name text is built from those points. Saving the removed mark works apart from
 * the display: it changes the record in memory first, then its head word in the file.
 */
#include "routes/building/route_variant_editor.h"

#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_link_lists.h"
#include "alarms/failure_messages.h"
#include "routes/sequencing/route_drawing.h"
#include "routes/sequencing/route_lists.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QFile>

namespace granary {

namespace {

bool IsRoute(const Tables& t, int route)
{
    return route >= 0 && route < t.RouteCount && size_t(route) < t.Routes.size();
}

RouteListRecord* MutableVariant(PlantContext& plant, int route, int variant)
{
    // A variant equal to RouteVariantCount is still valid, because each route has
    // RouteVariantCount + 1 records.
    if (route < 0 || variant < 0 || variant > plant.settings.RouteVariantCount)
        return nullptr;
    const qint64 k = VariantRecordNumber(route, variant, plant.settings.RouteVariantCount) - 1;
    if (k < 0 || k >= qint64(plant.tables.RouteVariants.size()))
        return nullptr;
    return &plant.tables.RouteVariants[size_t(k)];
}

// Status 3 reports equipment under repair, 4 and 5 equipment switched on, 1 and 2 a crossing of
// routes; other values give an empty text.
QString HeldText(int status)
{
    switch (status) {
    case 3:
        return QStringLiteral("Маршрут недопустим!Часть оборудования в ремонте!");
    case 4:
    case 5:
        return QStringLiteral("Маршрут недопустим!Часть оборудования включено!");
    case 1:
    case 2:
        return QStringLiteral("Маршрут недопустим!Пересечение маршрутов!");
    default:
        return QString();
    }
}

}  // namespace

qint64 VariantRecordNumber(int route, int variant, int variantCount)
{
    // With variantCount 9, variant 3 of route 2 is record 2 * 10 + 3 + 1 = 24, so callers subtract
    // 1 to get index 23. The route is widened first so the product is computed in 64 bits.
    return qint64(route) * (qint64(variantCount) + 1) + variant + 1;
}

void ValidateEditedRoute(PlantContext& plant, int route, int variant)
{
    Tables& t = plant.tables;
    RouteBuildState& b = plant.routeBuild;
    const RouteListRecord* found = RouteVariant(t, plant.settings, route, variant);
    if (!found)
        return;
    const RouteListRecord v = *found;
    b.RouteStartPoint = v.Items[0];
    if (v.Count < 1 || v.Count > qint16(v.Items.size()))
        return;
    b.RouteEndPoint = v.Items[size_t(v.Count - 1)];
    if (b.RouteStartPoint < 1 || b.RouteEndPoint < 1 || !IsRoute(t, route))
        return;
    b.SelRouteVar1 = b.RouteStartPoint;
    b.SelRouteVar2 = b.RouteEndPoint;
    b.SelRouteNum = qint16(route + 1);
    // SelRouteEdit counts routes from 1, and 0 means none. The old selection must be cleared
    // before Equipment is overwritten, since clearing unmarks and redraws the items in the list
    // the route still has.
    if (b.SelRouteEdit == route + 1)
        ClearEditedRoute(plant, route);
    else
        b.RouteClickMode = 0;
    RouteRecord& r = t.Routes[size_t(route)];
    r.Equipment = v;
    const int held = MaxListEquipStatus(t, route, RouteListSel::Equipment);
    if (held != 0) {
        ShowFailureMsg(plant, HeldText(held));
        b.RouteStartPoint = 0;
        b.RouteEndPoint = 0;
        r.BegSyl = 0;
        r.EndSyl = 0;
        r.BegSylList = BlankText(32);
        return;
    }
    MarkRouteEquip(t, route, 1, RouteListSel::Equipment);
    r.Selected = 1;
    b.SelRouteEdit = qint16(route + 1);
    b.SelRouteNum = qint16(route + 1);
    DrawRoute(plant, route, 5, 5, 1, RouteListSel::Equipment);
    r.BegSyl = b.RouteStartPoint;
    r.EndSyl = b.RouteEndPoint;
    FillRouteLinks(t, route);
}

void ClearEditedRoute(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    if (!IsRoute(t, route))
        return;
    MarkRouteEquip(t, route, 0, RouteListSel::Equipment);
    DrawRoute(plant, route, 1, 1, 0, RouteListSel::Equipment);
    MarkRouteEquip(t, route, 0, RouteListSel::SourceSilos);
    DrawRoute(plant, route, 1, 1, 0, RouteListSel::SourceSilos);
    t.Routes[size_t(route)].Selected = 0;
    plant.routeBuild.SelRouteEdit = 0;
}

bool SaveRouteParams(PlantContext& plant, int route, int variant, int removed)
{
    RouteListRecord* v = MutableVariant(plant, route, variant);
    if (!v)
        return false;
    // Bit 15 is the sign bit, so a removed variant has a negative head: 5 becomes -32763, and
    // clearing the bit gives 5 again.
    if (removed != 0)
        v->Head = qint16(v->Head | VariantRemovedBit);
    else
        v->Head = qint16(v->Head & ~VariantRemovedBit);
    if (plant.settings.ProjectBase.isEmpty())
        return false;
    // The table is updated in place record by record: only this record's
    // head word changes, every other byte is written back as read.
    const QString path = FindFileCaseInsensitive(plant.settings.ProjectBase + QStringLiteral(".pta"));
    QFile file(path);
    if (!file.exists() || !OpenPlainFile(file))
        return false;
    // Records lie back to back from the start of the file, so record 24 begins at byte 23 * 260 =
    // 5980.
    const qint64 offset = (VariantRecordNumber(route, variant, plant.settings.RouteVariantCount) - 1) * VariantRecordSize;
    if (!file.seek(offset))
        return false;
    QByteArray record = file.read(VariantRecordSize);
    if (record.size() != VariantRecordSize)
        return false;
    // The head is stored low byte first; the unsigned cast keeps the sign bit from spreading in
    // the shift.
    record[0] = char(quint16(v->Head) & 0xFF);
    record[1] = char(quint16(v->Head) >> 8);
    file.close();
    return WriteFileParts(path, { { offset, record } });
}

QString EditedRouteNames(const PlantContext& plant)
{
    const Tables& t = plant.tables;
    // The points are variant codes: a flap's position lies above the code base.
    auto name = [&t](qint16 code) {
        const qint32 index = t.CodeIndex(code);
        QString text = IsEquipIndex(t, index) ? t.Equip[size_t(index)].Name : QString();
        // Zero characters become spaces, then the name is padded or cut to exactly 32 characters;
        // an unknown code gives 32 spaces.
        text.replace(QChar(0), QLatin1Char(' '));
        return text.leftJustified(32, QLatin1Char(' '), true);
    };
    return name(plant.routeBuild.RouteStartPoint) + QStringLiteral("  -  ") + name(plant.routeBuild.RouteEndPoint);
}

}  // namespace granary
