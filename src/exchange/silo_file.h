#pragma once
// The silo file <ProjectBase>.syl: records 1..36 hold the silo groups 0..35.
#include "model/silo_groups.h"

#include <QString>

namespace granary {

// Reads the 36 groups, each cleared before it is read; a missing file or
// records past its end leave empty groups.
void LoadSiloFile(const QString& projectBase, SiloGroupTable& groups);

// Rewrites the whole record of group `index` (0..35) in place, the rest of the
// file kept byte for byte; a shorter file is first filled with empty records.
// The file is replaced in one step, so a failed write leaves no half record.
// False when the index is out of range or the file cannot be written.
bool SaveSiloGroup(const QString& projectBase, int index, const SiloGroupRecord& group);

}  // namespace granary
