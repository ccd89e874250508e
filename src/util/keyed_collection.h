#pragma once
// clsCollection: an ordered list of values with a text key each, addressed by
// position or by key. Keys are kept in lower case, so they match regardless of
// letter case; several items may share a key unless ReqUniqueKey is set.
// Positions count from 1, or from 0 once IsOptionBase0 is set; the switch
// only changes how positions are read, never the stored order.
#include "util/vb_error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace granary {

class clsCollection
{
public:
    // Failure of a removal that is not "position beyond the end".
    static constexpr qint32 ErrRemoveFailed = VbObjectError + 9;

    bool IsOptionBase0() const { return optionBase0_; }
    void SetIsOptionBase0(bool on) { optionBase0_ = on; }
    bool ReqUniqueKey() const { return reqUniqueKey_; }
    void SetReqUniqueKey(bool on) { reqUniqueKey_ = on; }

    // Appends item under key; 457 (nothing added) when unique keys are
    // required and the key is present in any letter case.
    VbError Add(const QVariant& item, const QString& key);

    qint32 Count() const { return static_cast<qint32>(items_.size()); }

    // Reads the item at the position; the null value for a position outside
    // the list. With newData given, replaces the item and returns the null
    // value, except that 0, False, "" and the null value count as "not
    // given" (the call then reads): such values cannot be stored here.
    QVariant Item(qint32 position, const QVariant& newData = {});

    // Position of the key, or 0 (one-based) / -1 (zero-based) when absent.
    // Where the key occurs more than once, the search order decides which
    // one is found: both ends first, then the middle, working inwards.
    qint32 IndexByKey(const QString& key) const;
    // The item under the key, or the null value when absent.
    QVariant ItemByKey(const QString& key) const;

    // Reads the key at the position, or with a non-empty newKey replaces it
    // (returning ""). A position beyond the end gives "" and changes
    // nothing; one before the first fails with 9.
    VbResult<QString> Key(qint32 position, const QString& newKey = {});

    // Removes the item and its key; later items move one place down.
    // 9 for a position beyond the end, ErrRemoveFailed for one before the
    // first; nothing changes on failure.
    VbError Remove(qint32 position);
    // Remove at IndexByKey(key): an absent key fails with ErrRemoveFailed.
    VbError RemoveByKey(const QString& key);

    // Empties the list; the two switches keep their values.
    void Clear();

private:
    qint32 Stored(qint32 position) const { return optionBase0_ ? position + 1 : position; }
    qint32 Shown(qint32 stored) const { return optionBase0_ ? stored - 1 : stored; }
    qint32 StoredIndexOf(const QString& lowerKey) const;
    bool IsKeyUnique(const QString& key) const;
    static VbError Error(qint32 number, const QString& description);

    QVector<QVariant> items_;
    QStringList keys_;
    bool reqUniqueKey_ = false;
    bool optionBase0_ = false;
};

}  // namespace granary
