#include "alarms/route_archive.h"

#include "alarms/daily_log.h"
#include "model/settings.h"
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

}  // namespace

QString RouteArchiveName(const QDate& day)
{
    return FormatDate(day).replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
}

bool AppendRouteArchiveRecord(const QString& archivePath, const QDate& day, const QString& text)
{
    if (archivePath.isEmpty())
        return false;
    QDir().mkpath(archivePath);
    QFile file(FindFileCaseInsensitive(JoinPath(archivePath, RouteArchiveName(day))));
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

void ArchProgramEnterExit(const FolderSettings& folders, const Clock& clock, const QString& operatorName, qint16 kind)
{
    const QDateTime now = clock.Now();
    const QString k = EnterExitText(kind);
    const QString t = FormatTime(now.time());
    AppendRouteArchiveRecord(folders.ArchivePath, now.date(),
        k + QLatin1Char('/') + t + QStringLiteral("//") + QString(32, QLatin1Char('#')) + QLatin1Char('/')
            + QString(16, QLatin1Char('#')) + QLatin1Char('/') + operatorName);
    AppendLogLine(folders.LogPath, now, k + t + QLatin1Char('/'), 1);
}

}  // namespace granary
