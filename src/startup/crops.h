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

}  // namespace granary
