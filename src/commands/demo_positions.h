#pragma once
// Demonstration positions of flaps, three-position flaps, rotating pipes, tube
// gates and the tripper trolley: the position inputs the mechanism would
// report. FlapLeft and FlapRight also move the virtual flaps and gates (items
// without inputs) in both modes.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Flap or gate to the left (gate: closed) or right (gate: open) position.
void FlapLeft(PlantContext& plant, int index);
void FlapRight(PlantContext& plant, int index);
// Three-position flap: channels 4 to 7.
void Flap3Left(PlantContext& plant, int index);
void Flap3Right(PlantContext& plant, int index);
void Flap3Down(PlantContext& plant, int index);

// Sets (on non-zero) or releases a position of a rotating pipe or a tube gate;
// the other positions of its pipe (TechNum "pipe.position") are released.
void SelectTubePosition(PlantContext& plant, int index, quint8 on);
void SelectTubeGatePosition(PlantContext& plant, int index, quint8 on);
void SelectCodedTubePosition(PlantContext& plant, int index, quint8 on);
void SelectTubePositionFeedback(PlantContext& plant, int index, quint8 on);
void SelectModbusTubePosition(PlantContext& plant, int index, quint8 on);

// Tripper trolley: the position the operator chose for tripper `index`
// becomes the input word of the item that carries the trolley position.
void SetTrolleyPosition(PlantContext& plant, int index);

// Pipe (group) and position numbers of a TechNum "g.p"; 0 where a part is not a number.
int TubeGroup(const QString& techNum);
int TubePosition(const QString& techNum);

}  // namespace granary
