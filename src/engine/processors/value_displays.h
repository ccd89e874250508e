#pragma once
// Scale-gate pictures, scale totals and dosing sums.
namespace granary {

struct PlantContext;

// Machine element flagged as a scale gate.
void ShowScaleGatePicture(PlantContext& form, int index);
// Scale-total element.
void ShowScaleTotal(PlantContext& form, int index);
// Dosing-sum element.
void ShowDosingSum(PlantContext& form, int index);

}  // namespace granary
