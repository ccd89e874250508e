#include "sites/site_hooks.h"

#include "plant/plant_context.h"
#include "link/display_board_link.h"
#include "model/settings.h"

namespace granary {

void SendDisplayMessage(PlantContext& plant, quint8 kind, const QString& text)
{
    if (!plant.settings.Site.DrivesFailureBoard())
        return;
    if (plant.displayBoard.sendBoardMessage)
        plant.displayBoard.sendBoardMessage(kind, text);
}

void ColorSiteLines(PlantContext& plant)
{
    plant.sites.ob_dorv2.ColorSiteLines(plant);
}

void CheckCosinePhi(PlantContext& plant)
{
    plant.sites.ob_dorv2.CheckCosinePhi(plant);
}

// The remaining hooks have nothing to do until their sites' tables are loaded.
void TickFilterCycle(PlantContext&)
{
}
void ShowValveState(PlantContext&, int)
{
}

}  // namespace granary
