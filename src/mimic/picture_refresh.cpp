#include "mimic/picture_refresh.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

// Gives the element's control the record's size and shows it. It keeps its
// place: the record's position plus the shift of the scroll buttons.
void Place(PlantContext& plant, int index)
{
    if (plant.mimic.Layout == nullptr)
        return;
    MimicElementRecord* control = plant.mimic.Layout->Element(index);
    if (control == nullptr || !control->Exists())
        return;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    control->Twips.setSize(QSize(eq.PicWidth, eq.PicHeight));
    control->Visible = true;
    plant.mimic.MarkChanged(index);
}

}  // namespace

void ShowEquipPicture(PlantContext& plant, int index, const QString& path)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    if (plant.tables.Equip[static_cast<size_t>(index)].PictureType == PictureKind::MeasuredBunker)
        return RepaintPictureBox(plant, index);
    if (ElementDisplayRecord* element = plant.mimic.Element(index))
        element->Picture = path;
    Place(plant, index);
}

void RepaintPictureBox(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    Place(plant, index);
}

}  // namespace granary
