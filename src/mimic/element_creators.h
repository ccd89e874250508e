#pragma once
// The element creators of the mimic: each makes the element of one equipment
// slot in the element table, at the slot's position (twips), visible and in
// front, sized by the slot or, where the slot leaves a size 0, by the
// element's template. They only record what the element is; painting,
// colours by state and operator events come with the mimic itself.
//
// The plan load calls them once per slot in use and then sets the tool tip
// and stacking of the element (so the element always exists afterwards).
// Creators read the slot; the fan, silo, set-value and grain-tank creators
// keep the template size they took for a size of 0 in the slot (in memory:
// it reaches the plan only when a dialog saves the slot), and the fan keeps
// its text box inset in PicParam.
#include "mimic/display_record.h"

#include <QString>
#include <optional>

namespace granary {

struct EquipRecord;

// Geometry of a fan element of width `width` (twips) whose text box template
// is `textBoxHeight` high: the text box spans the horizontal chord of the fan
// circle with a margin of a twentieth of the width on each side, centred
// vertically; the outlet is a fifth as wide and half as high as the fan, 20
// twips in from its right edge.
struct VentGeometry
{
    qint16 Inset = 0;  // half the width minus half the chord, rounded
    QRectF TextBox;
    QRectF Outlet;
};
VentGeometry ComputeVentGeometry(double width, double textBoxHeight);

// Step one spinner click moves the set value of a frequency converter by, for
// its decimal places; and of a stepped converter (flags 5).
double PulseAutoIncrement(int decimalPlaces);
double PulseStepValue(int decimalPlaces);

void CreateFlap1Widget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateFlapWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateGateWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateVentWidget(MimicElements& plant, EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateTubeWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateFlap3Widget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateAnalogWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateTubeGWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateTextWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreatePulseWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreatePulseFreqWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreatePulseAutoWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateScaleWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreatePutValueWidget(MimicElements& plant, EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateGrainTankWidget(MimicElements& plant, EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateControlWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
void CreateOnOffWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);

// A picture element showing the file `picturePath` (absolute, existing),
// sized by the slot. The clock position (kind 4) is created invisible.
void PlacePictureImage(
    MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top, const QString& picturePath);
// The grey box of a mode-1 slot of kind 45; it has no tool tip.
void PlacePictureBox(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top);
// The silo element; `flags` non-zero puts its text box on the left.
void PlaceSiloWidget(MimicElements& plant, EquipRecord& slot, int index, qint32 left, qint32 top, qint16 flags);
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
