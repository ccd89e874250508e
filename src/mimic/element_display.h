#pragma once
// Display records of the mimic elements: what the scan and the routes decided
// each element shows. The mimic paints from these records; nothing here
// touches a widget.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

struct PlantContext;

struct ElementDisplayRecord
{
    // Picture state the element is drawn in (1 = normal picture; 4 repair of a
    // flap, 5 repair of a gate); 0 until first drawn.
    qint16 PictureState = 0;
    // Tool tip of a machine's picture: its trimmed name once it was switched on.
    QString ToolTip;
};

inline constexpr int MimicElementLimit = 1024;  // slots 0..1023, the largest plan

struct MimicDisplay
{
    std::vector<ElementDisplayRecord> Elements;

    // The record of element `index`, made on first use; nullptr outside 0..1023.
    ElementDisplayRecord* Element(int index)
    {
        if (index < 0 || index >= MimicElementLimit)
            return nullptr;
        if (static_cast<size_t>(index) >= Elements.size())
            Elements.resize(static_cast<size_t>(index) + 1);
        return &Elements[static_cast<size_t>(index)];
    }
};

// Draws equipment item `index` in picture state `state`.
void ShowEquipState(PlantContext& form, int index, int state);

}  // namespace granary
