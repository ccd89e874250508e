// The bin-block file on arbitrary bytes: it is read whole or refused, never
// read outside the input, and what is read is read the same once written
// again.
#include "silos/bin_blocks.h"

#include <cstdlib>
#include <vector>

using namespace granary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BinBlockRecord> blocks;
    qint64 offset = -1;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!UnpackBinBlocks(bytes, blocks, &offset)) {
        if (offset < 0 || offset > qint64(size) || !blocks.empty())
            std::abort();
        return 0;
    }
    const QByteArray again = PackBinBlocks(blocks);
    std::vector<BinBlockRecord> back;
    if (!UnpackBinBlocks(again, back) || PackBinBlocks(back) != again)
        std::abort();
    return 0;
}
