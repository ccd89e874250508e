#pragma once
// Settings and state of the Modbus links that the main cycle and the input
// images read.
#include <QtGlobal>

namespace granary {

struct ModbusLinkOptions
{
    // "NetLabels" of the Modbus RTU settings: the network labels follow the
    // Modbus RTU link, and the main cycle sends no broadcast status frame.
    bool NetLabels = false;
    // Offsets added to coil and discrete-input addresses (Modbus RTU settings).
    qint16 CoilRegShift = 0;
    qint16 InpRegShift = 0;
    // The Modbus ASCII link has read its settings.
    bool ModbusAscReady = false;
};

}  // namespace granary
