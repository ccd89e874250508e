/*
 * Translates position codes into shape colours, the item's ShownState and hardware lamp values.
 * Gates and pipes choose a colour and a lamp value in a switch and leave the rest to ShowShape,
 * while flaps colour two shapes and set two lamps themselves. A code without a case, or an index
 * outside the equipment, changes nothing, so the state shown last stays.
 */
#include "mimic/position_display.h"

#include "model/equip_index.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "mimic/element_display.h"
#include "mimic/mnemo_lamps.h"
#include "model/tables.h"
#include "util/vb_color.h"

namespace granary {

namespace {

constexpr qint32 Red = VbRgb(255, 0, 0);
constexpr qint32 Green = VbRgb(0, 255, 0);
constexpr qint32 Blue = VbRgb(0, 0, 255);
constexpr qint32 Yellow = VbRgb(255, 255, 0);
constexpr qint32 MidGrey = VbRgb(112, 112, 112);
constexpr qint32 LightGrey = VbRgb(192, 192, 192);
constexpr qint32 SkyBlue = VbRgb(0, 128, 255);
// Differs from the lamp values 0 and 2 used here, so it can mean that lamp 0 is left as it was.
constexpr int NoLamp = -1;

// Colours the shape, stores the code and sets lamp 0 unless `lamp` is NoLamp.
void ShowShape(PlantContext& plant, int index, int code, qint32 color, int lamp)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    // An item without a display record still gets its code stored and its lamp set.
    if (ElementDisplayRecord* element = plant.mimic.Element(index))
        element->ShapeColor[0] = color;
    t.EquipState[static_cast<size_t>(index)].ShownState = static_cast<qint16>(code);
    if (lamp != NoLamp)
        SetMnemoLamp(plant, index, 0, lamp);
}

}  // namespace

void ShowFlapState(PlantContext& plant, int index, int code)
{
    Tables& t = plant.tables;
    if (code < 1 || code > 4 || !IsEquipIndex(t, index))
        return;
    const qint16 mode = t.Equip[static_cast<size_t>(index)].Mode;
    if (!ModeTraits(mode).twoPositionFlap)
        return;
    // Code - 1 holds the two end switches: bit 0 the first, bit 1 the second.
    const bool first = ((code - 1) & 1) != 0;
    // Code 3 gives 2, binary 10: the first end is red with lamp 0 at value 0, the second green
    // with lamp 1 at value 2.
    const bool second = ((code - 1) & 2) != 0;
    if (ElementDisplayRecord* element = plant.mimic.Element(index))
        element->ShapeColor = { first ? Green : Red, second ? Green : Red };
    t.EquipState[static_cast<size_t>(index)].ShownState = static_cast<qint16>(code);
    SetMnemoLamp(plant, index, 0, first ? 2 : 0);
    SetMnemoLamp(plant, index, 1, second ? 2 : 0);
}

void ShowGateState(PlantContext& plant, int index, int code)
{
    switch (code) {
    case 1:
        return ShowShape(plant, index, code, MidGrey, 0);
    case 2:
        return ShowShape(plant, index, code, Green, 2);
    case 3:
        return ShowShape(plant, index, code, Yellow, 2);
    // Codes 4 and 5 change the colour and the stored code only; lamp 0 keeps the value an earlier
    // state gave it.
    case 4:
        return ShowShape(plant, index, code, Red, NoLamp);
    case 5:
        return ShowShape(plant, index, code, Blue, NoLamp);
    default:
        return;
    }
}

void ShowTubeState(PlantContext& plant, int index, int code)
{
    switch (code) {
    case 1:
        return ShowShape(plant, index, code, LightGrey, 0);
    case 2:
        return ShowShape(plant, index, code, Green, 2);
    // Unlike a gate under repair, a pipe in this state also sets lamp 0 to 0.
    case 4:
        return ShowShape(plant, index, code, Blue, 0);
    default:
        return;
    }
}

void ShowTubeGState(PlantContext& plant, int index, int code)
{
    switch (code) {
    case 1:
        return ShowShape(plant, index, code, Red, 0);
    case 2:
        return ShowShape(plant, index, code, Green, 2);
    case 3:
        return ShowShape(plant, index, code, SkyBlue, NoLamp);
    default:
        return;
    }
}

}  // namespace granary
