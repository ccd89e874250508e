#pragma once
// Zeroes the shared simulated-channel file of the plant's demonstration
// stations (every controller and card), so that they all start from a
// plant with no input set.
#include <QString>

namespace granary {

// debug_canal_status.bin in `sharedFolder`: 32 controllers x 16 cards of
// zero words, replaced whole. False without a folder or when it cannot be written.
bool ResetDebugChannelStatus(const QString& sharedFolder);

}  // namespace granary
