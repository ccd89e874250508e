#include "routes/building/route_union.h"

#include "model/settings.h"
#include "model/tables.h"
#include "routes/building/route_build_state.h"
#include "util/text_trim.h"

#include <algorithm>
#include <optional>
#include <set>

namespace granary {

namespace {

QString Item(int pos, int count, qint32 code)
{
    return QString::number(pos) + QStringLiteral("//") + QString::number(count) + QStringLiteral("//")
        + QString::number(code);
}

struct ItemFields
{
    int pos = 0;
    int count = 0;
    qint32 code = 0;
};

// An item that does not split into three numbers is passed over.
std::optional<ItemFields> Parse(const QString& item)
{
    const QStringList f = item.split(QStringLiteral("//"));
    if (f.size() < 3)
        return std::nullopt;
    bool a = false, b = false, c = false;
    ItemFields out { f[0].toInt(&a), f[1].toInt(&b), f[2].toInt(&c) };
    if (!a || !b || !c)
        return std::nullopt;
    return out;
}

using ItemList = std::vector<std::pair<QString, QString>>;

ItemList::iterator Find(ItemList& items, const QString& key)
{
    return std::find_if(items.begin(), items.end(), [&](const auto& kv) { return kv.first == key; });
}

// The new item takes the old one's place; a position past the end changes nothing.
void ReplaceItemAt(ItemList& items, const QString& item, int pos, const QString& key)
{
    if (pos < 1 || size_t(pos) > items.size())
        return;
    items[size_t(pos - 1)] = { key, item };
}

QString JoinCodes(const std::vector<qint16>& codes, int last)
{
    QStringList parts;
    for (int k = 0; k <= last; ++k)
        parts << QString::number(codes[size_t(k)]);
    return parts.join(QLatin1Char(','));
}

// The codes listed in a filter text ("c,c,"): every part before the last
// ",". An empty text lists none but is still a filter; a text without ","
// is none.
std::optional<QStringList> FilterCodes(const QString& text)
{
    if (text.isEmpty())
        return QStringList {};
    QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() == 1)
        return std::nullopt;
    parts.removeLast();
    return parts;
}

}  // namespace

CRouteCreateClass::CRouteCreateClass(const Tables& tables, const Settings& settings, RouteUnionTables& unions)
    : tables_(tables)
    , settings_(settings)
    , unions_(unions)
{
}

QStringList CRouteCreateClass::AsArray(const QStringList& list)
{
    return list.isEmpty() ? QStringList { QString() } : list;
}

QStringList CRouteCreateClass::Items(const Level& level)
{
    QStringList out;
    for (const auto& kv : level.items)
        out << kv.second;
    return AsArray(out);
}

const EquipRecord* CRouteCreateClass::Equip(qint32 code) const
{
    const qint32 e = tables_.CodeIndex(code);
    return e >= 0 && size_t(e) < tables_.Equip.size() ? &tables_.Equip[size_t(e)] : nullptr;
}

QString CRouteCreateClass::SubRouteText() const
{
    const RouteListRecord& s = unions_.SubRouteList;
    if (s.Count <= 0)
        return QString();
    QString text = QStringLiteral(",");
    for (int i = 0; i < s.ItemCount(); ++i)
        text += QString::number(s.Items[size_t(i)]) + QLatin1Char(',');
    return text;
}

QString CRouteCreateClass::SubRouteAspText() const
{
    const RouteListRecord& s = unions_.SubRouteList;
    QString text;
    for (int i = 0; i < s.ItemCount(); ++i) {
        const EquipRecord* eq = Equip(s.Items[size_t(i)]);
        if (!eq)
            continue;
        for (int slot = 0; slot < 6; ++slot) {
            const qint16 a = eq->PrevLinks[size_t(slot)];
            if (a > 0 && !(text + QLatin1Char(',')).contains(QLatin1Char(',') + QString::number(a) + QLatin1Char(',')))
                text += QLatin1Char(',') + QString::number(a);
        }
    }
    return text;
}

void CRouteCreateClass::AddReference(Level& level, RouteListRecord& table, qint16 code)
{
    const QString key = QString::number(code);
    const auto it = Find(level.items, key);
    if (it == level.items.end()) {
        // A union table has room for 128 items; a further one is not taken.
        if (level.count >= RouteListCapacity)
            return;
        level.total += key + QLatin1Char(',');
        ++level.count;
        table.Items[size_t(level.count - 1)] = code;
        level.items.emplace_back(key, Item(level.count, 1, code));
        return;
    }
    if (const auto f = Parse(it->second))
        ReplaceItemAt(level.items, Item(f->pos, f->count + 1, code), f->pos, key);
}

