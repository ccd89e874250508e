/*
 * Converts a silo group between its stored record and the struct. Reading and writing run through
 * the same field list, so order and widths cannot drift apart between the two directions.
 */
#include "model/silo_groups.h"

#include "util/packed.h"

namespace granary {

namespace {

// The one field list of a group record, for both directions.
template <class Archive, class Group> void GroupFields(Archive& a, Group& g)
{
    // 2 bytes here plus three sections of 2 + 2 + 56 + 56 + 140 bytes make 770.
    a.I16(g.GroupNo);
    for (auto& s : g.Sections) {
        a.I16(s.Param0);
        a.I16(s.Param2);
        a.Words(s.Silos);
        a.Words(s.PosCodes);
        for (auto& name : s.SiloNames)
            a.Text(name, 5);
    }
}

}  // namespace

SiloGroupRecord UnpackSiloGroupRecord(QByteArrayView bytes)
{
    QByteArray record = bytes.first(std::min<qsizetype>(bytes.size(), SiloGroupRecordSize)).toByteArray();
    record.append(QByteArray(SiloGroupRecordSize - record.size(), '\0'));
    UnpackArchive in(record);
    SiloGroupRecord g;
    GroupFields(in, g);
    return g;
}

QByteArray PackSiloGroupRecord(const SiloGroupRecord& group)
{
    QByteArray out;
    out.reserve(SiloGroupRecordSize);
    PackArchive a(out);
    GroupFields(a, group);
    return out;
}

}  // namespace granary
