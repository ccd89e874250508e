#pragma once
// RouteOn.txt in the program folder: which machines the route just composed
// uses, for an outside program. Replaced whole each time, so the reader never
// sees half a list.
#include <QString>
#include <QStringList>
#include <optional>

namespace granary {

// The file's lines from the route's names as the route building joins them
// (";" before every name, so the first piece is the empty line), after the
// variant number " n " when the route was composed or switched to a variant.
QStringList RouteOnLines(std::optional<int> variant, const QString& joinedNames);
// Each line ending CR LF, in cp1251. False when it cannot be written.
bool WriteRouteOnFile(const QString& programFolder, const QStringList& lines);

}  // namespace granary