void CRouteCreateClass::Compact(Level& level, RouteListRecord& table, std::vector<qint16>& marks, bool lowerCounts)
{
    int kept = 0;
    for (int p = 1; p <= level.count && size_t(p) < marks.size(); ++p) {
        if (size_t(p) > level.items.size())
            break;
        const auto f = Parse(level.items[size_t(p - 1)].second);
        if (!f)
            continue;
        if (marks[size_t(p)] == 1) {
            marks[size_t(p)] = qint16(f->code);
            continue;
        }
        ++kept;
        table.Items[size_t(kept - 1)] = qint16(f->code);
        const int count = lowerCounts && marks[size_t(p)] == -1 ? f->count - 1 : f->count;
        ReplaceItemAt(level.items, Item(kept, count, f->code), p, QString::number(f->code));
    }
    const int m = level.count;
    for (int p = 1; p <= m && size_t(p) < marks.size(); ++p) {
        if (marks[size_t(p)] <= 0)
            continue;
        const QString key = QString::number(marks[size_t(p)]);
        const auto it = Find(level.items, key);
        if (it != level.items.end())
            level.items.erase(it);
        level.total.replace(QLatin1Char(',') + key + QLatin1Char(','), QStringLiteral(","));
        --level.count;
    }
}

void CRouteCreateClass::JoinTranspRoute(int route)
{
    if (!IsUnionRoute(route))
        return;
    RouteListRecord& table = unions_.RouteUnionTr[size_t(route)];
    const RouteListRecord& sub = unions_.SubRouteList;
    if (tr_.count < 1)
        table.Count = 0;
    if (sub.Count <= 0)
        return;
    if (tr_.total.isEmpty())
        tr_.items.clear();
    const QString t = SubRouteText();
    if (subrTr_.contains(t))
        return;
    if (tr_.count == 0)
        tr_.total = QStringLiteral(",");
    for (int i = 0; i < sub.ItemCount(); ++i) {
        if (sub.Items[size_t(i)] != 0)
            AddReference(tr_, table, sub.Items[size_t(i)]);
    }
    table.Count = tr_.count;
    subrTr_ << t;
    JoinAspRoute(route);
}

void CRouteCreateClass::JoinAspRoute(int route)
{
    if (!IsUnionRoute(route))
        return;
    RouteListRecord& table = unions_.RouteUnionAsp[size_t(route)];
    const RouteListRecord& sub = unions_.SubRouteList;
    if (asp_.count < 1)
        table.Count = 0;
    if (sub.Count <= 0)
        return;
    if (asp_.count == 0)
        asp_.total = QStringLiteral(",");
    // One reference per distinct aspiration item of the sub-route, as the
    // separation releases one per item of the join's aspiration text.
    std::set<qint16> taken;
    for (int i = 0; i < sub.ItemCount(); ++i) {
        const EquipRecord* eq = Equip(sub.Items[size_t(i)]);
        if (!eq)
            continue;
        for (int slot = 0; slot < 6; ++slot) {
            const qint16 a = eq->PrevLinks[size_t(slot)];
            if (a > 0 && taken.insert(a).second)
                AddReference(asp_, table, a);
        }
    }
    table.Count = asp_.count;
    subrAsp_ << SubRouteAspText();
    JoinSluice(route);
}

void CRouteCreateClass::JoinSluice(int route)
{
    if (!IsUnionRoute(route))
        return;
    const RouteListRecord& asp = unions_.RouteUnionAsp[size_t(route)];
    RouteListRecord& table = unions_.RouteUnionSlu[size_t(route)];
    if (asp.Count <= 0) {
        subrSlu_ << QStringLiteral(",");
        return;
    }
    if (slu_.count == 0)
        slu_.total = QStringLiteral(",");
    // Every join walks the route's whole aspiration union; the text keeps
    // each sluice link met, so the separation releases as many references.
    QString text;
    for (int i = 0; i < asp.ItemCount(); ++i) {
        const EquipRecord* eq = Equip(asp.Items[size_t(i)]);
        if (!eq)
            continue;
        for (int slot = 0; slot < 6; ++slot) {
            const qint16 v = eq->PrevLinks[size_t(slot)];
            if (v <= 0)
                continue;
            text += QLatin1Char(',') + QString::number(v);
            AddReference(slu_, table, v);
        }
    }
    text += QLatin1Char(',');
    table.Count = slu_.count;
    subrSlu_ << text;
}

