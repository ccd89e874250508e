#pragma once
// The single discrete output write of the command layer, on whatever
// transport its controller uses, and the node poll request.
#include "plant/frame_send.h"  // SendTwice

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Switches output (node, module, channel) on (value non-zero, sent as given)
// or off. `index` is the commanded item, 0 when there is none: items of the
// second branch go to its link. Otherwise the controller's protocol decides:
// 0 the controllers' own frame (twice), 4 a Modbus TCP coil write; with the OPC
// client in use an OPC bit write goes out as well. A zero address sends nothing.
void WriteOutput(PlantContext& plant, int node, int module, int channel, int value, int index);

// The Modbus TCP write-single-coil request of the master's queue: twelve byte
// values "c,0,0,0,0,6,1,5,hi,lo,255,0" (on) or "...,0,0" (off), c the
// controller's 0-based index. Empty when the coil address does not fit 16 bits.
QString ModbusTcpCoilRequest(int controllerIndex, int coil, bool on);

// Poll request of the controller at `address`: [224, 1, 0, 6, 2, address].
void SendGroupCommand(PlantContext& plant, int address);


}  // namespace granary
