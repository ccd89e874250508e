#include "interlocks/logic_rules_run.h"

namespace granary {

// A project without loaded rules switches nothing.
void RunSwitchOffRules(PlantContext&)
{
}
void RunSwitchOnRules(PlantContext&)
{
}

}  // namespace granary
