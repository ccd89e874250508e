/*
 * Implements a growable list of item numbers with 1-based positions, whose public counter is
 * refreshed by adding, removing and counting but not by clearing.
 */
#include "routes/building/route_part_classes.h"

#include <limits>

namespace granary {

namespace {

// The count is a 16-bit number: a list never grows past it.
constexpr size_t MaxPartItems = std::numeric_limits<qint16>::max();

}  // namespace

qint16 CRoutePart::Item(int position) const
{
    return position >= 1 && size_t(position) <= items_.size() ? items_[size_t(position - 1)] : 0;
}

bool CRoutePart::Clear()
{
    if (items_.empty())
        return false;
    items_.clear();
    return true;
}

qint16 CRoutePart::Count()
{
    NumEquip = qint16(items_.size());
    return NumEquip;
}

bool CRoutePart::Add(qint16 value)
{
    // Refusing the item here keeps the size within 32767, so the conversions to qint16 lose
    // nothing.
    if (items_.size() >= MaxPartItems)
        return false;
    items_.push_back(value);
    NumEquip = qint16(items_.size());
    return true;
}

bool CRoutePart::Remove(int position)
{
    if (position < 1 || size_t(position) > items_.size())
        return false;
    // Later items move down one place, so positions a caller noted beyond this one are out of
    // date.
    items_.erase(items_.begin() + (position - 1));
    NumEquip = qint16(items_.size());
    return true;
}

}  // namespace granary
