#pragma once
// Prepared controller frames that the bells and the start signal send.
#include <QByteArray>

namespace granary {

struct PlantContext;

// Queues a prepared controller frame (bells, start signal) twice: the outputs
// it switches do not answer, so a lost frame would go unnoticed. A frame of
// fewer than two bytes is not sent.
void SendTwice(PlantContext& plant, const QByteArray& frame);

}  // namespace granary
