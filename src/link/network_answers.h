#pragma once
// Answers of the network status (type 0), the sensor check and write
// acknowledgements (types 2 and 15), the extended reads (type 11) and the PID
// regulators (type 12).
#include "link/answer_targets.h"

namespace granary {

// Node status table and the caption listing the answering controllers.
void RxGroupFrame(const QByteArray& frame, AnswerTargets& t);
// Colours of the group label and of one label per controller of the network list.
void RxGroupLevels(const QByteArray& frame, AnswerTargets& t);
void RxSensorAck(const QByteArray& frame, AnswerTargets& t);
void RxSensorWriteAck(const QByteArray& frame, AnswerTargets& t);
void RxFilterFrame(const QByteArray& frame, AnswerTargets& t);
void RxParamFrame(const QByteArray& frame, AnswerTargets& t);

}  // namespace granary
