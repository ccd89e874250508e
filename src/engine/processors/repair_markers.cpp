#include "engine/processors/repair_markers.h"

#include "devices/device_collection.h"
#include "model/equip_index.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/tables.h"

namespace granary {

namespace {

// Bit 15 of a sensor's first flag word: the sensor is in repair.
constexpr quint16 SensorInRepair = 0x8000;

// The marker stands out 20 twips on the top and left and 30 on the bottom
// and right of the element's control.
constexpr int MarkerOffset = 20;
constexpr int MarkerGrowth = 50;

bool HasSensorInRepair(const Tables& t, int index)
{
    for (int slot = 0; slot < SensorSlots; ++slot) {
        const SensorRecord* sensor = t.Sensors.At(index, slot);
        if (sensor && sensor->Kind != 0 && (static_cast<quint16>(sensor->Flags[0]) & SensorInRepair) != 0)
            return true;
    }
    return false;
}

// Whether `kind` is the control an element of family `mode` is made of.
bool IsControlOf(qint16 mode, MimicElementKind kind)
{
    using K = MimicElementKind;
    switch (mode) {
    case ElementMode::Machine:
        return kind == K::PictureImage || kind == K::PictureBox;
    case ElementMode::Flap1:
        return kind == K::Flap1;
    case ElementMode::Flap:
        return kind == K::Flap;
    case ElementMode::Gate:
        return kind == K::Gate;
    case ElementMode::Fan:
        return kind == K::Vent;
    case ElementMode::Tube:
        return kind == K::Tube;
    case ElementMode::Silo:
        return kind == K::Silo;
    case ElementMode::Flap3:
        return kind == K::Flap3;
    case ElementMode::Analog:
        return kind == K::Analog;
    case ElementMode::TubeG:
        return kind == K::TubeG;
    case ElementMode::Text:
        return kind == K::Text;
    case ElementMode::Pulse:
        return kind == K::Pulse || kind == K::PulseFreq || kind == K::PulseAuto;
    case ElementMode::ScaleTotal:
        return kind == K::Scale;
    case ElementMode::PutValue:
        return kind == K::PutValue;
    case ElementMode::GrainRegulator:
        return kind == K::GrainRegulator;
    case ElementMode::Humidifier:
        return kind == K::Humidifier;
    case ElementMode::SiloSelection:
        return kind == K::SiloSelection;
    default:
        return false;
    }
}

// The control of item `index` the marker frames; nullptr when its family has
// none or the control was not created.
MimicElementRecord* MarkedControl(PlantContext& plant, int index, qint16 mode)
{
    if (plant.mimic.Layout == nullptr)
        return nullptr;
    // A process device is framed only while its object exists.
    if ((mode == ElementMode::GrainRegulator || mode == ElementMode::Humidifier) && !plant.devices.Find(index))
        return nullptr;
    MimicElementRecord* control = plant.mimic.Layout->Element(index);
    if (control == nullptr)
        return nullptr;
    return IsControlOf(mode, control->Kind) ? control : nullptr;
}

}  // namespace

void ShowSensorRepairMarkers(PlantContext& plant)
{
    const Tables& t = plant.tables;
    for (int i = 1; IsEquipIndex(t, i); ++i) {
        if (t.Equip[static_cast<size_t>(i)].InUse != 0 && HasSensorInRepair(t, i))
            ShowRepairMarker(plant, i);
    }
}

bool ShowRepairMarker(PlantContext& plant, int index)
{
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return false;
    ElementDisplayRecord* element = plant.mimic.Element(index);
    if (element == nullptr || element->RepairMarker.Loaded)
        return false;
    element->RepairMarker = RepairMarkerRecord {};
    element->RepairMarker.Loaded = true;
    element->RepairMarker.Behind = true;

    const qint16 mode = t.Equip[static_cast<size_t>(index)].Mode;
    MimicElementRecord* control = MarkedControl(plant, index, mode);
    if (control == nullptr)
        return true;
    PlaceRepairMarker(plant, ControlTwips(plant.mimic, *control, index), index);
    // A framed value output takes input in its text box.
    if (mode == ElementMode::PutValue)
        control->Enabled = true;
    return true;
}

void PlaceRepairMarker(PlantContext& plant, const QRect& control, int index)
{
    ElementDisplayRecord* element = plant.mimic.Element(index);
    if (element == nullptr)
        return;
    RepairMarkerRecord& marker = element->RepairMarker;
    marker.Twips = QRect(control.left() - MarkerOffset, control.top() - MarkerOffset, control.width() + MarkerGrowth,
        control.height() + MarkerGrowth);
    marker.Visible = true;
}

}  // namespace granary
