#pragma once
// The shared debug file "debug_canal_status.bin" of the stations of one plant:
// the simulated input words of the controllers, so that the demonstration
// stations of a plant share one simulated plant. Record (controller - 1) x 16
// + (card - 1) + 1 holds the 4-byte input word of that card, low byte first.
#include <QString>

namespace granary {

struct Images;

inline constexpr int DebugChannelCards = 16;  // cards per controller in the file

// Writes the input word of (controllerIndex, cardIndex), both 0-based, into its
// record of the file in `sharedFolder`, in place. Cards beyond the file's
// sixteen per controller have no record and are not written.
void SaveDebugChannelStatus(const QString& sharedFolder, const Images& images, int controllerIndex, int cardIndex);

}  // namespace granary
