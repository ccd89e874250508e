/*
 * Books the weight growth of a route's bunker weigher onto the silo-selection element of the same
 * route. BindRouteScale finds both in the equipment list and records the element and a base weight
 * in the shared scale tables, one slot per weigher. CreditScaleGain then works from that slot
 * alone, so readings that arrive before a binding or after its release are dropped.
 */
#include "routes/sequencing/route_scale.h"

#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "exchange/weight_display.h"
#include "silos/silo_selections.h"

namespace granary {

void BindRouteScale(PlantContext& plant, int route, int on)
{
    const Tables& t = plant.tables;
    if (route < 0 || size_t(route) >= t.Routes.size())
        return;
    const RouteListRecord& list = t.Routes[size_t(route)].Equipment;
    int bunker = 0, bunkerAt = -1;
    int selection = 0, selectionAt = -1;
    for (int k = 0; k < RouteListCapacity && (bunkerAt < 0 || selectionAt < 0); ++k) {
        const qint16 code = list.Items[size_t(k)];
        if (code == 0)
            break;
        const int e = t.CodeIndex(code);
        if (!IsEquipIndex(t, e))
            continue;
        const quint8 kind = t.Equip[size_t(e)].PictureType;
        if (kind == PictureKind::Bunker && bunkerAt < 0) {
            bunker = e;
            bunkerAt = k;
        } else if (kind == PictureKind::SiloSelection && selectionAt < 0) {
            selection = e;
            selectionAt = k;
        }
    }
    // Release takes this same path, so the list must still hold both items when on is 0, or the
    // weigher stays bound.
    if (bunkerAt < 0 || selectionAt < 0)
        return;
    // The weights count into the element only when it is the route's own end
    // behind the bunker, or its start in front of it.
    const quint8 role = t.Equip[size_t(selection)].PointRole;
    if (!((bunkerAt < selectionAt && role == 2) || (selectionAt < bunkerAt && role == 1)))
        return;
    // Controller numbers count from 1; a bunker with 0 gives -1 and is left out.
    const int k = t.Equip[size_t(bunker)].Chan[0].Controller - 1;
    if (k < 0 || k >= RouteScaleCount)
        return;
    ScaleRouteBindings& scales = plant.routeCycle.Scales;
    // A repeated bind ends here too, keeping the base and the booked part.
    if (scales.ScaleRouteSilo[size_t(k)] != 0) {
        if (on == 0) {
            scales.ScaleRouteSilo[size_t(k)] = 0;
            scales.ScaleStartWeights[size_t(k)] = 0;
            scales.ScaleRouteWeights[size_t(k)] = 0;
        }
        return;
    }
    if (on != 0) {
        scales.ScaleStartWeights[size_t(k)] = scales.Weights ? scales.Weights->ScaleArchiveWeights[size_t(k)] : 0.0;
        scales.ScaleRouteWeights[size_t(k)] = 0;
        scales.ScaleRouteSilo[size_t(k)] = qint16(selection);
    }
}

void CreditScaleGain(PlantContext& plant, int slot, double archive)
{
    if (slot < 0 || slot >= RouteScaleCount)
        return;
    ScaleRouteBindings& scales = plant.routeCycle.Scales;
    const size_t k = size_t(slot);
    const int selection = scales.ScaleRouteSilo[k];
    if (selection == 0)
        return;
    const double gain = archive - scales.ScaleStartWeights[k];
    if (!(gain > 0) || gain == scales.ScaleRouteWeights[k])
        return;
    CSilagesSelection* target = plant.siloSelections.Find(selection);
    if (!target)
        return;
    // With a base of 1000, an archive of 1030 books 30 and then 1050 books 20. If that 20 is
    // refused, 1070 offers 40.
    if (target->IncreaseWeight(gain - scales.ScaleRouteWeights[k]))
        scales.ScaleRouteWeights[k] = gain;
}

}  // namespace granary
