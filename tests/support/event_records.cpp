/*
 * Construction turns the plant's log and archive paths to a temporary folder, and each query then
 * opens the file of the plant clock's present date, so a test that moves the clock past midnight
 * reads another day's file. The plant is held by reference and must outlive this object, whose end
 * also deletes the folder.
 */
#include "support/event_records.h"

#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "support/plant_fixture.h"
#include "util/cp1251.h"

#include <QFile>

namespace granary::test {

EventRecords::EventRecords(PlantFixture& plant)
    : plant_(plant)
{
    plant_.settings.LogPath = dir_.path() + QStringLiteral("/log/");
    plant_.settings.ArchivePath = dir_.path() + QStringLiteral("/arch/");
}

QStringList EventRecords::LogLines() const
{
    QFile file(plant_.settings.LogPath + DailyLogName(plant_.clock.Now().date()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A stamp takes 2 + 8 + 2 = 12 characters with its first colon at index 4; a line without one
    // is kept whole.
    QStringList lines = FromCp1251(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // "  10:00:00  text": two blanks, the time, two blanks.
    for (QString& line : lines)
        if (line.size() >= 12 && line.startsWith(QStringLiteral("  ")) && line[4] == QLatin1Char(':'))
            line = line.mid(12);
    return lines;
}

std::vector<EquipEventRecord> EventRecords::Events() const
{
    return ReadEquipEvents(plant_.settings.ArchivePath + EquipEventArchiveName(plant_.clock.Now().date()));
}

QStringList EventRecords::RouteArchive() const
{
    QFile file(plant_.settings.ArchivePath + RouteArchiveName(plant_.clock.Now().date()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Only the present second is taken out: at 10:00:05 a record stamped /10:00:00 keeps its time,
    // so read before moving the clock.
    const QString time = QLatin1Char('/') + plant_.clock.Now().time().toString(QStringLiteral("HH:mm:ss"));
    QStringList texts;
    // The first record holds the count.
    for (qsizetype at = ArchiveRecordSize; at + ArchiveRecordSize <= bytes.size(); at += ArchiveRecordSize)
        texts << FromCp1251(bytes.mid(at, ArchiveRecordSize)).trimmed().remove(time);
    return texts;
}

std::vector<int> EventRecords::EventCodes(int equip) const
{
    std::vector<int> codes;
    for (const EquipEventRecord& record : Events())
        if (record.Equip == equip)
            codes.push_back(record.Event);
    return codes;
}

}  // namespace granary::test
