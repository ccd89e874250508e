/*
 * Keeps named values in a flat list that is searched by lower-cased name. WriteProperty asks
 * SameValue whether a value is worth storing at all, and ReadProperty notes each requested name
 * before it searches.
 */
#include "controls/lv_property_bag.h"

#include <algorithm>

namespace granary {

namespace {

bool SameValue(const QVariant& a, const QVariant& b)
{
    // Without a valid default nothing counts as equal, so WriteProperty stores even an empty
    // value.
    if (!b.isValid())
        return false;
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return BagBool(a) == BagBool(b);
    return a == b;
}

}  // namespace

void LvPropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& writeDefault)
{
    const QString key = name.toLower();
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    if (SameValue(value, writeDefault)) {
        // An earlier value must go too, or reads would still return it instead of their own
        // default.
        if (it != entries_.end())
            entries_.erase(it);
        return;
    }
    if (it != entries_.end())
        it->second = value;
    else
        entries_.emplace_back(key, value);
}

QVariant LvPropertyBag::ReadProperty(const QString& name, const QVariant& readDefault) const
{
    // Noted before the search, so missing names and repeated reads are listed too.
    readNames_.append(name);
    const QString key = name.toLower();
    for (const auto& e : entries_) {
        if (e.first == key)
            return e.second;
    }
    return readDefault;
}

bool LvPropertyBag::Contains(const QString& name) const
{
    const QString key = name.toLower();
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
}

QStringList LvPropertyBag::Names() const
{
    QStringList names;
    for (const auto& e : entries_)
        names << e.first;
    return names;
}

qint32 BagColor(const QVariant& value)
{
    // The unsigned form 2147483663 keeps its low 32 bits and becomes -2147483633; the signed form
    // comes out unchanged.
    return static_cast<qint32>(static_cast<quint32>(value.toLongLong()));
}

bool BagBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || (t.toInt() != 0);
    }
    return value.toLongLong() != 0;
}

}  // namespace granary
