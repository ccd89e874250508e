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

    virtual void ShowLinkStateIndicator(PlantContext& form, int index);
    virtual void ProcessBellCheck(PlantContext& form, int index);
    virtual void ShowValveState(PlantContext& form, int index);
    virtual void ProcessSensorPanel(PlantContext& form, int index);
    virtual void ShowSensorElementState(PlantContext& form, int index);
    virtual void ShowScaleGatePicture(PlantContext& form, int index);
    virtual void ProcessFlapPicture(PlantContext& form, int index);
    virtual void ProcessMotor(PlantContext& form, int index);
    virtual void ProcessPlatform(PlantContext& form, int index);
    virtual void ShowPlatformTip(PlantContext& form, int index);
    virtual void SuperviseCounterFlow(PlantContext& form, int index);
    virtual void ProcessFlap(PlantContext& form, int index);
    virtual void ProcessGate(PlantContext& form, int index);
    virtual void ProcessFan(PlantContext& form, int index);
    virtual void ProcessTubePosition(PlantContext& form, int index);
    virtual void ProcessFlap3(PlantContext& form, int index);
    virtual void ProcessAnalogChannel(PlantContext& form, int index);
    virtual void ProcessGateTubePosition(PlantContext& form, int index);
    virtual void ProcessTextField(PlantContext& form, int index);
    virtual void ProcessPulseButton(PlantContext& form, int index);
    virtual void ProcessRegulator(PlantContext& form, int index);
    virtual void RegisterInverter(PlantContext& form, int index, int number);
    virtual void ShowScaleTotal(PlantContext& form, int index);
    virtual void ProcessGroupSwitch(PlantContext& form, int index);
    virtual void ShowDosingSum(PlantContext& form, int index);
    virtual void UpdateDeviceEquipState(PlantContext& form, int index);
};

// One item of the scan. `index` must be a slot of the equipment table.
void DispatchEquip(PlantContext& form, ElementProcessors& processors, int index);

}  // namespace granary
