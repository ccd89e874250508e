/*
 * Resets the current and the previous route records together to defaults.
 */
#include "model/commut_records.h"

namespace granary {

void InitCommutRecords(CommutTable& commut)
{
    commut.CommutRoutes.fill(CommutRecord {});
    commut.CommutRoutesPrev.fill(CommutRecord {});
}

}  // namespace granary
