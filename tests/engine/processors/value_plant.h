#pragma once
// A plant for the value elements (analog channels, regulators, text fields,
// value displays): 100 ms cycles after start-up, the label records of the
// mimic, and the frames the scan queues for the controllers.
#include "support/plant_fixture.h"

#include "plant/element_modes.h"
#include "model/equip_kinds.h"

namespace granary::test {

struct ValuePlant : PlantFixture
{
    ValuePlant()
    {
        cycle.CycleTimeMs = 100;
        cycle.TimerInterval = 100;
        cycle.FirstCycle = false;
    }

    // What the element's label shows; a null text while nothing was written.
    QString Caption(int index) { return mimic.Element(index)->Caption; }
    qint32 BackColor(int index) { return mimic.Element(index)->BackColor; }

    PlantContext ctx = Context();
};

}  // namespace granary::test
