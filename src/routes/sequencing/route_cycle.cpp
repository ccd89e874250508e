#include "routes/sequencing/route_cycle.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "mimic/element_display.h"
#include "model/tables.h"
#include "util/dialog_service.h"

namespace granary {

namespace {

RouteRecord* RouteAt(Tables& tables, int route)
{
    if (route < 0 || route >= tables.RouteCount || static_cast<size_t>(route) >= tables.Routes.size())
        return nullptr;
    return &tables.Routes[static_cast<size_t>(route)];
}

}  // namespace

void SuperviseRoutes(PlantContext&)
{
}

void RouteStep(PlantContext& form, int route)
{
    RouteRecord* r = RouteAt(form.tables, route);
    if (!r)
        return;
    CountDown(r->Timer, form.cycle.CycleTimeMs);
    // The step fires at 0; a countdown that ran out stays there until the step
    // arms it again, so it is not counted on for ever.
    if (r->Timer < 0)
        r->Timer = 0;
}

void PrepareRouteStep(PlantContext& form, int routeNumber)
{
    if (RouteRecord* r = RouteAt(form.tables, routeNumber - 1))
        r->PrepareDelay = 0;
}

void TickStartDelay(PlantContext&, int)
{
}
void TickStopDelay(PlantContext&, int)
{
}
void StepSequenceStart(PlantContext&, int)
{
}

void DrawRoute(PlantContext& form, int route, int pictureState, int lineState, int /*flag*/, int list)
{
    RouteRecord* r = RouteAt(form.tables, route);
    if (!r)
        return;
    if (list == DrawRouteEquipment && form.tables.EquipCodeBase > 0) {
        for (int k = 0; k < r->Equipment.ItemCount(); ++k) {
            const qint32 index = form.tables.CodeIndex(r->Equipment.Items[static_cast<size_t>(k)]);
            if (IsEquipIndex(form.tables, index))
                ShowEquipState(form, index, pictureState);
        }
    }
    r->LineList.LineMode = static_cast<qint16>(lineState);
}

void ShowBellFailure(PlantContext& form)
{
    form.dialogs.Notify(QStringLiteral("ОШИБКА ЗВОНКА"), DialogIcon::Warning);
}

}  // namespace granary