void CRouteCreateClass::SeparateTranspRoute(int route)
{
    if (!IsUnionRoute(route))
        return;
    const RouteListRecord& sub = unions_.SubRouteList;
    if (sub.Count <= 0 || tr_.count <= 0)
        return;
    const int j = int(subrTr_.indexOf(SubRouteText())) + 1;
    if (j < 1)
        return;
    subrTr_.removeAt(j - 1);
    SeparateAspRoute(route, j);
    if (j <= subrAsp_.size())
        subrAsp_.removeAt(j - 1);
    if (subrTr_.isEmpty()) {
        ClearAllDataStructures(route);
        return;
    }
    std::vector<qint16> marks(size_t(tr_.count) + 1, 0);
    for (int i = 0; i < sub.ItemCount(); ++i) {
        const auto it = Find(tr_.items, QString::number(sub.Items[size_t(i)]));
        if (it == tr_.items.end())
            continue;
        const auto f = Parse(it->second);
        if (f && f->pos >= 1 && size_t(f->pos) < marks.size())
            marks[size_t(f->pos)] = f->count - 1 > 0 ? -1 : 1;
    }
    RouteListRecord& table = unions_.RouteUnionTr[size_t(route)];
    Compact(tr_, table, marks, true);
    table.Count = tr_.count;
    if (tr_.items.empty()) {
        tr_.total.clear();
        tr_.count = 0;
    }
}

void CRouteCreateClass::SeparateAspRoute(int route, int joinPosition)
{
    if (!IsUnionRoute(route))
        return;
    std::vector<qint16> marks(size_t(std::max<int>(asp_.count, 0)) + 1, 0);
    if (joinPosition < 1 || joinPosition > subrAsp_.size())
        return;
    SeparateSluice(route, joinPosition);
    for (const QString& part : subrAsp_[joinPosition - 1].mid(1).split(QLatin1Char(','))) {
        const auto it = Find(asp_.items, part);
        if (it == asp_.items.end())
            continue;
        const auto f = Parse(it->second);
        if (f && f->pos >= 1 && size_t(f->pos) < marks.size())
            marks[size_t(f->pos)] = f->count > 1 ? -1 : 1;
    }
    RouteListRecord& table = unions_.RouteUnionAsp[size_t(route)];
    Compact(asp_, table, marks, true);
    table.Count = asp_.count;
    if (asp_.items.empty()) {
        asp_.total.clear();
        asp_.count = 0;
    }
}

void CRouteCreateClass::SeparateSluice(int route, int joinPosition)
{
    if (!IsUnionRoute(route))
        return;
    std::vector<qint16> marks(size_t(std::max<int>(slu_.count, 0)) + 1, 0);
    if (joinPosition < 1 || joinPosition > subrSlu_.size())
        return;
    for (const QString& part : subrSlu_[joinPosition - 1].mid(1).split(QLatin1Char(','))) {
        const auto it = Find(slu_.items, part);
        if (it == slu_.items.end())
            continue;
        const auto f = Parse(it->second);
        if (!f || f->pos < 1 || size_t(f->pos) >= marks.size())
            continue;
        const int count = f->count - 1;
        ReplaceItemAt(slu_.items, Item(f->pos, count, f->code), f->pos, QString::number(f->code));
        marks[size_t(f->pos)] = count > 0 ? -1 : 1;
    }
    RouteListRecord& table = unions_.RouteUnionSlu[size_t(route)];
    Compact(slu_, table, marks, false);
    table.Count = slu_.count;
    subrSlu_.removeAt(joinPosition - 1);
    if (slu_.items.empty()) {
        slu_.total.clear();
        slu_.count = 0;
    }
}

void CRouteCreateClass::ClearAllDataStructures(int route)
{
    subrTr_.clear();
    subrAsp_.clear();
    subrSlu_.clear();
    tr_ = Level {};
    asp_ = Level {};
    slu_ = Level {};
    if (!IsUnionRoute(route))
        return;
    unions_.RouteUnionTr[size_t(route)].Count = 0;
    unions_.RouteUnionAsp[size_t(route)].Count = 0;
    unions_.RouteUnionSlu[size_t(route)].Count = 0;
}

