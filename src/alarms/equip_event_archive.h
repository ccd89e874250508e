#pragma once
// The day's equipment-event archive: one 20-byte record per change of an
// item's state or per command given to it, in the archive folder under the
// date with "&" between its parts (09&12&2026), no extension. Record 1 holds
// the number of event records as a signed 16-bit word; the history viewer
// walks records 2 .. count + 1 in the order they were written.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

namespace granary {

struct PlantContext;

// Words of a record that hold no value.
inline constexpr qint16 NoValue = -32000;

inline constexpr int EquipEventRecordSize = 20;
// The counter is a signed 16-bit word: record count + 2 must stay within it.
inline constexpr int EquipEventCapacity = 32766;

struct EquipEventRecord
{
    qint16 Equip = 0;
    qint16 Event = 0;  // a bit word: 0x8000 alarm, 0x4000 on, 0x2000 route, ...
    qint16 Value1 = 0;  // 0 for a state event, else the command word
    double Time = 0;  // OLE date of the moment the event was written
    qint16 Value2 = NoValue;
    qint16 Value3 = NoValue;
    quint8 Flag = 0;
    quint8 Spare = 0;
};

QByteArray PackEquipEvent(const EquipEventRecord& record);
// Reads a record from at least EquipEventRecordSize bytes; a shorter buffer
// leaves the missing members zero.
EquipEventRecord UnpackEquipEvent(const QByteArray& bytes);

// File name of the archive of `day`.
QString EquipEventArchiveName(const QDate& day);

// Appends `record` to the archive file `path` (created with count 0 when
// missing, its folder too). False when the event was dropped: the file could
// not be written (it is then as it was), or it already holds
// EquipEventCapacity events.
bool AppendEquipEvent(const QString& path, const EquipEventRecord& record);

// The event records of an archive file, as many as its count says and its
// length holds; empty for a missing file.
std::vector<EquipEventRecord> ReadEquipEvents(const QString& path);

// Appends one event stamped with the current date and time to today's archive
// in the archive folder. Values are taken as 16-bit patterns (32768 and
// -32768 are the same alarm word). A full day's file goes on in a
// continuation file (see day_archive.h); a file that cannot be written loses
// the event.
void ArchEquipEvent(PlantContext& plant, int equip, int event, int value1, int value2, int value3, int flag);

}  // namespace granary
