#pragma once
// Unloading platforms on the mimic: the per-scan handling of a platform's
// barcode reader and the tool tips of an automatic unloader.
namespace granary {

struct PlantContext;

// Per-scan handling of an unloading platform (picture type 37).
void ProcessPlatform(PlantContext& plant, int index);
// Tool-tip texts of an automatic unloader's picture (picture type 38).
void ShowPlatformTip(PlantContext& plant, int index);

}  // namespace granary
