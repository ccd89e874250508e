#pragma once
// The input images as the scan reads them: the controllers' packed input words
// and bytes unpacked into one byte per input, and each item's eight inputs
// copied from its channel table into its run state.
namespace granary {

struct PlantContext;

// InputWords -> InputBits for the controllers, cards and channels of the
// controller table (bounded by the image).
void UnpackInputBits(PlantContext& plant);
// InputBytes2 -> InputBits2 for the boards of the second TCP branch; channel 0
// is the most significant bit of a card's byte.
void UnpackInputBits2(PlantContext& plant);
// Reads the inputs of channel rows 0..7 of item `index` into its InBits.
void ReadEquipInputs(PlantContext& plant, int index);

}  // namespace granary
