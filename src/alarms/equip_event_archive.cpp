/*
 * Builds, stores and reads back the fixed-size records of equipment events, with one archive name
 * per day. ArchEquipEvent stamps an event from the plant's clock, packs it and leaves the choice
 * of file to AppendDayRecord. AppendEquipEvent writes to the one path it is given, and
 * ReadEquipEvents walks one file through UnpackEquipEvent. Packing and unpacking must keep the
 * same field order, or files already written read back wrong.
 */
#include "alarms/equip_event_archive.h"

#include "alarms/day_archive.h"
#include "plant/plant_context.h"
#include "model/settings.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/packed.h"
#include "util/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace granary {

// The fields take 6 + 8 + 4 + 2 = 20 bytes, the exact size AppendCountedRecord asks for.
QByteArray PackEquipEvent(const EquipEventRecord& record)
{
    QByteArray out;
    PackedWriter w(out);
    w.I16(record.Equip);
    w.I16(record.Event);
    w.I16(record.Value1);
    w.F64(record.Time);
    w.I16(record.Value2);
    w.I16(record.Value3);
    w.U8(record.Flag);
    w.U8(record.Spare);
    return out;
}

EquipEventRecord UnpackEquipEvent(const QByteArray& bytes)
{
    PackedReader r(bytes);
    EquipEventRecord record;
    record.Equip = r.I16();
    record.Event = r.I16();
    record.Value1 = r.I16();
    record.Time = r.F64();
    record.Value2 = r.I16();
    record.Value3 = r.I16();
    record.Flag = r.U8();
    record.Spare = r.U8();
    return record;
}

QString EquipEventArchiveName(const QDate& day)
{
    // A slash left in the date would split the name into folders.
    return FormatDate(day).replace(QLatin1Char('.'), QLatin1Char('&')).replace(QLatin1Char('/'), QLatin1Char('&'));
}

bool AppendEquipEvent(const QString& path, const EquipEventRecord& record)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    return AppendCountedRecord(path, EquipEventRecordSize, EquipEventCapacity, PackEquipEvent(record));
}

std::vector<EquipEventRecord> ReadEquipEvents(const QString& path)
{
    std::vector<EquipEventRecord> records;
    QFile file(path);
    if (!OpenPlainFile(file))
        return records;
    const QByteArray data = file.readAll();
    if (data.size() < 2)
        return records;
    // A negative count never enters the loop, so the result is empty.
    const qint16 count = PackedReader(data).I16();
    for (qint64 k = 1; k <= count; ++k) {
        const qint64 offset = k * EquipEventRecordSize;
        // The length overrules the count: with a count of 3 in 70 bytes, records at 20 and 40 fit,
        // the one at 60 would end at 80, and two are returned.
        if (offset + EquipEventRecordSize > data.size())
            break;
        records.push_back(UnpackEquipEvent(data.mid(offset, EquipEventRecordSize)));
    }
    return records;
}

void ArchEquipEvent(PlantContext& plant, int equip, int event, int value1, int value2, int value3, int flag)
{
    const QString folder = plant.settings.ArchivePath;
    if (folder.isEmpty())
        return;
    // One reading serves both the stamp and the file name, so an event at midnight cannot land in
    // another day's file.
    const QDateTime now = plant.clock.Now();
    EquipEventRecord record;
    record.Equip = WrapInt16(equip);
    record.Event = WrapInt16(event);
    record.Value1 = WrapInt16(value1);
    record.Time = ToOleDate(now);
    record.Value2 = WrapInt16(value2);
    record.Value3 = WrapInt16(value3);
    record.Flag = static_cast<quint8>(flag & 0xFF);
    // A full day goes on in a continuation file, said once in the daily log.
    if (!QDir().mkpath(folder))
        return;
    AppendDayRecord(folder, EquipEventArchiveName(now.date()), EquipEventRecordSize, EquipEventCapacity,
        plant.settings.LogPath, now, PackEquipEvent(record));
}

}  // namespace granary
