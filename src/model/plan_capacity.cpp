/*
 * Turns the raw numbers of the plan header into table sizes, or into an operator message when a
 * number is unacceptable. Each check returns either a value or a refusal text, and
 * PlanLayoutFromHeader passes on the first refusal it meets.
 */
#include "model/plan_capacity.h"

#include "model/equip_record.h"

#include <algorithm>
#include <limits>

namespace granary {

namespace {

bool FitsInt16(qint32 v)
{
    return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
}

QString CapacityRefusal(qint32 code)
{
    return QStringLiteral("ФАЙЛ ПЛАНА: НЕДОПУСТИМЫЙ КОД ЕМКОСТИ %1 (ДОПУСТИМЫ 511, 767, 1023)! "
                          "ОБОРУДОВАНИЕ НЕ ЗАГРУЖЕНО!")
        .arg(code);
}

}  // namespace

PlanCheck<PlanCapacity> CapacityFromCode(qint32 capacityCode)
{
    // Must precede the narrowing cast: 66303 would otherwise wrap to 767 and pass as a valid code.
    if (!FitsInt16(capacityCode))
        return { std::nullopt, CapacityRefusal(capacityCode) };
    const auto code = static_cast<qint16>(capacityCode);
    if (code == 767 || code == 1023)
        return { PlanCapacity { code, 1024, 1024 }, {} };
    // Zero, negative codes and 1024 upwards all land here; what remains below, such as 600, is
    // refused.
    if (code < 512 || code > 1023)
        return { PlanCapacity { 511, 512, 512 }, {} };
    return { std::nullopt, CapacityRefusal(capacityCode) };
}

PlanCheck<qint16> MimicLineCountFrom(qint32 lineCount)
{
    if (!FitsInt16(lineCount)) {
        return { std::nullopt,
            QStringLiteral("ФАЙЛ ПЛАНА: НЕДОПУСТИМОЕ ЧИСЛО ЛИНИЙ %1! ОБОРУДОВАНИЕ НЕ ЗАГРУЖЕНО!").arg(lineCount) };
    }
    // For example, 100 becomes 256 and 600 becomes 512.
    return { static_cast<qint16>(std::clamp<qint32>(lineCount, 256, 512)), {} };
}

PlanCheck<PlanLayout> PlanLayoutFromHeader(const PlanHeaderRecord& header)
{
    const PlanCheck<qint16> lines = MimicLineCountFrom(header.LineCount);
    // With both values bad, the operator sees only the line count message.
    if (!lines.Value)
        return { std::nullopt, lines.Refusal };
    const PlanCheck<PlanCapacity> capacity = CapacityFromCode(header.CapacityCode);
    if (!capacity.Value)
        return { std::nullopt, capacity.Refusal };
    return { PlanLayout { *lines.Value, *capacity.Value }, {} };
}

}  // namespace granary
