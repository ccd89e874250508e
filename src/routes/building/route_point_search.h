#pragma once
// A route chosen by the points it must pass: the first stored variant between
// the start and end point that holds every marked point inside, with the
// points tied to each other by their links put next to one another.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

struct PlantContext;

// Records an end point (role 2) or a start point (role 1); other items change
// nothing.
void SetRoutePoint(PlantContext& plant, int equip);

// First enabled variant of route `route` from `start` to `end` whose inner
// items hold every point of `points` (numbers each followed by ","); -1 when
// none.
int FindVariantByPoints(PlantContext& plant, int route, int start, int end, const QString& points);

// With two or more points: copies the variant found into list 4 of route
// `route` and splices the tied points in; 1 then, -1 when nothing was found
// (list 4 untouched). An insertion that would take list 4 past its 128 items
// is left out.
int FindRouteByPoints(PlantContext& plant, int route, int start, int end, const std::vector<qint16>& points);

}  // namespace granary
