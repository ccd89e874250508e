#pragma once
// RouteOn.txt in the program folder: the equipment of the route created or
// changed last, for outside programs. Line 1 the variant number (left out by
// the "++" command), line 2 empty, then one equipment name per line.
#include <QString>
#include <optional>

namespace granary {

struct PlantContext;

// The variant number as a formatted print writes it: a blank (or the minus
// sign), the digits and a trailing blank.
QString PrintedNumber(int value);

// Replaces RouteOn.txt whole (cp1251, CR LF after every line); `names` is the
// text of RouteEquipNames. False when the file cannot be written or the
// plant has no program folder.
bool WriteRouteOnFile(const PlantContext& plant, std::optional<int> variant, const QString& names);

}  // namespace granary
