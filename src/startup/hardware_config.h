#pragma once
// The controller, card and channel files the configuration tools prepare:
// `<ProjectBase>_contr.bin`, `_card.bin` and `_chan.bin`, 31 records each
// (record k for controller k). Of them the station uses only the start-phase
// output of each controller, from the card file.
#include "commands/start_phase.h"

#include <QString>

namespace granary {

inline constexpr int CardRecordSize = 45;
inline constexpr int ChanRecordSize = 64;

namespace HardwareConfigResult {
inline constexpr quint8 Read = 0;
inline constexpr quint8 ChanFileMissing = 253;
inline constexpr quint8 CardFileMissing = 254;
inline constexpr quint8 ContrFileMissing = 255;
// A file is there but cannot be opened; the later files are not looked at.
inline constexpr quint8 Unreadable = 1;
}  // namespace HardwareConfigResult

// Checks the three files in order and builds `startPhases` from the card file.
// The first missing file ends the load with its result; the start phases
// exist only when both the controller and the card file are there.
quint8 LoadHardwareConfig(const QString& projectBase, StartPhaseTable& startPhases);

}  // namespace granary
