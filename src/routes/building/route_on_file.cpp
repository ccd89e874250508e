/*
 * Turns a variant number and the joined equipment names into lines and hands them to the writer in
 * the exchange module.
 */
#include "routes/building/route_on_file.h"

#include "exchange/route_on_file.h"
#include "plant/plant_context.h"

#include <QStringList>

namespace granary {

QString PrintedNumber(int value)
{
    // The sign takes the first place: 7 gives " 7 " and -3 gives "-3 ".
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(qAbs(value)) + QLatin1Char(' ');
}

bool WriteRouteOnFile(const PlantContext& plant, std::optional<int> variant, const QString& names)
{
    // Without a program folder there is no place for the file.
    if (plant.programFolder.isEmpty())
        return false;
    QStringList lines = RouteOnLines(std::nullopt, names);
    if (variant)
        lines.prepend(PrintedNumber(*variant));
    return WriteRouteOnFile(plant.programFolder, lines);
}

}  // namespace granary
