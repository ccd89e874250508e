#include "sites/site_value_hooks.h"

#include "plant/plant_context.h"
#include "model/settings.h"

namespace granary {

void PollSiteController(PlantContext& form, int)
{
    if (form.settings.ProjectName != QLatin1String("vezazaravar"))
        return;
}

void ShowScaleTotals(PlantContext& form, int)
{
    if (form.settings.ProjectName != QLatin1String("Dulrek2"))
        return;
}

}  // namespace granary
