#include "exchange/commut_records.h"

#include "model/settings.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"
#include "util/packed.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace granary {

namespace {

bool WriteRecordAt(const Settings& settings, int route, const CommutRecord& record)
{
    if (route < 0 || route >= CommutRouteCount || settings.CommutPath.isEmpty())
        return false;
    const QString path = FindFileCaseInsensitive(settings.CommutPath + QStringLiteral("commut.bin"));
    // The routes a short file does not hold yet get the free record, not the
    // zero bytes a write past the end leaves: every other station would read
    // those as an immediate stop of the route from station 0. A record cut
    // short is rewritten whole. Gap and record go out in one write, so the
    // file never shows the gap without the record.
    const qint64 at = qint64(route) * CommutRecordSize;
    const qint64 from = std::min(at, QFileInfo(path).size() / CommutRecordSize * CommutRecordSize);
    QByteArray bytes;
    bytes.reserve(qsizetype(at - from) + CommutRecordSize);
    for (qint64 gap = from; gap < at; gap += CommutRecordSize)
        bytes += PackCommutRecord(CommutRecord {});
    bytes += PackCommutRecord(record);
    return WriteFileParts(path, { { from, bytes } });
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

bool IsUnwrittenCommutRecord(const CommutRecord& record)
{
    static const CommutRecord zero = UnpackCommutRecord(QByteArray(CommutRecordSize, '\0'));
    return record == zero;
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
