// One record of the silo file on arbitrary bytes: short input reads as zeros,
// nothing is read outside the input, the written record is always whole, and
// what is read back from it is written again the same. The numbers (group,
// corps words, silo words and position codes) keep the bytes they were read
// from; only the names pass through their five-character text form.
#include "model/silo_groups.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace granary;

namespace {

bool SameNumbers(const QByteArray& written, const QByteArray& read)
{
    // Each 256-byte section: two words, 28 silo words, 28 codes, then names.
    constexpr int NumbersPerSection = 2 * (2 + 2 * SiloPlaces);
    if (std::memcmp(written.constData(), read.constData(), 2) != 0)
        return false;
    for (int s = 0; s < 3; ++s) {
        const int at = 2 + s * 256;
        if (std::memcmp(written.constData() + at, read.constData() + at, NumbersPerSection) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray written = PackSiloGroupRecord(UnpackSiloGroupRecord(bytes));
    if (written.size() != SiloGroupRecordSize)
        std::abort();
    QByteArray read(bytes.first(std::min<qsizetype>(bytes.size(), SiloGroupRecordSize)).toByteArray());
    read.append(SiloGroupRecordSize - read.size(), '\0');
    if (!SameNumbers(written, read))
        std::abort();
    if (PackSiloGroupRecord(UnpackSiloGroupRecord(written)) != written)
        std::abort();
    return 0;
}
