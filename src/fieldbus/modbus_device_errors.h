#pragma once
// Error texts of the Modbus motor-control units of elevators and conveyors:
// bit k (0..14) of the unit's error word is text k + 1; the unit keeps the
// word in its holding register 134, which a cyclic read of the Modbus RTU
// link brings into ModbusRegB.
#include <QString>
#include <QStringList>

namespace granary {

struct EquipRecord;
struct Images;

inline constexpr int ModbErrorRegister = 134;

// The table of texts: 0 "нет ошибки", 1..15 one per error bit.
const QStringList& ModbErrorTexts();

// Text of the lowest error bit set in the word of the item's device
// (Chan(0).Controller); "" for no error, a word with only bit 15 set, or a
// device outside 1..52, whose word the images do not hold.
QString ModbErrorText(const Images& images, const EquipRecord& equip);

}  // namespace granary
