#include "exchange/station_sharing.h"

#include "exchange/commut_records.h"
#include "exchange/debug_channel_status.h"
#include "exchange/news_file.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/routes.h"
#include "model/tables.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

namespace granary {

Q_LOGGING_CATEGORY(lcCommut, "granary.exchange.commut")

namespace {

// Routes whose records this station reads: the plant's routes, as far as the
// shared file (25 records) and the route table hold them.
int SharedRouteCount(const Tables& t)
{
    return std::clamp<int>(std::min<qsizetype>(t.RouteCount, qsizetype(t.Routes.size())), 0, CommutRouteCount);
}

// A record another station wrote is checked before it changes a route: it
// must name a route the per-route tables hold (24), an operation of the
// route records (0..6), a station (-1 only on a release) and a variant the
// route has (-1 only on a release).
bool WellFormed(const Tables& t, int route, const CommutRecord& c)
{
    if (route < 0 || route >= MaxRouteCount || route >= SharedRouteCount(t))
        return false;
    if (c.Operation < 0 || c.Operation > 6)
        return false;
    const bool release = c.Operation == 0;
    if (c.Station < -1 || (c.Station == -1 && !release))
        return false;
    if (release && c.Variant == -1)
        return true;
    return c.Variant >= 0 && c.Variant < t.Routes[size_t(route)].ComplPathNum;
}

}  // namespace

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
    if (!OpenPlainFile(file))
        return;
    const QByteArray bytes = file.read(qint64(DebugControllers) * DebugChannelCards * 4);
    for (int e = 0; e < DebugControllers * DebugChannelCards; ++e) {
        qint32 word = 0;
        if (qsizetype(e) * 4 + 4 <= bytes.size())
            word = qFromLittleEndian<qint32>(bytes.constData() + qsizetype(e) * 4);
        tables_.Images.InputWords.Set(word, e / DebugChannelCards, e % DebugChannelCards);
    }
}

void StationSharing::LoadCommutFile()
{
    if (settings_.CommutPath.isEmpty())
        return;
    QFile file(FindFileCaseInsensitive(settings_.CommutPath + QStringLiteral("commut.bin")));
    if (!OpenPlainFile(file))
        return;
    const int routes = SharedRouteCount(tables_);
    const QByteArray bytes = file.read(qint64(routes) * CommutRecordSize);
    for (int route = 0; route < routes; ++route) {
        const qsizetype at = qsizetype(route) * CommutRecordSize;
        if (at + CommutRecordSize > bytes.size())
            break;
        tables_.Commut.CommutRoutes[size_t(route)]
            = UnpackCommutRecord(QByteArrayView(bytes.constData() + at, CommutRecordSize));
    }
}

void StationSharing::SyncRoutesFromStations()
{
    CommutTable& commut = tables_.Commut;
    const int routes = SharedRouteCount(tables_);
    QStringList unwritten;
    for (int route = 0; route < routes; ++route) {
        const CommutRecord record = commut.CommutRoutes[size_t(route)];
        CommutRecord& prev = commut.CommutRoutesPrev[size_t(route)];
        if (record == prev)
            continue;
        prev = record;
        // Zero bytes read as an immediate stop from station 0: applied, they
        // would drop a route that runs elsewhere to status 0.
        if (IsUnwrittenCommutRecord(record)) {
            unwritten << QString::number(route + 1);
            continue;
        }
        if (record.Station == settings_.StationNumber && CommutFirstSyncDone)
            continue;
        // Copied first: a bad record is reported once, not on every pass.
        if (!WellFormed(tables_, route, record)) {
            const QString line = QStringLiteral("КОМАНДА МАРШРУТА ОТКЛОНЕНА: маршрут %1, станция %2, вариант %3, операция %4")
                                     .arg(route + 1)
                                     .arg(record.Station)
                                     .arg(record.Variant)
                                     .arg(record.Operation);
            if (ReportRejected)
                ReportRejected(line);
            else
                qCWarning(lcCommut).noquote() << line;
            continue;
        }
        if (ApplyRemoteRouteCommand)
            ApplyRemoteRouteCommand(route, record.Variant, record.Operation, record.EndTerminal, record.BegTerminal);
    }
    if (!unwritten.isEmpty())
        qCWarning(lcCommut).noquote() << "commut.bin: the records of routes" << unwritten.join(QStringLiteral(", "))
                                      << "hold zero bytes, written by no station; not applied";
}

void StationSharing::PollNews()
{
    if (settings_.CommutPath.isEmpty())
        return;
    const QString path = FindFileCaseInsensitive(settings_.CommutPath + QStringLiteral("news.bin"));
    QFile file(path);
    if (!OpenPlainFile(file))
        return;
    const QByteArray read = file.read(NewsRecordSize);
    file.close();
    if (read.size() < NewsRecordSize)
        return;
    const qint16 station = qFromLittleEndian<qint16>(read.constData());
    const qint16 target = qFromLittleEndian<qint16>(read.constData() + 2);
    const qint16 action = qFromLittleEndian<qint16>(read.constData() + 4);
    const qint16 code = qFromLittleEndian<qint16>(read.constData() + 6);
    if (station == qint16(settings_.StationNumber) || station == -1 || target < 0 || target > 1 || action < 0
        || action > 2)
        return;
    const int base = tables_.EquipCodeBase;
    const qint16 index = base > 0 ? qint16(code % base) : code;
    // A slot of the plan that holds no element is no item either.
    const bool known = IsEquipIndex(tables_, index) && tables_.Equip[size_t(index)].InUse != 0;
    if (!known) {
        // Retrying would read the same index every 3 s for ever.
        qCWarning(lcCommut).noquote() << "news.bin: notice of station" << station << "names item" << code
                                      << "which this plant does not have; consumed";
    } else if (target == 0 && action < 2) {
        if (!ApplyRepairNotice || !ApplyRepairNotice(index, action == 0))
            return;
    } else if (target == 1) {
        if (!ReloadEquipSensors || !ReloadEquipSensors(index))
            return;
    }
    // A notice another station posted since the read must survive.
    QFile again(path);
    if (!OpenPlainFile(again) || again.read(NewsRecordSize) != read)
        return;
    again.close();
    ConsumeNews(path, target, action, index);
}

void StationSharing::PostNews(qint16 kind, qint16 value, qint16 index)
{
    granary::PostNews(settings_, kind, value, index);
}

}  // namespace granary
