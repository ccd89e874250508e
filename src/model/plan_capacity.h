#pragma once
// What the plan header decides for the tables: the slot capacity of the project,
// the base of the equipment codes in route lists, and the mimic line count.
#include <QString>
#include <optional>

namespace granary {

struct PlanHeaderRecord;

struct PlanCapacity
{
    qint16 EquipCount = 0;  // highest slot index: 511, 767 or 1023
    qint16 EquipCodeBase = 0;  // 512 for 511 slots, else 1024
    qint16 EquipCodeDiv = 0;  // always the code base
};

struct PlanLayout
{
    qint16 MimicLineCount = 0;  // 256..512
    PlanCapacity Capacity;
};

// A header value the load accepts, or the operator text that says why not.
template <typename T> struct PlanCheck
{
    std::optional<T> Value;
    QString Refusal;  // set when Value is empty
};

// Capacity code of the header (stored 32-bit, taken as a 16-bit Integer):
// 767 and 1023 give themselves with code base 1024; below 512 or above 1023,
// 511 slots with base 512. 512..1022 other than 767 names no capacity the
// station knows, so the plan is refused rather than loaded with a code base of
// 0; so is a code that does not fit 16 bits.
PlanCheck<PlanCapacity> CapacityFromCode(qint32 capacityCode);

// Mimic line count: the header's `LineCount` taken as a 16-bit Integer and
// clamped to 256..512; refused when it does not fit 16 bits.
PlanCheck<qint16> MimicLineCountFrom(qint32 lineCount);

// Both checks as the load makes them, line count first.
PlanCheck<PlanLayout> PlanLayoutFromHeader(const PlanHeaderRecord& header);

// Equipment codes of route and variant lists: index + position x base, where
// position 0 is a plain element and 1..3 the side or position of a flap or gate.
// With no capacity known (base 0) every code names slot 0 at position 0, the
// empty slot, so nothing divides by zero.
inline constexpr qint32 EquipCode(qint32 index, qint32 position, qint32 codeBase)
{
    return index + position * codeBase;
}
inline constexpr qint32 CodeIndex(qint32 code, qint32 codeBase)
{
    return codeBase > 0 ? code % codeBase : 0;  // VB Mod: the sign follows the code
}
inline constexpr qint32 CodePosition(qint32 code, qint32 codeDiv)
{
    return codeDiv > 0 ? code / codeDiv : 0;  // VB \: truncates toward zero
}

}  // namespace granary
