#pragma once
// Sample barcode cards for the demonstration mode: the first four unloading
// platforms start with a card read, so the intake can be tried without readers.
namespace granary {

struct Images;

// Fills readers 0..3 with their sample digits and marks them busy; does
// nothing in work mode.
void InitDebugBarcodes(bool workMode, Images& images);

}  // namespace granary