QString CRouteCreateClass::IntoPartialeRoute(int code) const
{
    QString result;
    const QString wanted = QString::number(code);
    for (int j = 1; j <= subrTr_.size(); ++j) {
        const QStringList parts = subrTr_[j - 1].split(QLatin1Char(','));
        const int m = int(parts.size()) - 1;
        if (m == 0)
            continue;
        for (int i = 0; i <= m; ++i) {
            if (parts[i] == wanted)
                result += QString::number(j) + QLatin1Char(',') + QString::number(i) + QLatin1Char(';');
        }
    }
    return result;
}

QString CRouteCreateClass::DetectRouteStatus(int) const
{
    return QString();
}

void CRouteCreateClass::AddPathLists(int route, int variant)
{
    const RouteListRecord* list = RouteVariant(tables_, settings_, route, variant);
    if (!list)
        return;
    const qint32 base = tables_.EquipCodeBase;
    QString codes;
    QString names;
    for (int k = 0; k < list->ItemCount(); ++k) {
        const qint16 a = list->Items[size_t(k)];
        codes += QString::number(a) + QLatin1Char(';');
        const EquipRecord* eq = Equip(a);
        QString name = eq ? TrimPlanText(eq->Name) : QString();
        if (base > 0 && a > base)
            name += QLatin1Char('_') + QString::number(a / base);
        names += name + QLatin1Char(';');
    }
    if (codes.isEmpty())
        return;
    pathCodes_ << codes;
    pathNames_ << names;
}

QString CRouteCreateClass::FindPathBetween(int route, int start, int end)
{
    pathCodes_.clear();
    pathNames_.clear();
    QString result;
    if (route < 0 || size_t(route) >= tables_.Routes.size())
        return result;
    const int variants = tables_.Routes[size_t(route)].ComplPathNum;
    for (int v = 0; v < variants; ++v) {
        const RouteListRecord* list = RouteVariant(tables_, settings_, route, v);
        if (!list)
            break;
        // A variant without items has no last point: it joins nothing.
        if (list->Head < 0 || list->Count < 1 || list->Count > RouteListCapacity)
            continue;
        if (list->Items[0] != start || list->Items[size_t(list->Count - 1)] != end)
            continue;
        AddPathLists(route, v);
        result += QString::number(v) + QLatin1Char(',');
    }
    return result;
}

void CRouteCreateClass::FiltrInclusionListsRoute(const QString& codes)
{
    const auto used = FilterCodes(codes);
    if (!used || pathCodes_.size() < 2)
        return;
    for (int k = 0; k < pathCodes_.size();) {
        const QString t = QLatin1Char(';') + pathCodes_[k];
        const bool missing = std::any_of(used->begin(), used->end(),
            [&](const QString& c) { return !t.contains(QLatin1Char(';') + c + QLatin1Char(';')); });
        if (missing) {
            pathCodes_.removeAt(k);
            pathNames_.removeAt(k);
        } else {
            ++k;
        }
    }
}

void CRouteCreateClass::FiltrExclusionListsRoute(const QString& codes)
{
    const auto used = FilterCodes(codes);
    if (!used || pathCodes_.size() < 2)
        return;
    for (int k = 0; k < pathCodes_.size();) {
        const QString t = QLatin1Char(';') + pathCodes_[k];
        const bool all = std::all_of(used->begin(), used->end(),
            [&](const QString& c) { return t.contains(QLatin1Char(';') + c + QLatin1Char(';')); });
        if (all) {
            pathCodes_.removeAt(k);
            pathNames_.removeAt(k);
        } else {
            ++k;
        }
    }
}

QString CRouteCreateClass::DifferenceTwoRealiz(
    int lastA, const std::vector<qint16>& a, int lastB, const std::vector<qint16>& b)
{
    if (lastA <= 0 || lastB <= 0)
        return QString();
    // Arrays shorter than their stated bounds compare as far as they go.
    lastA = std::min(lastA, int(a.size()) - 1);
    lastB = std::min(lastB, int(b.size()) - 1);
    if (lastA <= 0 || lastB <= 0)
        return QString();
    commonTail_.clear();
    int j = lastA;
    int i = lastB;
    const int limit = std::min(lastA - 1, lastB);
    for (int k = 0; k <= limit; ++k) {
        if (a[size_t(j)] != b[size_t(i)])
            break;
        commonTail_ += (k == 0 ? QString() : QStringLiteral(",")) + QString::number(a[size_t(j)]);
        --j;
        --i;
    }
    restFirst_ = JoinCodes(a, j);
    restSecond_ = JoinCodes(b, i);
    return commonTail_ + QStringLiteral("//") + restFirst_ + QStringLiteral("//") + restSecond_;
}

}  // namespace granary
