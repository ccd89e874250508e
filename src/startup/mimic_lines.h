#pragma once
// The mimic's connecting lines: `<ProjectBase>.lis` holds one 40-byte header
// per line, `<ProjectBase>.lin` nine 8-byte points per line.
#include "model/mimic_lines_table.h"

#include <QString>

namespace granary {

inline constexpr int MimicLineRecordSize = 40;
inline constexpr int MimicPointRecordSize = 8;

// Loads lines 0..mimicLineCount - 1 of a table the plan load has sized. A
// missing or short file leaves the lines it lacks empty. A line whose point
// count is not 0..9 (negative counts draw nothing and are kept) ends the load
// there; that line and the later ones stay empty.
void LoadMimicLines(const QString& projectBase, qint16 mimicLineCount, MimicLineTable& table);

}  // namespace granary
