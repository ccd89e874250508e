#include "exchange/station_sharing.h"

#include "exchange/debug_channel_status.h"
#include "exchange/news_file.h"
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
    granary::PostNews(settings_, kind, value, index);
}

}  // namespace granary
