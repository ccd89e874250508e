#include "silos/bin_blocks.h"

#include <QFileInfo>

namespace granary {

void InitBinBlocksPath(const QString& projectBase, BinBlockLinks& links)
{
    links.BinBlockMax = -1;
    links.BinBlocksFile = projectBase + QStringLiteral("_BinBlocks.bin");
}

void LinkBinBlocks(int siloSelectionCount, BinBlockLinks& links)
{
    if (siloSelectionCount <= 0)
        return;
    if (links.BinBlocksFile.isEmpty() || !QFileInfo(links.BinBlocksFile).isFile())
        return;
    // The blocks themselves are read by the silo-selection panels, which
    // this station does not offer yet; the selections keep no blocks.
}

}  // namespace granary
