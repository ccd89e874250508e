/*
 * Composes slash-separated texts for route, alarm, repair and program events and stores them as
 * fixed-size records in day archives under ArchivePath. The public functions read the clock once,
 * build the text and pass it through WriteDayTextRecord to the day's file; several then add a line
 * to the daily log under LogPath. Route and repair records share the folder and differ by file
 * name. Starts and commands also touch the tables: RouteRecordText stores the time, and
 * ArchRouteStarted raises the start counter that later stop lines repeat.
 */
#include "alarms/route_archive.h"

#include "alarms/daily_log.h"
#include "alarms/day_archive.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/packed.h"

#include <QDir>
#include <QFileInfo>

namespace granary {

namespace {

// Other kinds give an empty head, and ArchProgramEnterExit still writes its record with it.
QString EnterExitText(qint16 kind)
{
    if (kind == 0)
        return QStringLiteral("ВХОД В ПРОГРАММУ:");
    if (kind == 1)
        return QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:");
    return {};
}

QString KindText(qint16 kind, const QString& zero, const QString& one)
{
    return kind == 0 ? zero : kind == 1 ? one : QString();
}

// Kinds 0 and 1 give the same head, for route 5 "АВАРИЯ( М5):"; any other kind leaves it empty.
QString RouteAlarmHead(qint16 kind, qint16 routeNumber)
{
    if (kind != 0 && kind != 1)
        return {};
    return QStringLiteral("АВАРИЯ( М") + QString::number(routeNumber) + QStringLiteral("):");
}

// Finds or makes the day file (or continuation) that takes the next record;
// its count, and its path in `archiveFile`.
qint16 OpenDayTextArchive(
    const FolderSettings& folders, const QDateTime& now, const QString& dayName, QString& archiveFile)
{
    if (folders.ArchivePath.isEmpty())
        return -1;
    QDir().mkpath(folders.ArchivePath);
    // Stays -1 unless the callback succeeds, so the caller can tell a failure from an archive with
    // 0 records.
    int count = -1;
    AppendToDayArchive(folders.ArchivePath, dayName, ArchiveRecordSize, ArchiveRecordLimit, folders.LogPath, now,
        [&](const QString& path) {
            archiveFile = path;
            // The turn on the file makes it when missing: a file without a
            // byte gets its count.
            if (QFileInfo(path).size() > 0) {
                count = DayFileCount(path, ArchiveRecordSize);
                return count >= 0;
            }
            // Two zero bytes at the start are the record count of an archive that holds nothing
            // yet.
            if (!WriteFileParts(path, { { 0, QByteArray(2, '\0') } }))
                return false;
            count = 0;
            return true;
        });
    return qint16(count);
}

// Appends `text` as the next record of the day's text archive `dayName`.
bool WriteDayTextRecord(
    const FolderSettings& folders, const QDateTime& now, const QString& dayName, const QString& text)
{
    if (folders.ArchivePath.isEmpty())
        return false;
    QDir().mkpath(folders.ArchivePath);
    return AppendDayRecord(folders.ArchivePath, dayName, ArchiveRecordSize, ArchiveRecordLimit, folders.LogPath, now,
        FixedText(text, ArchiveRecordSize));
}

// The text lists may be shorter than the route table; a missing entry becomes an empty field and
// the slashes around it stay.
QString At(const std::vector<QString>& texts, qint16 r)
{
    return r >= 0 && size_t(r) < texts.size() ? texts[size_t(r)] : QString();
}

// The record of a route start or command: "<head><N>:/<time>//<route>/<crop>/<operator>".
QString RouteRecordText(Tables& t, const QDateTime& now, const QString& operatorName, qint16 r, const QString& head)
{
    // Besides building the text, this stores the time with a slash in RouteArchTexts4, before the
    // caller tries to write. Route numbers are 0-based inside and 1-based in print: r = 4 after
    // "ЗАПУЩЕН МАРШРУТ" reads "ЗАПУЩЕН МАРШРУТ5:/".
    const QString time = FormatTime(now.time());
    if (size_t(r) < t.RouteArchTexts4.size())
        t.RouteArchTexts4[size_t(r)] = time + QLatin1Char('/');
    return head + QString::number(r + 1) + QStringLiteral(":/") + time + QStringLiteral("//") + At(t.RouteArchTexts, r)
        + QLatin1Char('/') + At(t.RouteArchTexts2, r) + QLatin1Char('/') + operatorName;
}

}  // namespace

QString RouteArchiveName(const QDate& day)
{
    return FormatDate(day).replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
}

// The doubled underscore, as in dd__mm__yyyy, is what keeps this file apart from the route archive
// of the same day in the same folder.
QString SensorRepairArchiveName(const QDate& day)
{
    return FormatDate(day)
        .replace(QLatin1Char('.'), QStringLiteral("__"))
        .replace(QLatin1Char('/'), QStringLiteral("__"));
}

// Writes to the one file named after the day, whereas WriteRouteArchiveRecord goes through the day
// archive's own choice of file.
bool AppendRouteArchiveRecord(const QString& archivePath, const QDate& day, const QString& text)
{
    if (archivePath.isEmpty())
        return false;
    QDir().mkpath(archivePath);
    return AppendRouteArchiveRecordTo(FindFileCaseInsensitive(JoinPath(archivePath, RouteArchiveName(day))), text);
}

bool AppendRouteArchiveRecordTo(const QString& path, const QString& text)
{
    return AppendCountedRecord(path, ArchiveRecordSize, ArchiveRecordLimit, FixedText(text, ArchiveRecordSize));
}

bool WriteRouteArchiveRecord(const FolderSettings& folders, const QDateTime& now, const QString& text)
{
    return WriteDayTextRecord(folders, now, RouteArchiveName(now.date()), text);
}

// Not a pure query: it makes the archive folder when needed and writes a zero count into an empty
// file. Gives -1, with archiveFile possibly already set, when no file could take a record.
qint16 ArchCounter(const FolderSettings& folders, const QDateTime& now, QString& archiveFile)
{
    return OpenDayTextArchive(folders, now, RouteArchiveName(now.date()), archiveFile);
}

qint16 ArchSensorCounter(const FolderSettings& folders, const QDateTime& now, QString& archiveFile)
{
    return OpenDayTextArchive(folders, now, SensorRepairArchiveName(now.date()), archiveFile);
}

bool ArchRouteAlarm(const Tables& tables, const FolderSettings& folders, const Clock& clock,
    const QString& operatorName, qint16 kind, qint16 routeNumber, qint16 equipIndex)
{
    const QDateTime now = clock.Now();
    // An index outside the table does not stop the record; its name field is then 32 blanks.
    const QString name = equipIndex >= 0 && size_t(equipIndex) < tables.Equip.size()
        ? tables.Equip[size_t(equipIndex)].Name
        : QString();
    // The name is padded or cut to exactly 32 characters, so the fields after it stand at a fixed
    // distance from the double slash.
    return WriteRouteArchiveRecord(folders, now,
        RouteAlarmHead(kind, routeNumber) + QLatin1Char('/') + FormatTime(now.time()) + QStringLiteral("//")
            + name.leftJustified(32, QLatin1Char(' '), true) + QLatin1Char('/') + QString(14, QLatin1Char('*'))
            + QLatin1Char('/') + operatorName);
}

bool ArchEventText(
    const FolderSettings& folders, const Clock& clock, const QString& operatorName, const QString& text, qint16 number)
{
    // One reading serves the file name, the record and the log line, so they cannot fall on
    // different days around midnight.
    const QDateTime now = clock.Now();
    const QString t = FormatTime(now.time());
    // Number 0 means none and leaves its field empty: 7 gives "//7//", 0 gives "////".
    const QString n = number == 0 ? QString() : QString::number(number);
    // The daily log gets its line only once the archive has taken the record, unlike in
    // ArchProgramEnterExit.
    if (!WriteRouteArchiveRecord(
            folders, now, text + QLatin1Char('/') + t + QStringLiteral("//") + n + QStringLiteral("//") + operatorName))
        return false;
    AppendLogLine(folders.LogPath, now, text + t + QLatin1Char('/'), 1);
    return true;
}

bool ArchSensorRepair(const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 kind,
    const QString& equipName, const QString& sensorName)
{
    const QDateTime now = clock.Now();
    // A kind other than 0 or 1 leaves the head empty, and the record is still written.
    const QString k
        = KindText(kind, QStringLiteral("ДАТЧ. ПОСТАВЛЕН В РЕМОНТ"), QStringLiteral("ДАТЧ. СНЯТ С РЕМОНТА"));
    return WriteDayTextRecord(folders, now, SensorRepairArchiveName(now.date()),
        k + QLatin1Char('/') + FormatDate(now.date()) + QStringLiteral("  ") + FormatTime(now.time())
            + QStringLiteral("//") + equipName + QLatin1Char('/') + sensorName + QLatin1Char('/') + operatorName);
}

// One running text file for all days, outside the counted records and their limit.
bool ArchCounters(const FolderSettings& folders, const QString& line)
{
    if (folders.ArchivePath.isEmpty() || !QDir().mkpath(folders.ArchivePath))
        return false;
    return AppendToFile(FindFileCaseInsensitive(JoinPath(folders.ArchivePath, QStringLiteral("счетчики.txt"))),
        ToCp1251(line) + QByteArrayLiteral("\r\n"));
}

bool ArchCounters(const FolderSettings& folders, qint32 value)
{
    // A value that is not negative gets a blank where the minus would stand: 42 is written as " 42
    // " and -42 as "-42 ".
    const QString number = QString::number(value);
    return ArchCounters(folders, (value < 0 ? number : QLatin1Char(' ') + number) + QLatin1Char(' '));
}

void ArchProgramEnterExit(const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 kind)
{
    const QDateTime now = clock.Now();
    const QString k = EnterExitText(kind);
    const QString t = FormatTime(now.time());
    // Rows of # fill the name and crop places, 32 and 16 long. The result is ignored, so the log
    // line below is written even if the archive fails.
    WriteRouteArchiveRecord(folders, now,
        k + QLatin1Char('/') + t + QStringLiteral("//") + QString(32, QLatin1Char('#')) + QLatin1Char('/')
            + QString(16, QLatin1Char('#')) + QLatin1Char('/') + operatorName);
    AppendLogLine(folders.LogPath, now, k + t + QLatin1Char('/'), 1);
}

void ArchRouteStarted(
    Tables& tables, const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 r)
{
    if (r < 0 || size_t(r) >= tables.Routes.size())
        return;
    const QDateTime now = clock.Now();
    RouteRecord& route = tables.Routes[size_t(r)];
    // Raised before anything is written, so a start counts even when its record fails, and the log
    // line below carries the new number.
    ++route.CountPanel;
    WriteRouteArchiveRecord(
        folders, now, RouteRecordText(tables, now, operatorName, r, QStringLiteral("ЗАПУЩЕН МАРШРУТ")));
    const QString n = QString::number(r + 1);
    // The trailing CR LF leaves an empty line after the start in the log.
    AppendLogLine(folders.LogPath, now,
        QStringLiteral("0_") + n + QLatin1Char('_') + QString::number(route.CountPanel)
            + QStringLiteral("  >>>>>>ЗАПУЩЕН МАРШРУТ ") + n + At(tables.RouteArchTexts, r) + QStringLiteral("::")
            + At(tables.RouteArchTexts2, r) + QStringLiteral("\r\n"),
        1);
}

void ArchRouteCommand(Tables& tables, const FolderSettings& folders, const Clock& clock, const QString& operatorName,
    qint16 r, const QString& command)
{
    if (r < 0 || size_t(r) >= tables.Routes.size())
        return;
    const QDateTime now = clock.Now();
    // A command that could not be archived leaves no line in the daily log either.
    if (!WriteRouteArchiveRecord(folders, now, RouteRecordText(tables, now, operatorName, r, command)))
        return;
    const QString n = QString::number(r + 1);
    QString line = QStringLiteral(">>>>>>") + command + n + QLatin1Char(':') + At(tables.RouteArchTexts, r)
        + QStringLiteral("::") + At(tables.RouteArchTexts2, r);
    // Only these two stop commands get the prefix, and they are matched by their exact text,
    // shortened endings included; a caller's changed wording would lose it. For route 5 at its
    // third start, the start line begins "0_5_3" and the stop line "1_5_3", which lets the two be
    // paired.
    if (command == QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ")
        || command == QStringLiteral("КОМАНДА:НЕМЕДЛЕННАЯ ОСТАНОВКА МАРШР"))
        line = QStringLiteral("1_") + n + QLatin1Char('_') + QString::number(tables.Routes[size_t(r)].CountPanel)
            + QStringLiteral("  ") + line;
    AppendLogLine(folders.LogPath, now, line, 1);
}

}  // namespace granary
