/*
 * Forwards a tripped bin to the site object, but only when the profile has DCON pulse outputs.
 */
#include "sites/site_start_outputs.h"

#include "plant/plant_context.h"
#include "model/settings.h"
#include "sites/site_hooks.h"

namespace granary {

void SiteStartOutputs(PlantContext& plant, int index)
{
    if (!plant.settings.Site.HasDconPulseOutputs())
        return;
    plant.sites.ob_Kastelm.SiteStartOutputs(plant, index);
}

}  // namespace granary
