/*
 * Checks a list of values with text keys that is addressed by position or by key, with positions
 * counted from 1 or, when switched, from 0. Keys are stored in lower case and looked up in any
 * case by a search that probes from several places at once, so among equal keys the one found need
 * not be the first. Add and Remove return an error object that tests as true on failure, hence the
 * many ASSERT_FALSE calls on success. Item and Key both read and replace, depending on whether a
 * second argument is given.
 */
#include "util/keyed_collection.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Values count up from 10 in the order of the keys, so a value tells which item was found: the
// third key holds 12. The base is set before the first Add.
clsCollection Filled(std::initializer_list<const char*> keys, bool base0 = false)
{
    clsCollection c;
    c.SetIsOptionBase0(base0);
    int value = 10;
    for (const char* key : keys)
        EXPECT_FALSE(c.Add(value++, QString::fromUtf8(key)));
    return c;
}

TEST(KeyedCollection, KeysAreFoundWhateverTheLetterCaseAndStoredLowered)
{
    clsCollection c = Filled({ "Alpha", "СИЛОС1", "gamma" });
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.IndexByKey(QStringLiteral("ALPHA")), 1);
    EXPECT_EQ(c.IndexByKey(QStringLiteral("силос1")), 2);
    EXPECT_EQ(c.ItemByKey(QStringLiteral("Gamma")).toInt(), 12);
    EXPECT_EQ(c.Key(2).Value, QStringLiteral("силос1"));
    // In a list counted from 1, position 0 means "not found".
    EXPECT_EQ(c.IndexByKey(QStringLiteral("delta")), 0);
    EXPECT_FALSE(c.ItemByKey(QStringLiteral("delta")).isValid());
}

TEST(KeyedCollection, EveryPositionIsReachedByTheFourProbeSearch)
{
    // The search walks in from both ends and both sides of the middle; a gap
    // in its passes would hide some key for some length.
    for (int n = 0; n <= 40; ++n) {
        // Every length from 0 to 40 is built anew, since the passes of the search depend on the
        // length.
        clsCollection c;
        for (int i = 1; i <= n; ++i)
            c.Add(i, QStringLiteral("k%1").arg(i));
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(c.IndexByKey(QStringLiteral("K%1").arg(i)), i) << "n=" << n;
        EXPECT_EQ(c.IndexByKey(QStringLiteral("absent")), 0) << "n=" << n;
    }
}

TEST(KeyedCollection, SharedKeysAreFoundInProbeOrder)
{
    clsCollection same = Filled({ "x", "x", "x", "x", "x" });
    EXPECT_EQ(same.IndexByKey(QStringLiteral("x")), 1);
    // Probes of 7 items: 1, 7, 4, 4, then 2, 6, 3, 5. Of positions 3 and 6
    // the 6 comes first.
    clsCollection c = Filled({ "a", "b", "d", "c", "e", "d", "f" });
    // Key "d" stands at 3 and at 6. A plain scan from the front would give 3, so this fixes the
    // probe order that callers with repeated keys see.
    EXPECT_EQ(c.IndexByKey(QStringLiteral("d")), 6);
    // Without unique keys a key differing in case only is stored twice.
    clsCollection twice = Filled({ "Key", "KEY" });
    EXPECT_EQ(twice.Count(), 2);
    EXPECT_EQ(twice.IndexByKey(QStringLiteral("key")), 1);
}

TEST(KeyedCollection, UniqueKeysRefuseADuplicateInAnyCase)
{
    clsCollection c;
    c.SetReqUniqueKey(true);
    ASSERT_FALSE(c.Add(1, QStringLiteral("first")));
    ASSERT_FALSE(c.Add(2, QStringLiteral("Middle")));
    ASSERT_FALSE(c.Add(3, QStringLiteral("last")));
    // The repeated keys sit at the first, middle and last position, so the check has to cover the
    // whole list.
    for (const char* dup : { "FIRST", "middle", "Last" }) {
        const VbError e = c.Add(9, QString::fromUtf8(dup));
        EXPECT_EQ(e.Number, 457) << dup;
        EXPECT_EQ(e.Source, QStringLiteral("clsCollection"));
    }
    // A refused Add stores nothing and does not overwrite the item that already has the key.
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.ItemByKey(QStringLiteral("middle")).toInt(), 2);
}

