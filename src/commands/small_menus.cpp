/*
 * Turns clicks in the small menus into direct actions on the plant or into requests for a window.
 * A handler that needs a window returns a MenuRequest naming it and the element; an empty request
 * means there is nothing to open. Handlers that take an element check its index first, because
 * they use it to address the tables directly.
 */
#include "commands/small_menus.h"

#include "commands/sensor_norm.h"
#include "commands/shakers.h"
#include "exchange/debug_channel_reset.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

constexpr quint8 M2000Display = 3;  // LocalControl of a text field showing an M2000 terminal
constexpr int SendTwice = 2;

void ReloadShakers(PlantContext& plant)
{
    LoadShakeConfig(plant.shakers, plant.programFolder, 0);
}

}  // namespace

void mnuResetAllChann_Click(PlantContext& plant)
{
    ResetDebugChannelStatus(plant.settings.CommutPath);
}

void mnuSetAllSensors_Click(PlantContext& plant)
{
    AllSensorsInNorm(plant);
}

void mnuShakerSwOff_Click(PlantContext& plant)
{
    ReloadShakers(plant);
    for (int k = 0; k < SendTwice; ++k)
        ShakersOff(plant);
}

void mnuShakerSwOn_Click(PlantContext& plant)
{
    ReloadShakers(plant);
    for (int k = 0; k < SendTwice; ++k)
        ShakersOn(plant);
}

MenuRequest mnuBunk1_Click(PlantContext& plant, int item, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return {};
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    switch (item) {
    case 0: return { MenuWindow::prop_Sensor, element };
    case 1: return { MenuWindow::frmArchStatus, element };
    case 2: st.InRepair = 1; return {};
    // Items 2 and 3 change the mark in the state record and nothing else: no switch-off, stored
    // mark or news goes out here, unlike in ToRepairSet.
    case 3: st.InRepair = 0; return {};
    case 4: return { MenuWindow::frmInpCulture, element };
    case 5: SiloState(st).BunkerQuantity() = 0.0; return {};
    default: return {};
    }
}

MenuRequest mnuSetMass_Click(PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return {};
    const SiteProfile site = plant.settings.Site;
    // On these two sites the window opens for each valid element; elsewhere channel row 0 decides.
    const bool sitePlant = site.Id() == SiteId::Tolmarek2 || site.Id() == SiteId::Trusvelan2;
    if (sitePlant || plant.tables.Equip[static_cast<size_t>(element)].Chan[0].Flags == 1)
        return { MenuWindow::frmScaleSet, element };
    return {};
}

MenuRequest mnuTextAddr_Click(const PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return {};
    return { plant.tables.Equip[static_cast<size_t>(element)].LocalControl == M2000Display
            ? MenuWindow::prop_ScalesM2000
            : MenuWindow::prop_TextBox_BLM64,
        element };
}

MenuRequest mnuWagonNum_Click(PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return {};
    const EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    // The lowest route index with a mark above 0 wins: marks 0, 0, 5, 1 give route 2, and the 1 is
    // not reached.
    for (size_t r = 0; r < st.RouteMarks.size(); ++r) {
        if (st.RouteMarks[r] > 0)
            return { MenuWindow::frmWagNum, element, static_cast<int>(r) };
    }
    return {};
}

}  // namespace granary
