#include "routes/building/route_on_file.h"

#include "plant/plant_context.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"

#include <QStringList>

namespace granary {

QString PrintedNumber(int value)
{
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(qAbs(value)) + QLatin1Char(' ');
}

bool WriteRouteOnFile(const PlantContext& plant, std::optional<int> variant, const QString& names)
{
    QString text;
    if (variant)
        text += PrintedNumber(*variant) + QStringLiteral("\r\n");
    for (const QString& part : names.split(QLatin1Char(';')))
        text += part + QStringLiteral("\r\n");
    // Without a program folder there is no place for the file.
    if (plant.programFolder.isEmpty())
        return false;
    return ReplaceFileAtomically(plant.programFolder + QStringLiteral("/RouteOn.txt"), ToCp1251(text));
}

}  // namespace granary
