#pragma once
// The project's bell files: `<ProjectBase>.bel` (24 extra bell outputs),
// `<ProjectBase>_bellcoll.txt` (the bell list) and `<ProjectBase>_startphase.txt`
// (the start-signal outputs). A missing file leaves its table as it was.
#include "model/bell_tables.h"

#include <QString>

namespace granary {

// Records 1..24 of `.bel`, four bytes each, into BellExtra.
void ReadBells(const QString& projectBase, BellTables& bells);

// The bell list. Each line "label,number,controller,card,channel" (a "№"
// counts as a comma) sets entry number - 1; the frames are built from the
// entries set, in bell-number order. Lines that are short, not bytes, number
// a bell outside 1..24, or give an output the frame's card/channel byte cannot
// hold are skipped.
void ReadDataBell(const QString& projectBase, BellTables& bells);

// The start-signal list, read the same way into StartSignalTable.
void ReadDataStartChann(const QString& projectBase, BellTables& bells);

}  // namespace granary
