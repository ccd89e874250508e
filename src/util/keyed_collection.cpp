/*
 * Keeps values and their keys in two parallel lists, where index p - 1 of both belongs to stored
 * position p. Whatever adds, removes or clears entries must change both lists together. Positions
 * from callers pass through Stored on the way in and found ones through Shown on the way out, so
 * the code between them counts from 1 in either mode. Failures come back as VbError values.
 */
#include "util/keyed_collection.h"

#include "util/vb.h"

namespace granary {

namespace {

// What a comparison with the empty value calls equal: the empty value
// itself, zero, False and the zero-length text.
bool EqualsEmpty(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return !v.toBool();
    case QMetaType::QString:
        // Only the length counts: the text "0" is a value and can be stored.
        return v.toString().isEmpty();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return v.toDouble() == 0.0;
    default:
        return false;
    }
}

}  // namespace

VbError clsCollection::Error(qint32 number, const QString& description)
{
    return VbError { number, QStringLiteral("clsCollection"), description };
}

VbError clsCollection::Add(const QVariant& item, const QString& key)
{
    if (reqUniqueKey_ && !IsKeyUnique(key))
        return Error(VbErrKeyAlreadyPresent,
            QStringLiteral("This key is already associated with an element of this collection"));
    items_.append(item);
    keys_.append(key.toLower());
    return {};
}

QVariant clsCollection::Item(qint32 position, const QVariant& newData)
{
    const qint32 p = Stored(position);
    if (p < 1 || p > Count())
        return {};
    if (!EqualsEmpty(newData)) {
        items_[p - 1] = newData;
        return {};
    }
    return items_.at(p - 1);
}

qint32 clsCollection::StoredIndexOf(const QString& lowerKey) const
{
    const qint32 n = Count();
    const qint32 m = static_cast<qint32>(RoundHalfEven(n / 2.0));
    // Both ends and both sides of the middle each pass, so keys added
    // lately, early or about the middle are found in a few probes.
    for (qint32 t = 0;; ++t) {
        // With n = 10 and m = 5 the passes probe 1, 10, 5, 5, then 2, 9, 4, 6, then 3, 8, 3, 7. A
        // key at both 2 and 10 is therefore found at 10.
        for (const qint32 p : { 1 + t, n - t, m - t, m + t }) {
            if (p >= 1 && p <= n && keys_.at(p - 1) == lowerKey)
                return p;
        }
        // Ends the search once neither the upper nor the lower gap holds an unprobed position:
        // after t = 2 with n = 10, both 7 >= 8 and 4 <= 2 fail. An empty list ends here on the
        // first pass.
        if (!(n - t - 1 >= m + t + 1 || 2 + t <= m - t - 1))
            return 0;
    }
}

qint32 clsCollection::IndexByKey(const QString& key) const
{
    return Shown(StoredIndexOf(key.toLower()));
}

QVariant clsCollection::ItemByKey(const QString& key) const
{
    const qint32 p = StoredIndexOf(key.toLower());
    return p == 0 ? QVariant() : items_.at(p - 1);
}

VbResult<QString> clsCollection::Key(qint32 position, const QString& newKey)
{
    const qint32 p = Stored(position);
    if (p > Count())
        return {};
    if (p < 1)
        return { {}, Error(VbErrSubscriptOutOfRange, QStringLiteral("Subscript out of range")) };
    if (!newKey.isEmpty()) {
        keys_[p - 1] = newKey.toLower();
        return {};
    }
    return { keys_.at(p - 1), {} };
}

VbError clsCollection::Remove(qint32 position)
{
    const qint32 p = Stored(position);
    if (p > Count())
        return Error(VbErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    if (p < 1)
        return Error(ErrRemoveFailed, QStringLiteral("Item could not be removed"));
    items_.remove(p - 1);
    keys_.removeAt(p - 1);
    return {};
}

VbError clsCollection::RemoveByKey(const QString& key)
{
    // An absent key comes back as 0, or as -1 when counting from 0; Stored maps both to 0, which
    // Remove refuses. Among equal keys only the one the search meets first is removed.
    return Remove(IndexByKey(key));
}

void clsCollection::Clear()
{
    items_.clear();
    keys_.clear();
}

bool clsCollection::IsKeyUnique(const QString& key) const
{
    return !keys_.contains(key.toLower());
}

}  // namespace granary
