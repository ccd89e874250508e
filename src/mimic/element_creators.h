#pragma once
// The element creators of the mimic: each makes the element of one equipment
// slot in the element table, at the slot's position (twips), visible and in
// front, sized by the slot or, where the slot leaves a size 0, by the
// element's template. They only record what the element is; painting,
// colours by state and operator events come with the mimic itself.
//
// The plan load calls them once per slot in use and then sets the tool tip
// and stacking of the element (so the element always exists afterwards).
// Creators read the slot; none of them changes it.
#include "mimic/display_record.h"

#include <QString>
#include <optional>

namespace granary {

struct EquipRecord;

void CreateFlap1Widget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateFlapWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateGateWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateVentWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateTubeWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateFlap3Widget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateAnalogWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateTubeGWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateTextWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreatePulseWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreatePulseFreqWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreatePulseAutoWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateScaleWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreatePutValueWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateGrainTankWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateControlWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateOnOffWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);

// A picture element showing the file `picturePath` (absolute, existing),
// sized by the slot. The clock position (kind 4) is created invisible.
void PlacePictureImage(
    MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top, const QString& picturePath);
// The grey box of a mode-1 slot of kind 45; it has no tool tip.
void PlacePictureBox(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
// The silo element; `flags` non-zero puts its text box on the left.
void PlaceSiloWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top, qint16 flags);
// Elements of the silo-selection objects and the process devices: created
// here with their position so the mimic shows them; the objects behind them
// belong to their subsystems.
void PlaceObjectWidget(
    MimicElements& plant, MimicElementKind kind, const EquipRecord& slot, int index, qint32 left, qint32 top);

// Caption of a picture element (not kind 45): the trimmed `TechNum` in the
// slot's caption font, or 7-point bold when the slot gives no font size.
void DrawEquipCaptionFont(MimicElements& plant, const EquipRecord& slot, int index);
// Caption of a grain tank: the trimmed `TechNum`, 10-point bold.
void DrawGrainTankText(MimicElements& plant, const EquipRecord& slot, int index);

// The picture file a slot names, inside the picture folder `bmpFolder`. The
// stored name may carry folders ("\bmp\нория.bmp"); every part between
// separators must be a plain name (no "..", drive or control characters), so
// project data cannot leave the picture folder. nullopt when the name is
// empty or unusable; otherwise the path, which may not exist.
std::optional<QString> PictureFilePath(const QString& bmpFolder, const QString& pictureName);

}  // namespace granary
