/*
 * Packs notices into 8-byte records and puts them at the front of the news file by reading it
 * whole, swapping the first record and replacing the file. PostNews signs the record with the
 * station number, ConsumeNews with -1.
 */
#include "exchange/news_file.h"

#include "model/settings.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QtEndian>

namespace granary {

QByteArray NewsRecord(qint32 station, qint16 kind, qint16 value, qint16 index)
{
    QByteArray record(NewsRecordSize, '\0');
    // The station number has to fit 16 bits; -1 becomes the bytes FF FF.
    qToLittleEndian<qint16>(static_cast<qint16>(station), record.data());
    qToLittleEndian<qint16>(kind, record.data() + 2);
    qToLittleEndian<qint16>(value, record.data() + 4);
    qToLittleEndian<qint16>(index, record.data() + 6);
    return record;
}

namespace {

bool WriteFirstRecord(const QString& path, const QByteArray& record)
{
    QByteArray bytes;
    QFile old(path);
    if (OpenPlainFile(old))
        bytes = old.readAll();
    old.close();
    // A file that is absent, unreadable or shorter than one record ends up holding just the new
    // record.
    if (bytes.size() < NewsRecordSize)
        bytes = record;
    else
        bytes.replace(0, NewsRecordSize, record);
    return ReplaceFileAtomically(path, bytes);
}

}  // namespace

bool PostNews(const Settings& settings, qint16 kind, qint16 value, qint16 index)
{
    if (settings.CommutPath.isEmpty())
        return false;
    const QString path = FindFileCaseInsensitive(settings.CommutPath + QStringLiteral("news.bin"));
    return WriteFirstRecord(path, NewsRecord(settings.StationNumber, kind, value, index));
}

bool ConsumeNews(const QString& path, qint16 kind, qint16 value, qint16 index)
{
    return WriteFirstRecord(path, NewsRecord(-1, kind, value, index));
}

}  // namespace granary
