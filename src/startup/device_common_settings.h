#pragma once
// The few keys of the process-device settings file that windows outside the
// process devices use.
#include "model/settings.h"

namespace granary {

// Reads <projectBase>_Devices.ini [Common]: ShowRichExpressionsFlag, LogDBOn
// and ChiefPassword. A missing file or key leaves the defaults; nothing is
// written back.
void ReadDeviceCommonSettings(const QString& projectBase, DeviceCommonSettings& settings);

}  // namespace granary
