#pragma once
// The bin blocks of the silo-selection elements, <ProjectBase>_BinBlocks.bin:
// which silos each selection element may fill.
#include <QString>

namespace granary {

struct BinBlockLinks
{
    QString BinBlocksFile;  // <ProjectBase>_BinBlocks.bin
    qint32 BinBlockMax = -1;  // highest block read, -1 = none
};

// Names the file; no block is loaded yet.
void InitBinBlocksPath(const QString& projectBase, BinBlockLinks& links);

// Late in the start-up, once the mimic is built: links the silo-selection
// elements to their blocks. A plan without silo-selection elements, or a
// project without the file, links nothing.
void LinkBinBlocks(int siloSelectionCount, BinBlockLinks& links);

}  // namespace granary
