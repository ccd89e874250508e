#include "alarms/route_archive.h"

#include "alarms/daily_log.h"
#include "alarms/day_archive.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/clock.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"
#include "util/packed.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace granary {

namespace {

QString EnterExitText(qint16 kind)
{
    if (kind == 0)
        return QStringLiteral("ВХОД В ПРОГРАММУ:");
    if (kind == 1)
        return QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:");
    return {};
}

QString At(const std::vector<QString>& texts, qint16 r)
{
    return r >= 0 && size_t(r) < texts.size() ? texts[size_t(r)] : QString();
}

// The record of a route start or command: "<head><N>:/<time>//<route>/<crop>/<operator>".
QString RouteRecordText(Tables& t, const QDateTime& now, const QString& operatorName, qint16 r, const QString& head)
{
    const QString time = FormatTime(now.time());
    if (size_t(r) < t.RouteArchTexts4.size())
        t.RouteArchTexts4[size_t(r)] = time + QLatin1Char('/');
    return head + QString::number(r + 1) + QStringLiteral(":/") + time + QStringLiteral("//")
        + At(t.RouteArchTexts, r) + QLatin1Char('/') + At(t.RouteArchTexts2, r) + QLatin1Char('/') + operatorName;
}

}  // namespace

QString RouteArchiveName(const QDate& day)
{
    return FormatDate(day).replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString SensorRepairArchiveName(const QDate& day)
{
    return FormatDate(day).replace(QLatin1Char('.'), QStringLiteral("__")).replace(QLatin1Char('/'), QStringLiteral("__"));
}

bool AppendRouteArchiveRecord(const QString& archivePath, const QDate& day, const QString& text)
{
    if (archivePath.isEmpty())
        return false;
    QDir().mkpath(archivePath);
    return AppendRouteArchiveRecordTo(FindFileCaseInsensitive(JoinPath(archivePath, RouteArchiveName(day))), text);
}

bool AppendRouteArchiveRecordTo(const QString& path, const QString& text)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    qint16 count = 0;
    const QByteArray head = file.read(2);
    if (head.size() == 2)
        count = qFromLittleEndian<qint16>(head.constData());
    // A damaged count is not trusted: no record is written over the file's start.
    if (count < 0 || count >= ArchiveRecordLimit)
        return false;
    ++count;
    char countBytes[2];
    qToLittleEndian<qint16>(count, countBytes);
    if (!file.seek(0) || file.write(countBytes, 2) != 2)
        return false;
    const QByteArray record = FixedText(text, ArchiveRecordSize);
    return file.seek(qint64(count) * ArchiveRecordSize) && file.write(record) == record.size();
}

bool WriteRouteArchiveRecord(const FolderSettings& folders, const QDateTime& now, const QString& text)
{
    if (folders.ArchivePath.isEmpty())
        return false;
    QDir().mkpath(folders.ArchivePath);
    return AppendToDayArchive(folders.ArchivePath, RouteArchiveName(now.date()), ArchiveRecordLimit, folders.LogPath,
        now, [&](const QString& path) { return AppendRouteArchiveRecordTo(path, text); });
}

void ArchProgramEnterExit(const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 kind)
{
    const QDateTime now = clock.Now();
    const QString k = EnterExitText(kind);
    const QString t = FormatTime(now.time());
    WriteRouteArchiveRecord(folders, now,
        k + QLatin1Char('/') + t + QStringLiteral("//") + QString(32, QLatin1Char('#')) + QLatin1Char('/')
            + QString(16, QLatin1Char('#')) + QLatin1Char('/') + operatorName);
    AppendLogLine(folders.LogPath, now, k + t + QLatin1Char('/'), 1);
}

void ArchRouteStarted(Tables& tables, const FolderSettings& folders, const Clock& clock, const QString& operatorName,
    qint16 r)
{
    if (r < 0 || size_t(r) >= tables.Routes.size())
        return;
    const QDateTime now = clock.Now();
    RouteRecord& route = tables.Routes[size_t(r)];
    ++route.CountPanel;
    WriteRouteArchiveRecord(folders, now, RouteRecordText(tables, now, operatorName, r, QStringLiteral("ЗАПУЩЕН МАРШРУТ")));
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
    if (!WriteRouteArchiveRecord(folders, now, RouteRecordText(tables, now, operatorName, r, command)))
        return;
    const QString n = QString::number(r + 1);
    QString line = QStringLiteral(">>>>>>") + command + n + QLatin1Char(':') + At(tables.RouteArchTexts, r)
        + QStringLiteral("::") + At(tables.RouteArchTexts2, r);
    if (command == QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ")
        || command == QStringLiteral("КОМАНДА:НЕМЕДЛЕННАЯ ОСТАНОВКА МАРШР"))
        line = QStringLiteral("1_") + n + QLatin1Char('_') + QString::number(tables.Routes[size_t(r)].CountPanel)
            + QStringLiteral("  ") + line;
    AppendLogLine(folders.LogPath, now, line, 1);
}

}  // namespace granary
