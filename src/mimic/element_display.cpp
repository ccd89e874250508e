/*
 * Queues the indices of changed display records for the painter and passes a picture state to the
 * drawing routine for the element's mode. Writers reach MarkChanged through Element(), and the
 * painter empties the queue with TakeChanged. The queue and the line flag form one batch: OnChange
 * fires when the first of them is set, then stays silent until TakeChanged clears both.
 */
#include "mimic/element_display.h"

#include "mimic/display_record.h"
#include "mimic/flap_silo_display.h"
#include "mimic/machine_display.h"
#include "mimic/position_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"

namespace granary {

void MimicDisplay::MarkChanged(int index)
{
    if (index < 0 || index >= MimicElementLimit)
        return;
    // Sized once to the full limit, so every index past the range check fits, here and in
    // TakeChanged.
    if (changedFlags_.size() < static_cast<size_t>(MimicElementLimit))
        changedFlags_.assign(static_cast<size_t>(MimicElementLimit), 0);
    if (changedFlags_[static_cast<size_t>(index)] != 0)
        return;
    changedFlags_[static_cast<size_t>(index)] = 1;
    changed_.push_back(index);
    // Marking 7, 7 and 12 notifies once, at the first 7. The index is queued beforehand, so a
    // callback may call TakeChanged at once.
    if (changed_.size() == 1 && !linesChanged_)
        Notify();
}

void MimicDisplay::MarkLinesChanged()
{
    if (linesChanged_)
        return;
    linesChanged_ = true;
    if (changed_.empty())
        Notify();
}

void MimicDisplay::Notify()
{
    if (OnChange)
        OnChange();
}

std::vector<int> MimicDisplay::TakeChanged(bool* lines)
{
    std::vector<int> taken;
    taken.swap(changed_);
    // Resets only the flags of the taken indices, so those elements can be queued again.
    for (int index : taken)
        changedFlags_[static_cast<size_t>(index)] = 0;
    if (lines)
        *lines = linesChanged_;
    linesChanged_ = false;
    return taken;
}

QRect ControlTwips(const MimicDisplay& mimic, const MimicElementRecord& e, int index)
{
    if (mimic.ObjectWidget) {
        if (const std::optional<QRect> widget = mimic.ObjectWidget(index))
            return *widget;
    }
    return e.Twips;
}

void ShowEquipState(PlantContext& plant, int index, int state)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    // Use the pointer at once: a later Element() call may resize the vector and invalidate it.
    if (auto* element = plant.mimic.Element(index))
        element->PictureState = static_cast<qint16>(state);
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    switch (eq.Mode) {
    case ElementMode::Machine: {
        if (eq.PictureType == PictureKind::BucketElevatorN && MachineView(eq).EvaluationOff() > 0)
            return;
        ShowMotorState(plant, index, state);
        // A second element mirrors this one, repair flag included.
        const int mirror = MachineView(eq).MirrorElement();
        // Calling ShowMotorState directly does not follow the mirror's own mirror, so two elements
        // naming each other cannot loop here.
        if (mirror > 0 && mirror != index && IsEquipIndex(t, mirror)) {
            plant.tables.EquipState[static_cast<size_t>(mirror)].InRepair
                = t.EquipState[static_cast<size_t>(index)].InRepair;
            ShowMotorState(plant, mirror, state);
        }
        return;
    }
    case ElementMode::Flap1:
    case ElementMode::Flap:
        return ShowFlapFrameState(plant, index, state);
    case ElementMode::Gate:
        return ShowGateState(plant, index, state);
    case ElementMode::Fan:
        return ShowVentState(plant, index, state);
    case ElementMode::Tube:
        return ShowTubeState(plant, index, state);
    case ElementMode::Silo:
        return ShowSiloState(plant, index, state);
    // Process devices (130, 131) colour their own panels from their state;
    // a route recolours them through the device objects.
    default:
        return;
    }
}

}  // namespace granary
