#pragma once
// The connecting lines of the mimic (conveyor paths, pipes) as segments
// between their points.
#include "mimic/display_record.h"
#include "model/mimic_lines_table.h"

namespace granary {

// Makes the segments of every mimic line: for line n, segment j
// (1 .. PointCount - 1) joins points j and j + 1, in the line's colour when
// ColorSet is non-zero, else grey. Earlier segments are dropped. A line of
// one point, or of a count outside 1..9, has no segment.
void CreateAllLineLinks(MimicElements& plant, const MimicLineTable& lines);
// Makes the segments of line `line` (0-based) anew, in its own colour or
// grey. Segments are named by line and segment number, so a line of any
// point count has room for all of them.
void CreateLineLinks(MimicElements& plant, const MimicLineTable& lines, int line);

}  // namespace granary
