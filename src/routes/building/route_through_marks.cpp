#include "routes/building/route_through_marks.h"

#include "mimic/element_display.h"
#include "mimic/selection_marks.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/building/route_graph.h"
#include "routes/building/route_names.h"
#include "routes/building/route_on_file.h"
#include "routes/building/route_point_search.h"
#include "routes/building/route_selection.h"

#include <algorithm>
#include <optional>

namespace granary {

int MarkedRoutePointCount(const PlantContext& plant)
{
    // The list starts as the single entry 0: no point yet.
    const std::vector<qint16>& marks = plant.tables.RouteMarks;
    if (marks.empty() || (marks.size() == 1 && marks[0] == 0))
        return 0;
    return int(marks.size());
}

bool AddRouteMark(PlantContext& plant, MimicSelection& selection, int element)
{
    std::vector<qint16>& marks = plant.tables.RouteMarks;
    const int n = MarkedRoutePointCount(plant);
    if (n > 0 && std::find(marks.begin(), marks.end(), qint16(element)) != marks.end())
        return false;
    // A point never stands without its keyboard mark, though an element with
    // no control on the mimic gets it unplaced: clearing the marks must take
    // every point with them.
    std::vector<SelectionMark>& keyboard = plant.mimic.Marks.Keyboard;
    if (keyboard.size() < size_t(n) + 1)
        keyboard.resize(size_t(n) + 1);
    marks.resize(size_t(n) + 1);
    marks[size_t(n)] = qint16(element);
    PlaceSquare5(plant, selection, n + 1, element);
    return true;
}

bool cmdPlus_Click(PlantContext& plant, int selRouteNum, int startPoint, int endPoint)
{
    if (selRouteNum < 1 || selRouteNum > plant.tables.RouteCount || startPoint <= 0 || endPoint <= 0
        || MarkedRoutePointCount(plant) == 0)
        return false;
    const int r = selRouteNum - 1;
    if (FindRouteByPoints(plant, r, startPoint, endPoint, plant.tables.RouteMarks) <= 0)
        return false;
    // Selecting the route also gathers its aspiration and feed lists.
    SelectRoute(plant, r);
    BuildRouteGraph(plant.tables, r);
    WriteRouteOnFile(plant, std::nullopt, RouteEquipNames(plant.tables, r));
    return true;
}

}  // namespace granary
