#include "sites/site_value_hooks.h"

#include "plant/plant_context.h"
#include "model/settings.h"

namespace granary {

void PollSiteController(PlantContext& plant, int)
{
    if (!plant.settings.Site.PollsSiteController())
        return;
}

void ShowScaleTotals(PlantContext& plant, int)
{
    if (!plant.settings.Site.HasScaleTotalFields())
        return;
}

}  // namespace granary
