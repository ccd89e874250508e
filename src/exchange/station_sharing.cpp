#include "exchange/station_sharing.h"

#include "exchange/debug_channel_status.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QtEndian>

namespace granary {

StationSharing::StationSharing(const Settings& settings, Tables& tables)
    : settings_(settings)
    , tables_(tables)
{
}

void StationSharing::LoadDebugChannelStatus()
{
    if (settings_.CommutPath.isEmpty())
        return;
    QFile file(FindFileCaseInsensitive(settings_.CommutPath + QStringLiteral("debug_canal_status.bin")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(qint64(DebugControllers) * DebugChannelCards * 4);
    for (int e = 0; e < DebugControllers * DebugChannelCards; ++e) {
        qint32 word = 0;
        if (qsizetype(e) * 4 + 4 <= bytes.size())
            word = qFromLittleEndian<qint32>(bytes.constData() + qsizetype(e) * 4);
        tables_.Images.InputWords.Set(word, e / DebugChannelCards, e % DebugChannelCards);
    }
}

void StationSharing::PostNews(qint16 kind, qint16 value, qint16 index)
{
    if (settings_.CommutPath.isEmpty())
        return;
    QByteArray record(8, '\0');
    qToLittleEndian<qint16>(qint16(settings_.StationNumber), record.data());
    qToLittleEndian<qint16>(kind, record.data() + 2);
    qToLittleEndian<qint16>(value, record.data() + 4);
    qToLittleEndian<qint16>(index, record.data() + 6);
    // Updated in place by design: the readers poll record 1, written whole.
    QFile file(FindFileCaseInsensitive(settings_.CommutPath + QStringLiteral("news.bin")));
    if (!file.open(QIODevice::ReadWrite))
        return;
    file.write(record);
}

}  // namespace granary
