#pragma once
// The per-item step of the scan: the bell-before-start countdown of an item,
// then the processor of its element mode, refined by its picture type, flags,
// the project and, for inverters, its name.
namespace granary {

struct PlantContext;

// The processors an item can be handed to. Each forwards to the processor of
// the same name; a test double overrides them to see which one a slot reaches.
class ElementProcessors
{
public:
    virtual ~ElementProcessors() = default;

    virtual void ShowLinkStateIndicator(PlantContext& plant, int index);
    virtual void ProcessBellCheck(PlantContext& plant, int index);
    virtual void ShowValveState(PlantContext& plant, int index);
    virtual void ProcessSensorPanel(PlantContext& plant, int index);
    virtual void ShowSensorElementState(PlantContext& plant, int index);
    virtual void ShowScaleGatePicture(PlantContext& plant, int index);
    virtual void ProcessFlapPicture(PlantContext& plant, int index);
    virtual void ProcessMotor(PlantContext& plant, int index);
    virtual void ProcessPlatform(PlantContext& plant, int index);
    virtual void ShowPlatformTip(PlantContext& plant, int index);
    virtual void SuperviseCounterFlow(PlantContext& plant, int index);
    virtual void ProcessFlap(PlantContext& plant, int index);
    virtual void ProcessGate(PlantContext& plant, int index);
    virtual void ProcessFan(PlantContext& plant, int index);
    virtual void ProcessTubePosition(PlantContext& plant, int index);
    virtual void ProcessFlap3(PlantContext& plant, int index);
    virtual void ProcessAnalogChannel(PlantContext& plant, int index);
    virtual void ProcessGateTubePosition(PlantContext& plant, int index);
    virtual void ProcessTextField(PlantContext& plant, int index);
    virtual void ProcessPulseButton(PlantContext& plant, int index);
    virtual void ProcessRegulator(PlantContext& plant, int index);
    virtual void RegisterInverter(PlantContext& plant, int index, int number);
    virtual void ShowScaleTotal(PlantContext& plant, int index);
    virtual void ProcessGroupSwitch(PlantContext& plant, int index);
    virtual void ShowDosingSum(PlantContext& plant, int index);
    virtual void UpdateDeviceEquipState(PlantContext& plant, int index);
};

// One item of the scan. `index` must be a slot of the equipment table.
void DispatchEquip(PlantContext& plant, ElementProcessors& processors, int index);

}  // namespace granary
