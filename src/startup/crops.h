#pragma once
// The crop list culture.txt in the data folder: one crop a line, "name;short
// name". A missing file is first written with the default list.
#include "model/crop_table.h"
#include "model/settings.h"

#include <QStringList>

namespace granary {

// The lines written when the project has no crop list yet.
QStringList DefaultCropLines();

// Fills the table from the first 64 lines of the file (creating it with the
// default list when missing); a line without ';' counts but leaves its entries
// empty. A file that cannot be read or written leaves no crops.
void LoadCrops(const FolderSettings& folders, CropTable& crops);

// Appends a crop to the table and to culture.txt (the file is replaced as a
// whole, so a reader never sees half a line). An empty short name stands for
// the name. Refused, with the text to show, when the table is full or a name
// holds the separator ";" or a line break; an empty name adds nothing.
struct CropAddResult
{
    bool Added = false;
    QString Refusal;  // empty when added or when there was nothing to add
};
CropAddResult AddCrop(const FolderSettings& folders, CropTable& crops, const QString& name, const QString& shortName);

// The crop check switch of the plan header (record 1, byte 12): rewrites
// record 1 of the plan file with every other byte as read; false when the
// plan could not be rewritten.
bool SaveCropControl(const QString& planPath, bool enabled);
// The start-up takes a switch stored in the plan header: 1 turns the crop
// check on in addition to control.ini.
void ReadCropControl(const QString& planPath, Settings& settings);

}  // namespace granary
