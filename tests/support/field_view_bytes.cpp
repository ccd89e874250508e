/*
 * Packs a default record before and after one write and compares the two byte by byte. The two
 * table runners differ only in the record type; each takes a new record for every case, so no
 * write carries over into the next. A mismatch is reported as text under the case's name, and the
 * remaining cases still run.
 */
#include "support/field_view_bytes.h"

#include <gtest/gtest.h>

namespace granary::test {

QString FieldBytesMismatch(const QByteArray& before, const QByteArray& after, int offset, const QByteArray& bytes)
{
    if (before.size() != after.size())
        return QStringLiteral("record size changed");
    QString out;
    for (int i = 0; i < after.size(); ++i) {
        // With offset 4 and two bytes, i = 4 and 5 are held against bytes[0] and bytes[1], and the
        // rest against the old record.
        const bool inside = i >= offset && i < offset + bytes.size();
        const char expected = inside ? bytes[i - offset] : before[i];
        if (after[i] != expected)
            out += QStringLiteral(" byte %1 is %2, expected %3").arg(i).arg(quint8(after[i])).arg(quint8(expected));
    }
    return out;
}

void ExpectPlanFields(const PlanFieldCase* cases, int count)
{
    for (int k = 0; k < count; ++k) {
        const PlanFieldCase& c = cases[k];
        EquipRecord eq;
        const QByteArray before = PackEquipRecord(eq);
        c.write(eq);
        EXPECT_EQ(FieldBytesMismatch(before, PackEquipRecord(eq), c.offset, c.bytes), QString()) << c.name;
    }
}

void ExpectStateFields(const StateFieldCase* cases, int count)
{
    for (int k = 0; k < count; ++k) {
        const StateFieldCase& c = cases[k];
        EquipStateRecord st;
        const QByteArray before = PackEquipStateRecord(st);
        c.write(st);
        EXPECT_EQ(FieldBytesMismatch(before, PackEquipStateRecord(st), c.offset, c.bytes), QString()) << c.name;
    }
}

}  // namespace granary::test
