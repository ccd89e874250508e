#pragma once
// Project names that switch site-specific behaviour on.
#include <QString>

namespace granary {

// The plant with three tripper cars and the truck and wagon intake server on
// port 17000. Its project files have been issued under two names; both select
// the same additions (site tables, the intake link, the tripper positions).
inline bool IsIntakeSiteProject(const QString& projectName)
{
    return projectName == QStringLiteral("мелькаторн") || projectName == QLatin1String("doridazuru");
}

}  // namespace granary
