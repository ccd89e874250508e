#pragma once
// The node lists in the folder CONTROLL of the data folder (counter.ini,
// pulse.ini, scales.ini, scales1.ini, stroke.ini), and the check digit of the
// 13-digit barcode cards read at the unloading platforms.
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

// EAN-13: digit 12 (ASCII) is the check digit of digits 0..11, each taken as
// the low four bits of its character.
bool CheckEanDigit(const std::array<quint8, 13>& code);

}  // namespace granary
