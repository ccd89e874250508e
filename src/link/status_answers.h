#pragma once
// Answers of type 4 (I/O and status reads) and type 6 (network polling of
// input images and counters): they fill the images and value tables that the
// next scan and the dialogs read. Neither sends anything.
#include "link/answer_targets.h"

namespace granary {

void RxStatusFrame(const QByteArray& frame, AnswerTargets& t);
void RxBlockFrame(const QByteArray& frame, AnswerTargets& t);

}  // namespace granary
