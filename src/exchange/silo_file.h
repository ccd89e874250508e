#pragma once
// The silo file <ProjectBase>.syl: records 1..36 hold the silo groups 0..35.
#include "model/silo_groups.h"

#include <QString>

namespace granary {

// Reads the 36 groups, each cleared before it is read; a missing file or
// records past its end leave empty groups.
void LoadSiloFile(const QString& projectBase, SiloGroupTable& groups);

}  // namespace granary
