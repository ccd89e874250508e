#include "sites/site_start_outputs.h"

#include "plant/plant_context.h"
#include "model/settings.h"

namespace granary {

void SiteStartOutputs(PlantContext& plant, int)
{
    if (!plant.settings.Site.HasDconPulseOutputs())
        return;
    // The site's DCON outputs and their pulse timers belong to its site
    // object (SitePulseTick), which does not drive any output yet.
}

}  // namespace granary
