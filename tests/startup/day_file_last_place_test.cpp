// The real program on a station whose day files end in a record past their
// count at the last place (a station killed between its record and its
// count when the file held all but one): the files are full with it, and
// the day's events, entry and exit go on in the continuations.
#include "demo_station_process.h"

#include "alarms/day_archive.h"
#include "alarms/equip_event_archive.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace granary {
namespace {

// The day file `name` of today's archive folder, holding `limit` whole
// records of `recordSize` bytes with a count of one fewer.
bool WriteLastPlaceUncounted(test::TempStation& dir, const QString& name, int recordSize, int limit)
{
    QByteArray bytes(qsizetype(limit + 1) * recordSize, ' ');
    qToLittleEndian<qint16>(qint16(limit - 1), bytes.data());
    return dir.WriteBytes(QStringLiteral("ARJ/") + name, bytes);
}

qint16 Count(const QByteArray& file)
{
    return file.size() < 2 ? qint16(-1) : qFromLittleEndian<qint16>(file.constData());
}

TEST(DayFileLastPlace, TheStationsEventsEntryAndExitGoOnInTheContinuations)
{
    test::TempStation dir;
    QString error;
    ASSERT_TRUE(test::WriteDemoStation(dir, QStringLiteral("127.0.0.138"), &error)) << qPrintable(error);
    const QDate today = QDate::currentDate();
    const QString events = EquipEventArchiveName(today);
    const QString routes = RouteArchiveName(today);
    ASSERT_TRUE(WriteLastPlaceUncounted(dir, events, EquipEventRecordSize, EquipEventCapacity));
    ASSERT_TRUE(WriteLastPlaceUncounted(dir, routes, ArchiveRecordSize, ArchiveRecordLimit));
    const auto next
        = [&dir](const QString& name) { return dir.ReadBytes(QStringLiteral("ARJ/") + DayContinuationName(name, 2)); };

    test::StationProcess station;
    station.loggingRules = QStringLiteral("*=false;granary.files.warning=true");
    station.Start(dir.Path(), true);
    ASSERT_TRUE(station.WaitWhileRunning([&] { return Count(next(events)) > 0 && Count(next(routes)) > 0; }))
        << "no event or entry went on: " << station.process.readAllStandardError().toStdString();
    station.process.terminate();
    ASSERT_TRUE(station.WaitForEnd());
    const QString told = QString::fromUtf8(station.process.readAllStandardError());

    for (const QString& name : { events, routes }) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray day = dir.ReadBytes(QStringLiteral("ARJ/") + name);
        EXPECT_EQ(Count(day), name == events ? EquipEventCapacity : ArchiveRecordLimit);
        EXPECT_EQ(told.count(QStringLiteral("ARJ/%1: 1 whole records past its count ").arg(name)), 1)
            << qPrintable(told);
        EXPECT_FALSE(told.contains(QStringLiteral("ARJ/%1: not written").arg(name))) << qPrintable(told);
    }
    const QByteArray routesNext = next(routes);
    const auto record = [&routesNext](int k) {
        return FromCp1251(routesNext.mid(qsizetype(k) * ArchiveRecordSize, ArchiveRecordSize));
    };
    EXPECT_TRUE(record(1).startsWith(QStringLiteral("ВХОД В ПРОГРАММУ:"))) << qPrintable(record(1));
    EXPECT_TRUE(record(Count(routesNext)).startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:")))
        << qPrintable(record(Count(routesNext)));
    const QString log = dir.ReadText(QStringLiteral("ARJ/") + DailyLogName(today));
    for (const QString& name : { events, routes })
        EXPECT_EQ(log.count(QStringLiteral("АРХИВ %1 ЗАПОЛНЕН, ЗАПИСИ ПРОДОЛЖЕНЫ В ФАЙЛЕ %2")
                                .arg(name, DayContinuationName(name, 2))),
            1)
            << qPrintable(log);
}

}  // namespace
}  // namespace granary
