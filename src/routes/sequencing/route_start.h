#pragma once
// Between the operator's start command and the route sequencer: the check of
// the route's machines for tripped sensors and drive errors, and the start
// with its warning signal, which arms the sequencer.
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Most faults a check lists; further faulty machines are left out of the lists.
inline constexpr int StartCheckFaultLimit = 128;
inline constexpr int StartFaultLimit = 24;

// 1 when no machine of route `route` (0-based) is faulty; -1 when one is: the
// fault window's caption and lists are filled (not shown).
qint16 CheckRouteStart(PlantContext& plant, int route);

// The confirmed start: checks the machines once more (StartSensorFault 1 and
// the fault lists filled when a sensor is tripped), switches off reversible
// machines that run the wrong way, and unless only the checks were asked,
// arms the sequencer with the warning bell.
void StartRouteWithSignal(PlantContext& plant, int route);

// The text of the item's tripped sensor (trimmed, empty without one).
QString TrippedSensorText(const PlantContext& plant, int index);
// The same, and the item is drawn as failed (state 9).
QString MarkSensorFailure(PlantContext& plant, int index);

}  // namespace granary