TEST(KeyedCollection, ZeroBasedModeShiftsEveryPosition)
{
    clsCollection empty;
    empty.SetIsOptionBase0(true);
    // Counted from 0, position 0 is a real item, so "not found" becomes -1.
    EXPECT_EQ(empty.IndexByKey(QStringLiteral("a")), -1);
    clsCollection one = Filled({ "a" }, true);
    EXPECT_EQ(one.IndexByKey(QStringLiteral("b")), -1);
    EXPECT_EQ(one.IndexByKey(QStringLiteral("a")), 0);

    clsCollection c = Filled({ "a", "b", "c" }, true);
    EXPECT_EQ(c.IndexByKey(QStringLiteral("z")), -1);
    EXPECT_EQ(c.IndexByKey(QStringLiteral("c")), 2);
    EXPECT_EQ(c.Item(0).toInt(), 10);
    EXPECT_FALSE(c.Item(3).isValid());
    EXPECT_EQ(c.Key(0).Value, QStringLiteral("a"));
    // A position below the first is an error for Key, while Item answers a bad position with an
    // invalid value.
    EXPECT_EQ(c.Key(-1).Error.Number, 9);
    ASSERT_FALSE(c.Remove(0));
    // The items after the removed one move down, so the value 11 now stands at position 0.
    EXPECT_EQ(c.Item(0).toInt(), 11);
    // The switch reads positions anew; the stored order stays.
    c.SetIsOptionBase0(false);
    EXPECT_EQ(c.Item(1).toInt(), 11);
    EXPECT_EQ(c.IndexByKey(QStringLiteral("c")), 2);
}

TEST(KeyedCollection, ItemReadsOrReplacesAndNeverFails)
{
    clsCollection c;
    c.Add(7, QStringLiteral("seven"));
    EXPECT_FALSE(c.Item(2).isValid());
    EXPECT_FALSE(c.Item(0).isValid());
    EXPECT_FALSE(c.Item(-5).isValid());
    // Values equal to the empty value read instead of storing.
    for (const QVariant& none : { QVariant(0), QVariant(false), QVariant(QString()), QVariant(0.0), QVariant() }) {
        // A second argument equal to the empty value counts as "not given", so Item cannot be used
        // to store 0, false or an empty string over an existing value.
        EXPECT_EQ(c.Item(1, none).toInt(), 7) << none.typeName();
        EXPECT_EQ(c.Item(1).toInt(), 7);
    }
    // A replacing call returns an invalid value, not the old one, and one beyond the end neither
    // stores nor appends.
    EXPECT_FALSE(c.Item(1, QStringLiteral("new")).isValid());
    EXPECT_EQ(c.Item(1).toString(), QStringLiteral("new"));
    EXPECT_FALSE(c.Item(5, 3).isValid());
    EXPECT_EQ(c.Count(), 1);
}

TEST(KeyedCollection, KeyReadsOrReplaces)
{
    clsCollection c = Filled({ "a", "b" });
    // Replacing returns an empty text, and the new key is lowered just as in Add.
    EXPECT_EQ(c.Key(1, QStringLiteral("NEW")).Value, QString());
    EXPECT_EQ(c.Key(1).Value, QStringLiteral("new"));
    EXPECT_EQ(c.IndexByKey(QStringLiteral("New")), 1);
    const VbResult<QString> beyond = c.Key(3, QStringLiteral("x"));
    // The two ends differ: beyond the last item Key succeeds with an empty text and changes
    // nothing, while below the first it gives error 9.
    EXPECT_TRUE(beyond.Ok());
    EXPECT_EQ(beyond.Value, QString());
    EXPECT_EQ(c.Key(0).Error.Number, 9);
    EXPECT_EQ(c.Key(2).Value, QStringLiteral("b"));
}

TEST(KeyedCollection, RemoveFailuresChangeNothing)
{
    clsCollection c = Filled({ "a", "b", "c" });
    EXPECT_EQ(c.Remove(4).Number, 9);
    // Position 0 and a position past the end give different error numbers. The cast is needed
    // because the constant exceeds the signed 32-bit range.
    EXPECT_EQ(c.Remove(0).Number, static_cast<qint32>(0x80040009u));
    EXPECT_EQ(c.RemoveByKey(QStringLiteral("zz")).Number, clsCollection::ErrRemoveFailed);
    EXPECT_EQ(c.Count(), 3);

    ASSERT_FALSE(c.RemoveByKey(QStringLiteral("B")));
    ASSERT_EQ(c.Count(), 2);
    // Value and key move down together, so "c" keeps its value 12 at position 2.
    EXPECT_EQ(c.Item(2).toInt(), 12);
    EXPECT_EQ(c.Key(2).Value, QStringLiteral("c"));
    EXPECT_EQ(c.IndexByKey(QStringLiteral("b")), 0);
}

TEST(KeyedCollection, RemovingTheLastItemAndClearingLeaveAUsableList)
{
    clsCollection c;
    c.SetReqUniqueKey(true);
    c.SetIsOptionBase0(true);
    c.Add(1, QStringLiteral("only"));
    ASSERT_FALSE(c.Remove(0));
    EXPECT_EQ(c.Count(), 0);
    // Removal frees the key: with unique keys still required, the same key can be added again.
    ASSERT_FALSE(c.Add(2, QStringLiteral("only")));
    EXPECT_EQ(c.Item(0).toInt(), 2);
    // Clear drops the items but keeps both settings, which the refused "X" at the end shows in
    // use.
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_TRUE(c.ReqUniqueKey());
    EXPECT_TRUE(c.IsOptionBase0());
    ASSERT_FALSE(c.Add(3, QStringLiteral("x")));
    EXPECT_EQ(c.Add(4, QStringLiteral("X")).Number, 457);
}

}  // namespace
}  // namespace granary
