/*
 * Turns literal code lists into route lists and back, and sets up tables, settings and a temporary
 * folder that fit together. The constructor sizes the flat variant table first; SetVariant then
 * fills it, route r owning cells r * 10 to r * 10 + 9, and keeps the route's variant count in
 * step. Plant() hands the tested code the same folder that ReadFile reads, so written files can be
 * compared byte for byte.
 */
#pragma once
// A plant for the route-building tests: 767 slots (code base 1024), three
// routes, ten variant cells per route, a program folder and a shared folder
// of its own.
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/building/route_build_state.h"
#include "support/plant_fixture.h"
#include "util/cp1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>

namespace granary::test {

inline RouteListRecord MakeList(std::initializer_list<qint16> codes, qint16 head = 0)
{
    RouteListRecord list;
    list.Head = head;
    for (qint16 c : codes)
        list.Items[size_t(list.Count++)] = c;
    return list;
}

inline std::vector<qint16> Codes(const RouteListRecord& list)
{
    return std::vector<qint16>(list.Items.begin(), list.Items.begin() + list.ItemCount());
}

struct BuildPlant : PlantFixture
{
    static constexpr int Variants = 10;

    explicit BuildPlant(int routes = 3) : PlantFixture(767)
    {
        AddRoutes(routes);
        // The setting holds the highest variant index, 9, while the table has ten cells per route
        // and one spare row: three routes take 40 cells.
        settings.RouteVariantCount = Variants - 1;
        tables.RouteVariants.assign(size_t(routes + 1) * Variants, RouteListRecord {});
        settings.CommutPath = dir.path() + QStringLiteral("/");
        settings.StationNumber = 2;
    }

    PlantContext Plant()
    {
        PlantContext plant = Context();
        plant.programFolder = dir.path();
        return plant;
    }

    RouteRecord& Route(int r) { return tables.Routes[size_t(r)]; }
    EquipStateRecord& State(int i) { return tables.EquipState[size_t(i)]; }
    RouteBuildState& Build() { return routeBuild; }

    // Stores variant v of route r and counts the route's variants up to the
    // first empty cell, as the table load does.
    void SetVariant(int r, int v, const RouteListRecord& list)
    {
        tables.RouteVariants[size_t(r * Variants + v)] = list;
        qint16 n = 0;
        // Counting stops at the first empty cell, so storing variant 1 while cell 0 is empty
        // leaves ComplPathNum at 0; fill from 0 upward.
        while (n < Variants && tables.RouteVariants[size_t(r * Variants + n)].Count > 0)
            ++n;
        Route(r).ComplPathNum = n;
    }

    EquipRecord& Machine(int i, const QString& name = QString())
    {
        EquipRecord& eq = AddItem(i, ElementMode::Machine, PictureKind::Conveyor);
        eq.Chan[0].Controller = 1;
        eq.Name = name.leftJustified(32, QLatin1Char(' '));
        return eq;
    }
    EquipRecord& Point(int i, quint8 role, const QString& name = QString())
    {
        EquipRecord& eq = AddItem(i, ElementMode::Machine, PictureKind::Bunker);
        eq.PointRole = role;
        eq.Name = name.leftJustified(32, QLatin1Char(' '));
        return eq;
    }

    QByteArray ReadFile(const QString& name) const
    {
        // A missing file reads as empty, so an empty result does not prove that the file exists.
        QFile f(dir.path() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

}  // namespace granary::test
