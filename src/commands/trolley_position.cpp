/*
 * Lets the operator play a trolley or counter in demonstration, and exchanges trolley positions
 * with the controller in two steps. RequestTrolleyState sends the question; TakeTrolleyPositions
 * later reads the answer from the element's run state, without waiting for it. The functions that
 * take an index check it before they address the tables.
 */
#include "commands/trolley_position.h"

#include "sites/site_tables.h"
#include "link/controller_frame.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "plant/text_field_view.h"
#include "silos/silo_selection_state.h"
#include "util/vb.h"

namespace granary {

namespace {

constexpr qint16 TrolleyPositionEntry = 0x1;
// The controller's answer in the run state's word table: required position,
// the one before the previous, the previous, the current.
constexpr std::array<size_t, 4> PositionWords { 4, 5, 6, 7 };

}  // namespace

bool IsTrolleyElement(const EquipRecord& eq)
{
    return (eq.Flags & TrolleyPositionEntry) != 0;
}

QStringList TrolleyPositions(const PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return {};
    return TrolleyPositionTexts(plant.siteTables, plant.tables.Equip[size_t(index)].TubeGateFlag);
}

bool SetTrolleyPosition(PlantContext& plant, int index, int posIndex, qint16 posValue)
{
    if (plant.settings.WorkMode || !IsEquipIndex(plant.tables, index))
        return false;
    const ChanRecord& chan = plant.tables.Equip[size_t(index)].Chan[0];
    // Controller and card count from 1 in the record and from 0 in the image: controller 3, card 2
    // is written at 2, 1. The silo below is stored only after this write succeeds, so the two stay
    // in step.
    if (!plant.tables.Images.InputWords.Set(qint32(posIndex), chan.Controller - 1, chan.Card - 1))
        return false;
    SiloSelectionState(plant.tables.EquipState[size_t(index)]).TripperSilo() = posValue;
    return true;
}

bool SimulateCounterPulse(PlantContext& plant, int index)
{
    if (plant.settings.WorkMode || !IsEquipIndex(plant.tables, index))
        return false;
    // The first word of the run state's table holds the scale number + 1.
    const int n = TextFieldState(plant.tables.EquipState[size_t(index)]).CounterScalePlus1();
    // A stored 5 selects entry 4; a value outside 1..31 falls back to entry 0.
    const int entry = n >= 1 && n <= 31 ? n - 1 : 0;
    ++plant.tables.Images.ScaleStatus[size_t(entry)].Value;
    return true;
}

bool RequestTrolleyState(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return false;
    const EquipRecord& eq = plant.tables.Equip[size_t(index)];
    const int controller = eq.Chan[0].Controller;
    if (controller < 1 || controller > 31)
        return false;
    // The item index travels as two bytes, low one first: 300 goes out as 44 and 1.
    plant.SendFrame({ controller, 3, 0, 4, IoCommand::TrolleyState, eq.TrolleyCtrl, index & 0xFF, (index >> 8) & 0xFF });
    return true;
}

std::array<qint16, 4> TakeTrolleyPositions(PlantContext& plant, int index)
{
    // An invalid index gives four zeros and leaves the change flag alone.
    if (!IsEquipIndex(plant.tables, index))
        return {};
    EquipStateRecord& st = plant.tables.EquipState[size_t(index)];
    SiloState(st).TrolleyChanged() = 0;
    std::array<qint16, 4> positions {};
    for (size_t k = 0; k < positions.size(); ++k)
        positions[k] = SiloState(st).TrolleyWords()[PositionWords[k]];
    return positions;
}

}  // namespace granary
