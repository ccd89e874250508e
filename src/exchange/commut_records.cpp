#include "exchange/commut_records.h"

#include "model/settings.h"
#include "util/file_lookup.h"
#include "util/packed.h"

#include <QFile>

namespace granary {

namespace {

bool WriteRecordAt(const Settings& settings, int route, const CommutRecord& record)
{
    if (route < 0 || route >= CommutRouteCount || settings.CommutPath.isEmpty())
        return false;
    QFile file(FindFileCaseInsensitive(settings.CommutPath + QStringLiteral("commut.bin")));
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // A short file grows with zero records up to this one, as a random-access
    // write past its end did.
    if (!file.seek(qint64(route) * CommutRecordSize))
        return false;
    const QByteArray bytes = PackCommutRecord(record);
    return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

QByteArray PackCommutRecord(const CommutRecord& record)
{
    QByteArray out;
    PackedWriter w(out);
    w.I16(record.Station);
    w.I16(record.Variant);
    w.I16(record.Operation);
    w.Text(record.Label, 24);
    w.Text(record.EndTerminal, 32);
    w.Text(record.BegTerminal, 32);
    return out;
}

CommutRecord UnpackCommutRecord(QByteArrayView bytes)
{
    PackedReader r(bytes.data(), bytes.size());
    CommutRecord record;
    record.Station = r.I16();
    record.Variant = r.I16();
    record.Operation = r.I16();
    record.Label = r.Text(24);
    record.EndTerminal = r.Text(32);
    record.BegTerminal = r.Text(32);
    return record;
}

bool SaveCommutRecord(const Settings& settings, const CommutTable& commut, int route)
{
    if (route < 0 || route >= CommutRouteCount)
        return false;
    return WriteRecordAt(settings, route, commut.CommutRoutes[size_t(route)]);
}

bool ClearCommutRecord(const Settings& settings, const CommutTable&, int route)
{
    return WriteRecordAt(settings, route, CommutRecord {});
}

}  // namespace granary
