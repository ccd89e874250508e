/*
 * Widens a prepared byte frame to integers for the plant's sender.
 */
#include "plant/frame_send.h"

#include "plant/plant_context.h"

#include <vector>

namespace granary {

void SendTwice(PlantContext& plant, const QByteArray& frame)
{
    if (!plant.sendFrame || frame.size() < 2)
        return;
    std::vector<int> bytes;
    bytes.reserve(static_cast<size_t>(frame.size()));
    // The quint8 cast keeps byte 0xF0 at 240 where char is signed.
    for (const char b : frame)
        bytes.push_back(static_cast<quint8>(b));
    plant.sendFrame(bytes);
    plant.sendFrame(bytes);
}

}  // namespace granary
