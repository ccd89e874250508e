/*
 * Judges a controller address by kind, from a fixed controller limit and the controller table's
 * card and channel limits; the plant overload only supplies that table.
 */
#include "plant/io_address.h"

#include "model/controller_record.h"
#include "model/tables.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

constexpr int HighestController = 31;

bool IsByte(int value)
{
    return value >= 0 && value <= 255;
}

}  // namespace

qint16 CheckIoAddress(const ControllerTable& controllers, int controller, int card, int channel, int kind)
{
    // Kind 3 sets no card range, yet the card must still be a byte: 0 passes, 300 gives -1.
    const bool bytes = IsByte(controller) && IsByte(card) && IsByte(channel);
    switch (kind) {
    case IoAddressKind::ControllerIo:
        return bytes && controller >= 1 && controller <= HighestController && card >= 1
                && card <= controllers.MaxNumSlots && channel >= 1 && channel <= controllers.MaxNumChannInSlot
            ? 1
            : -1;
    case IoAddressKind::ControllerChannel:
        return bytes && controller >= 1 && controller <= HighestController && channel != 0 ? 1 : -1;
    // Reached even with values outside 0..255, so 0 says nothing about the address.
    default:
        return 0;
    }
}

qint16 CheckIoAddress(const PlantContext& plant, int controller, int card, int channel, int kind)
{
    return CheckIoAddress(plant.tables.Controllers, controller, card, channel, kind);
}

}  // namespace granary
