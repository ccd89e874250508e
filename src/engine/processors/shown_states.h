#pragma once
// The state pictures an item shows (EquipStateRecord::ShownState) and the
// channel flag that switches an item off on its alarm, as the item
// processors of the scan share them.
#include <QtGlobal>

namespace granary {

// Chan(0).Flags: switch the item off when it fails (a starter, a start or a
// sensor alarm).
inline constexpr qint16 OffOnAlarmFlag = 0x2000;

namespace Shown {
inline constexpr qint16 Normal = 1;  // off, nothing to report
inline constexpr qint16 Off = Normal;
inline constexpr qint16 ByHand = 2;
inline constexpr qint16 Failure = 3;
inline constexpr qint16 Repair = 4;
inline constexpr qint16 Selected = 5;
inline constexpr qint16 Preparing = 6;
inline constexpr qint16 InRoute = 7;
inline constexpr qint16 Remote = 8;
inline constexpr qint16 Sensor = 9;
inline constexpr qint16 Rule = 11;
}  // namespace Shown

}  // namespace granary
