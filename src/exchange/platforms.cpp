#include "exchange/platforms.h"

namespace granary {

// No card has been read at a platform until the intake delivers one.
void ProcessPlatform(PlantContext&, int)
{
}
void ShowPlatformTip(PlantContext&, int)
{
}

}  // namespace granary
