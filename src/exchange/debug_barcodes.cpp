/*
 * Outside work mode, copies four built-in digit strings into the platform code image and marks
 * their readers busy; in work mode the images stay untouched.
 */
#include "exchange/debug_barcodes.h"

#include "model/images.h"

#include <array>

namespace granary {

void InitDebugBarcodes(bool workMode, Images& images)
{
    if (workMode)
        return;
    // Reader 1 gets twelve digits; its thirteenth keeps what it held.
    const std::array<const char*, 4> samples = { "1011112233000", "202222112200", "9103333113300", "4018993404787" };
    for (int reader = 0; reader < 4; ++reader) {
        const char* digits = samples[size_t(reader)];
        // The cells receive character codes, not numbers: '1' is stored as 49.
        for (int k = 0; digits[k] != '\0' && k < PlatformDigits; ++k)
            images.PlatformCode.Set(quint8(digits[k]), reader, k);
        images.PlatformBusy[size_t(reader)] = true;
    }
}

}  // namespace granary
