#pragma once
// State displays of the machine family: the state picture and colour of a
// machine's picture element, the colours of a fan element, and the position
// picture of a valve shown as a picture. Each writes the element's display
// record and the lamps of the hardware panel; none touches a widget.
namespace granary {

struct PlantContext;

// Machine picture states 1..12: 1 normal, 2 by hand, 3 failure, 4 repair,
// 5 selected, 6 preparing, 7 in a route, 8 remote, 9 sensor, 10 empty,
// 11 rule, 12 bell. Stores the state shown in ShownState: 4 for an item in
// repair, 11 for 12, 1 for anything outside 1..12; 5 and 6 are not shown over
// 7 and 2. Fans go to ShowVentState, valves shown as pictures to ShowFlapPicture.
void ShowMotorState(PlantContext& plant, int index, int state);
// Fan states 1..9 (9 a sensor trip, coloured and kept as a failure, 3).
// Stores the state shown in ShownState; 5 and 6 are not shown over 7 and 2,
// and a state outside 1..9 keeps it.
void ShowVentState(PlantContext& plant, int index, int state);
// Valve position picture from the position the scan read (RunState): 1
// closed, 2 open, anything else undefined. ShownState and lamps stay.
void ShowFlapPicture(PlantContext& plant, int index);

}  // namespace granary
