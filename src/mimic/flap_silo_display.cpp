#include "mimic/flap_silo_display.h"

#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "util/vb_color.h"

namespace granary {

namespace {

constexpr qint32 PaleGreen = VbRgb(153, 204, 153);
constexpr qint32 DarkGreen = VbRgb(3, 150, 18);
constexpr qint32 SkyBlue = VbRgb(0, 128, 255);
constexpr qint32 LightGrey = VbRgb(192, 192, 192);

}  // namespace

void ShowFlapFrameState(PlantContext& plant, int index, int state)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const qint16 mode = t.Equip[static_cast<size_t>(index)].Mode;
    if (!ModeTraits(mode).twoPositionFlap)
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    qint32 color = 0;
    switch (state) {
    case 1:
        color = PaleGreen;
        break;
    case 2:
    case 7:
        color = VbGreen;
        break;
    case 3:
        color = VbRed;
        break;
    case 4:
        color = SkyBlue;
        break;
    case 5:
    case 6:
        // Selection and preparation are not shown over a running flap. The
        // position picture keeps its own code in ShownState (2 for the first
        // position), so a flap drawn working is known by its frame's colour:
        // a flap standing in its first position still takes a preparation's
        // picture over a composition's.
        if (st.ShownState == 7)
            return;
        if (const ElementDisplayRecord* shown = plant.mimic.Element(index); shown && shown->BackColor == VbGreen)
            return;
        color = state == 5 ? DarkGreen : LightGrey;
        break;
    default:
        return;
    }
    if (ElementDisplayRecord* element = plant.mimic.Element(index))
        element->BackColor = color;
    st.ShownState = static_cast<qint16>(state);
}

bool FlapFrameShowsComposition(const PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index) || !ModeTraits(t.Equip[static_cast<size_t>(index)].Mode).twoPositionFlap)
        return false;
    const ElementDisplayRecord* element = plant.mimic.Element(index);
    return element != nullptr && (element->BackColor == DarkGreen || element->BackColor == LightGrey);
}

void ShowSiloState(PlantContext& plant, int index, int state)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    ElementDisplayRecord* element = plant.mimic.Element(index);
    if (element == nullptr)
        return;
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    element->SpinnerEnabled = false;
    // Colours 1 and 2 are shown only while the silo is no further on in a
    // route than selected.
    const bool notBeyondSelected = st.RouteState <= 2;
    auto show = [&](qint32 color, int stored) {
        element->BackColor = color;
        st.ShownState = static_cast<qint16>(stored);
    };
    switch (state) {
    case 1:
        if (notBeyondSelected)
            show(LightGrey, 1);
        break;
    case 2:
        if (notBeyondSelected)
            element->BackColor = VbWhite;
        st.ShownState = 2;
        break;
    case 3:
        show(VbRed, 3);
        break;
    case 4:
        show(SkyBlue, 4);
        break;
    case 5:
        if (st.ShownState <= 5)
            show(VbWhite, 5);
        break;
    case 6:
        if (st.ShownState <= 6)
            show(VbYellow, 6);
        break;
    case 7:
        show(VbGreen, 7);
        break;
    default:
        return;
    }
    element->SpinnerEnabled = true;
}

}  // namespace granary
