/*
 * Sends the chosen bell zone to the two bell outputs, one frame each and bell 1 first, passing
 * over a bell without a complete address.
 */
#include "startup/bell_phase.h"

#include "plant/plant_context.h"
#include "startup/station_runtime.h"

namespace granary {

namespace {

bool Valid(quint8 controller, quint8 card, quint8 channel)
{
    // A zero in one part is enough to make the address unset.
    return controller > 0 && card > 0 && channel > 0;
}

}  // namespace

void SendBellPhase(const PlantContext& plant, const StartupState& b, quint8 zone)
{
    // Positions count from 0 and the frame's code from 1, so position 12 goes out as 13.
    const int code = zone + 1;
    if (Valid(b.Bell1Contr, b.Bell1Card, b.Bell1Chan))
        plant.SendFrame({ b.Bell1Contr, 4, 0, 4, 99, 0, b.Bell1Card, b.Bell1Chan, code });
    if (Valid(b.Bell2Contr, b.Bell2Card, b.Bell2Chan)) {
        const int sameController = b.Bell2Contr == b.Bell1Contr ? 1 : 0;
        plant.SendFrame({ b.Bell2Contr, 4, 0, 4, 99, sameController, b.Bell2Card, b.Bell2Chan, code });
    }
}

}  // namespace granary
