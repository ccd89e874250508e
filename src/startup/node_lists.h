#pragma once
// The node lists in the folder CONTROLL of the data folder (counter.ini,
// pulse.ini, scales.ini, scales1.ini, stroke.ini).
#include "model/node_lists.h"
#include "model/settings.h"

#include <QString>
#include <array>

namespace granary {

// Reads one node file: up to 32 lines, each a number; numbers rounding to
// 0..31 are listed, anything else is skipped. A missing file leaves `list`
// as it was.
void ReadNodeList(const QString& path, NodeList& list);

void LoadCounterList(const FolderSettings& folders, NodeLists& lists);
void LoadPulseList(const FolderSettings& folders, NodeLists& lists);
void LoadScalesList(const FolderSettings& folders, NodeLists& lists);  // both weighing files
void LoadStrokeList(const FolderSettings& folders, NodeLists& lists);

}  // namespace granary
