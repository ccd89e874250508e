#pragma once
// Hands each received controller frame to the interpreter of its type, and
// marks the link as alive. The serial receiver and the TCP links share it, so
// an answer has the same effect whatever carried it.
#include "link/answer_targets.h"

namespace granary {

class Crs232Rx;

// One frame of header and data (no check bytes). Frames shorter than a header
// are dropped without counting as link activity; unknown types only count.
void DispatchFrame(const QByteArray& frame, AnswerTargets& t);

// Takes the oldest frame of the receiver and dispatches it.
void ProcessRxFrame(Crs232Rx& rx, AnswerTargets& t);

}  // namespace granary
