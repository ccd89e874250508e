#pragma once
// The traces an operator's command on one element leaves: a line in the
// daily log (the element's 32-character name followed at once by the command
// text, with the time) and a record in the equipment-event archive; and the
// repair mark that survives a restart in the plan file.
#include <QString>

namespace granary {

struct PlantContext;

// Event codes of the operator's commands in the equipment-event archive.
namespace OperatorEvent {
inline constexpr int Machine = 0;  // machines, taps, pipes and repair marks
inline constexpr int Gate = 4096;  // gates and flaps
inline constexpr int Off = 1;  // off or close
inline constexpr int On = 2;  // on or open
inline constexpr int IntoRepair = 4;
inline constexpr int OutOfRepair = 8;
}  // namespace OperatorEvent

// Command texts as the log shows them.
namespace CommandText {
inline constexpr const char* Off = "КОМАНДА: ВЫКЛЮЧИТЬ";
inline constexpr const char* On = "КОМАНДА:ВКЛЮЧИТЬ";
inline constexpr const char* Repair = "КОМАНДА:РЕМОНТ";
inline constexpr const char* OutOfRepair = "КОМАНДА:СНЯТЬ С РЕМОНТ";
inline constexpr const char* GateOutOfRepair = "КОМАНДА:СНЯТЬ С РЕМОНТА";
inline constexpr const char* Open = "КОМАНДА:ОТКРЫТЬ";
inline constexpr const char* Close = "КОМАНДА:ЗАКРЫТЬ";
inline constexpr const char* SetPosition = "КОМАНДА:УСТАНОВИТЬ ПОЗИЦИЮ";
}  // namespace CommandText

// Picture states the commands draw.
namespace CommandPicture {
inline constexpr int Norm = 1;
inline constexpr int Repair = 4;
inline constexpr int GateRepair = 5;
inline constexpr int Bell = 12;
}  // namespace CommandPicture

// Name & text to the daily log, and the event (element, event, state,
// -32000, -32000, 0); the element must be a valid index.
void TraceOperatorCommand(PlantContext& plant, int index, const char* text, int event, int state);
void LogOperatorCommand(PlantContext& plant, int index, const char* text);

// Sets (inRepair) or clears bit 31 of the element's RepairMark, keeping the
// other bits, and rewrites its record in the plan file. A plan that cannot
// be written keeps the mark in memory only (logged).
void StoreRepairMark(PlantContext& plant, int index, bool inRepair);

}  // namespace granary
