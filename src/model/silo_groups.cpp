#include "model/silo_groups.h"

#include "util/packed.h"

namespace granary {

SiloGroupRecord UnpackSiloGroupRecord(QByteArrayView bytes)
{
    QByteArray record = bytes.first(std::min<qsizetype>(bytes.size(), SiloGroupRecordSize)).toByteArray();
    record.append(QByteArray(SiloGroupRecordSize - record.size(), '\0'));
    PackedReader in(record);
    SiloGroupRecord g;
    g.GroupNo = in.I16();
    for (SiloSectionRecord& s : g.Sections) {
        s.Param0 = in.I16();
        s.Param2 = in.I16();
        for (qint16& silo : s.Silos)
            silo = in.I16();
        for (qint16& code : s.PosCodes)
            code = in.I16();
        for (QString& name : s.SiloNames)
            name = in.Text(5);
    }
    return g;
}

}  // namespace granary
