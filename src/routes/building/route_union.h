#pragma once
// The union of the sub-routes joined to one route, with a reference count
// per item on three levels: the transport equipment of the sub-routes, the
// aspiration items linked from it, and the sluices linked from those. A
// shared item stays in the union until the last sub-route naming it is
// separated. The same class lists the stored paths between two points and
// compares two paths by their common tail.
//
// Items are texts "pos//count//code" keyed by the code's decimal text; pos is
// 1-based and runs without gaps in first-join order.
#include "model/routes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <utility>
#include <vector>

namespace granary {

struct EquipRecord;
struct Settings;
struct Tables;

// The sub-route the next join or separation works on, and the three unions
// of every route (route index 0..23) as equipment lists.
struct RouteUnionTables
{
    RouteListRecord SubRouteList;
    std::array<RouteListRecord, MaxRouteCount> RouteUnionTr {};
    std::array<RouteListRecord, MaxRouteCount> RouteUnionAsp {};
    std::array<RouteListRecord, MaxRouteCount> RouteUnionSlu {};
};

class CRouteCreateClass
{
public:
    CRouteCreateClass(const Tables& tables, const Settings& settings, RouteUnionTables& unions);

    QString ReturnRouteTotalTr() const { return tr_.total; }
    QString ReturnRouteTotalAsp() const { return asp_.total; }
    QString ReturnRouteTotalSlu() const { return slu_.total; }
    // A list without texts answers one empty text.
    QStringList ReturnSubrListTr() const { return AsArray(subrTr_); }
    QStringList ReturnSubrListAsp() const { return AsArray(subrAsp_); }
    QStringList ReturnSubrListSlu() const { return AsArray(subrSlu_); }
    QStringList ReturnEquipListTr() const { return Items(tr_); }
    QStringList ReturnEquipListAsp() const { return Items(asp_); }
    QStringList ReturnEquipListSlu() const { return Items(slu_); }

    // Joins SubRouteList to route `route`'s union (once per distinct
    // sub-route), then its aspiration items and their sluices.
    void JoinTranspRoute(int route);
    // Separates SubRouteList again: one reference less for each of its items;
    // items left without references leave the union.
    void SeparateTranspRoute(int route);
    void JoinAspRoute(int route);
    void SeparateAspRoute(int route, int joinPosition);
    void JoinSluice(int route);
    void SeparateSluice(int route, int joinPosition);
    void ClearAllDataStructures(int route);

    // "join,position;" for every joined sub-route that holds `code` (both
    // counted from 1).
    QString IntoPartialeRoute(int code) const;
    // Asks nothing of the route's items yet; answers the empty text.
    QString DetectRouteStatus(int route) const;

    // The enabled variants of route `route` from `start` to `end`
    // ("v,v,..."), their code and name texts kept in PathCodes and PathNames.
    QString FindPathBetween(int route, int start, int end);
    // Keeps the paths that hold every code of `codes` ("c,c,"); with fewer
    // than two paths nothing changes.
    void FiltrInclusionListsRoute(const QString& codes);
    // Drops the paths that hold every code of `codes`; with fewer than two
    // paths nothing changes.
    void FiltrExclusionListsRoute(const QString& codes);
    // Common tail of a(0..lastA) and b(0..lastB), read from the end, and what
    // is left before it in each: "tail//restA//restB".
    QString DifferenceTwoRealiz(int lastA, const std::vector<qint16>& a, int lastB, const std::vector<qint16>& b);

    const QStringList& PathCodes() const { return pathCodes_; }
    const QStringList& PathNames() const { return pathNames_; }
    QString CommonTail() const { return commonTail_; }
    QString RestFirst() const { return restFirst_; }
    QString RestSecond() const { return restSecond_; }

private:
    struct Level
    {
        qint16 count = 0;
        QString total;
        std::vector<std::pair<QString, QString>> items;  // key, item
    };

    static QStringList AsArray(const QStringList& list);
    static QStringList Items(const Level& level);
    static bool IsUnionRoute(int route) { return route >= 0 && route < MaxRouteCount; }
    QString SubRouteText() const;
    QString SubRouteAspText() const;
    const EquipRecord* Equip(qint32 code) const;
    static void AddReference(Level& level, RouteListRecord& table, qint16 code);
    // Compaction and removal after a separation: marks(p) is -1 for one
    // reference less, 1 for an item to remove, 0 for no change.
    static void Compact(Level& level, RouteListRecord& table, std::vector<qint16>& marks, bool lowerCounts);
    void AddPathLists(int route, int variant);

    const Tables& tables_;
    const Settings& settings_;
    RouteUnionTables& unions_;
    QStringList subrTr_;
    QStringList subrAsp_;
    QStringList subrSlu_;
    Level tr_;
    Level asp_;
    Level slu_;
    QStringList pathCodes_;
    QStringList pathNames_;
    QString commonTail_;
    QString restFirst_;
    QString restSecond_;
};

}  // namespace granary
