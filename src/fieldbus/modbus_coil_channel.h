#pragma once
// Coil write of any channel row of an item on the Modbus RTU bus: the two
// drive outputs of gates and flaps switched by coils.
#include <QtGlobal>

namespace granary {

struct EquipRecord;
struct ModbusRtuRequests;

// Function 5 to device Chan(row).Controller, coil Chan(row).Card x 16 + the bit
// number of the mask Chan(row).Channel: FF 00 for a non-zero command (which
// becomes 255), 00 00 for 0. A row outside 0..11, a device outside 1..247 or a
// coil beyond 16 bits queues nothing.
void MotorCOIL_ON_OFF_Chann(ModbusRtuRequests& queue, const EquipRecord& equip, int row, quint8& command);

}  // namespace granary
