/*
 * Builds the RouteOn.txt lines and writes them as one cp1251 text in a single replace.
 */
#include "exchange/route_on_file.h"

#include "util/atomic_file.h"
#include "util/cp1251.h"

namespace granary {

QStringList RouteOnLines(std::optional<int> variant, const QString& joinedNames)
{
    QStringList lines;
    if (variant)
        lines << QStringLiteral(" %1 ").arg(*variant);
    // Variant 2 with ";A;B" gives " 2 ", "", "A" and "B"; empty names still give one empty line.
    lines << joinedNames.split(QLatin1Char(';'));
    return lines;
}

bool WriteRouteOnFile(const QString& programFolder, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return ReplaceFileAtomically(programFolder + QStringLiteral("/RouteOn.txt"), ToCp1251(text));
}

}  // namespace granary
