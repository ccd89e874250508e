/*
 * Builds each entry in memory, with its blank lines, and hands it to the file as a single append.
 * Init must have succeeded first; until then both write methods return without effect.
 * lastLineEmpty_ links the calls, telling the next one whether a separator is still needed.
 */
#include "alarms/log_file.h"

#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/ole_date.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace granary {

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

}  // namespace

bool CLogFile::Init(const QString& logFileFolder, const QString& logFileName)
{
    // Both arguments are checked before mkdir, so a bad file name leaves no new folder behind.
    if (logFileFolder.isEmpty() || !IsSafeFileName(logFileName))
        return false;
    QString folder = QDir::cleanPath(logFileFolder);
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return false;
    // cleanPath leaves no separator at the end (except for the root), so the
    // name follows exactly one.
    path_ = folder.endsWith(QLatin1Char('/')) ? folder + logFileName : folder + QLatin1Char('/') + logFileName;
    initialized_ = true;
    return true;
}

bool CLogFile::Append(const QByteArray& bytes)
{
    return AppendToFile(path_, bytes);
}

void CLogFile::WriteLn(const QString& line, bool isEmptyStringBefore, bool isEmptyStringAfter)
{
    if (!initialized_)
        return;
    const QDateTime now = clock_.Now();
    QByteArray bytes;
    if (isEmptyStringBefore && !lastLineEmpty_)
        bytes += LineEnd;
    bytes += ToCp1251(QLatin1Char('[') + FormatDate(now.date()) + QLatin1Char(' ') + FormatTime(now.time())
                 + QStringLiteral("] ") + line)
        + LineEnd;
    if (isEmptyStringAfter)
        bytes += LineEnd;
    // After a failed append the flag stays as it was, still describing the last text that reached
    // the file.
    if (Append(bytes))
        lastLineEmpty_ = isEmptyStringAfter;
}

void CLogFile::WriteEmptyLn(bool isForced)
{
    if (!initialized_ || (!isForced && lastLineEmpty_))
        return;
    if (Append(LineEnd))
        lastLineEmpty_ = true;
}

}  // namespace granary
