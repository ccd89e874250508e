#include "sites/site_value_hooks.h"

#include "plant/plant_context.h"
#include "model/settings.h"

namespace granary {

void PollSiteController(PlantContext& form, int)
{
    if (!form.settings.Site.PollsSiteController())
        return;
}

void ShowScaleTotals(PlantContext& form, int)
{
    if (!form.settings.Site.HasScaleTotalFields())
        return;
}

}  // namespace granary
