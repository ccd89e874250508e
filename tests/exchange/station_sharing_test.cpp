// The route records of the other stations: what a pass reads from
// commut.bin, which changed records it hands on, and the records it refuses.
#include "exchange/commut_records.h"
#include "exchange/news_file.h"
#include "exchange/station_sharing.h"
#include "model/settings.h"
#include "model/tables.h"
#include "support/log_capture.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

#include <vector>

namespace granary::test {
namespace {

// Exercises a station's two file exchanges in a temporary folder and checks what comes out through
// their callbacks. For routes, a helper writes a record into commut.bin as some station; a pass
// then loads the file, compares it with the records seen before, and hands a changed one on or
// refuses it. For equipment, one station posts a notice into news.bin and another polls it, acts
// on it and marks it consumed. The callbacks append to vectors, where the tests find call counts
// and arguments. Route indices start at 0, while log and rejection texts number routes from 1.
struct Applied
{
    int route;
    qint16 variant;
    qint16 operation;
    QString endText;
    friend bool operator==(const Applied&, const Applied&) = default;
};

// The plant under test is station 1. Its callbacks capture this, so an instance must stay where it
// was built. The member sharing is declared after settings and tables because it is built from
// them, and it already exists when the constructor body fills them in.
struct SharingPlant
{
    explicit SharingPlant(int routes = 3)
    {
        settings.StationNumber = 1;
        settings.CommutPath = folder.Path() + QLatin1Char('/');
        tables.RouteCount = qint16(routes);
        tables.Routes.assign(size_t(routes) + 1, RouteRecord {});
        // With two variants per route, numbers 0 and 1 are valid and 2 is the first one refused.
        for (RouteRecord& r : tables.Routes)
            r.ComplPathNum = 2;
        sharing.ApplyRemoteRouteCommand = [this](int route, qint16 v, qint16 op, const QString& end, const QString&) {
            applied.push_back({ route, v, op, end.trimmed() });
        };
        sharing.ReportRejected = [this](const QString& line) { rejected.push_back(line); };
    }
    // Route `route`'s record as the station `station` writes it.
    void Write(int route, qint16 station, qint16 variant, qint16 operation, const QString& end = QString())
    {
        // A separate Settings and table stand for the writing station, so this touches the shared
        // file and leaves the tables under test alone until the next pass.
        Settings writer;
        writer.StationNumber = station;
        writer.CommutPath = settings.CommutPath;
        CommutTable table;
        CommutRecord& c = table.CommutRoutes[size_t(route)];
        c.Station = station;
        c.Variant = variant;
        c.Operation = operation;
        c.EndTerminal = end.leftJustified(32);
        // A fatal assertion in a helper returns from the helper alone; the calling test carries
        // on.
        ASSERT_TRUE(SaveCommutRecord(writer, table, route));
    }
    // One exchange cycle. Loading comes first because the comparison works on the loaded records.
    // The flag goes up after the comparison: raised earlier, it would keep the station's own
    // records from being restored on the first pass.
    void Pass()
    {
        sharing.LoadCommutFile();
        sharing.SyncRoutesFromStations();
        sharing.CommutFirstSyncDone = true;
    }
    TempStation folder;
    Settings settings;
    Tables tables;
    StationSharing sharing { settings, tables };
    std::vector<Applied> applied;
    std::vector<QString> rejected;
};

TEST(SyncRoutesFromStations, AppliesOnlyWellFormedRecordsOfOtherStations)
{
    struct Case
    {
        const char* name;
        qint16 station, variant, operation;
        bool applied;
    };
    // The accepted operations here lie between 0 and 6. A station and variant of -1 pass together
    // with operation 0, which releases the route, but neither passes with operation 1.
    const Case cases[] = {
        { "working from station 2", 2, 1, 4, true },
        { "station 0", 0, 0, 1, true },
        { "released by an unselect", -1, -1, 0, true },
        { "immediate stop keeps its variant", 2, 1, 0, true },
        { "planned stop", 2, 0, 6, true },
        { "operation 3 of another installation", 2, 0, 3, true },
        { "unknown operation 7", 2, 0, 7, false },
        { "negative operation", 2, 0, -1, false },
        { "variant at the count (the empty one)", 2, 2, 4, false },
        { "variant far past the table", 2, 300, 1, false },
        { "no variant for a selection", 2, -1, 1, false },
        { "no station for a selection", -1, 0, 1, false },
        { "station below -1", -5, 0, 4, false },
    };
    for (const Case& c : cases) {
        SharingPlant p;
        p.sharing.CommutFirstSyncDone = true;
        // Route 2 was last seen working on station 2.
        CommutRecord& seen = p.tables.Commut.CommutRoutesPrev[1];
        seen.Station = 2;
        seen.Variant = 0;
        seen.Operation = 4;
        // Writing index 1 also puts a free record in front of it for index 0, which adds to
        // neither list.
        p.Write(1, c.station, c.variant, c.operation);
        p.Pass();
        EXPECT_EQ(p.applied.size(), c.applied ? 1u : 0u) << c.name;
        EXPECT_EQ(p.rejected.size(), c.applied ? 0u : 1u) << c.name;
        if (c.applied && !p.applied.empty()) {
            // The blank end text was padded to 32 spaces and trimmed again; Qt treats an empty and
            // a null QString as equal.
            EXPECT_EQ(p.applied[0], (Applied { 1, c.variant, c.operation, QString() })) << c.name;
        }
    }
}

TEST(SyncRoutesFromStations, AChangeIsAppliedOnceAndABadRecordReportedOnce)
{
    SharingPlant p;
    p.Write(0, 2, 1, 4, QStringLiteral("С12"));
    p.Write(2, 2, 0, 9);
    p.Pass();
    // The file is unchanged, so nothing is added. That holds for the refused record too: it is
    // remembered as seen, or it would be reported at each pass.
    p.Pass();
    ASSERT_EQ(p.applied.size(), 1u);
    EXPECT_EQ(p.applied[0], (Applied { 0, 1, 4, QStringLiteral("С12") }));
    ASSERT_EQ(p.rejected.size(), 1u);
    // Index 2 is reported as route 3.
    EXPECT_TRUE(p.rejected[0].contains(QStringLiteral("маршрут 3"))) << qPrintable(p.rejected[0]);

    // A record that changes again is judged again.
    p.Write(2, 2, 0, 6);
    // Operation 9 became 6, so the record counts as changed and is now valid: it is applied, and
    // the number of refusals stays at one.
    p.Pass();
    EXPECT_EQ(p.applied.size(), 2u);
    EXPECT_EQ(p.rejected.size(), 1u);
}

TEST(SyncRoutesFromStations, OwnRecordsRestoreRoutesOnlyOnTheFirstPass)
{
    SharingPlant p;
    p.Write(0, 1, 0, 4);
    p.Pass();
    EXPECT_EQ(p.applied.size(), 1u);
    // The operation changes from 4 to 6, but after the first pass an own record is skipped,
    // without a refusal being reported.
    p.Write(0, 1, 0, 6);
    p.Pass();
    EXPECT_EQ(p.applied.size(), 1u);
    EXPECT_TRUE(p.rejected.empty());
}

TEST(SyncRoutesFromStations, RoutesPastThePerRouteTablesAreRefused)
{
    // 25 records fit in the file, but the run-state marks and variant
    // numbers are kept for 24 routes only.
    SharingPlant p(25);
    // Index 24 is the 25th route, one past the last supported index 23. The free records written
    // before it are neither applied nor refused, hence a single refusal.
    p.Write(24, 2, 0, 4);
    p.Pass();
    EXPECT_TRUE(p.applied.empty());
    EXPECT_EQ(p.rejected.size(), 1u);
}

TEST(SaveCommutRecord, RoutesBeforeTheRecordGetTheFreeRecordNotZeroBytes)
{
    SharingPlant p;
    LogCapture log("granary.exchange.commut");
    p.Write(2, 2, 1, 4, QStringLiteral("С7"));
    const QByteArray bytes = p.folder.ReadBytes(QStringLiteral("commut.bin"));
    ASSERT_EQ(bytes.size(), 3 * CommutRecordSize);
    const QByteArray free = PackCommutRecord(CommutRecord {});
    EXPECT_EQ(bytes.left(CommutRecordSize), free);
    EXPECT_EQ(bytes.mid(CommutRecordSize, CommutRecordSize), free);

    // Another station's first pass sees route 3 only.
    p.Pass();
    EXPECT_EQ(p.applied, (std::vector<Applied> { { 2, 1, 4, QStringLiteral("С7") } }));
    EXPECT_TRUE(p.rejected.empty());
    // Records of zero bytes would be logged, so an empty log also shows that the gap was filled
    // properly.
    EXPECT_TRUE(log.Lines().isEmpty()) << qPrintable(log.Lines().join(QLatin1Char('\n')));

    // A record cut short is rewritten whole; the records before it stay.
    SharingPlant cut;
    cut.Write(0, 2, 0, 1);
    QByteArray shortFile = cut.folder.ReadBytes(QStringLiteral("commut.bin"));
    // Ten stray bytes form a second record that is not whole. The write of index 2 must replace
    // them with a free record, or its own record would land at a wrong offset.
    shortFile.append(QByteArray(10, '\x7f'));
    ASSERT_TRUE(cut.folder.WriteBytes(QStringLiteral("commut.bin"), shortFile));
    cut.Write(2, 3, 1, 6);
    const QByteArray rewritten = cut.folder.ReadBytes(QStringLiteral("commut.bin"));
    ASSERT_EQ(rewritten.size(), 3 * CommutRecordSize);
    EXPECT_EQ(rewritten.left(CommutRecordSize), shortFile.left(CommutRecordSize));
    EXPECT_EQ(rewritten.mid(CommutRecordSize, CommutRecordSize), free);
}

TEST(SyncRoutesFromStations, ZeroRecordsOfOlderWritersAreNotApplied)
{
    // Routes 2 and 4 were never written: an older writer left zero bytes.
    SharingPlant p(4);
    CommutRecord first;
    first.Station = 2;
    first.Variant = 1;
    first.Operation = 4;
    CommutRecord third;
    third.Station = 3;
    third.Variant = 0;
    third.Operation = 1;
    // Read as numbers, these bytes give station 0, variant 0 and operation 0, each a value
    // accepted in a valid record, so range checks alone would not tell them apart.
    const QByteArray zero(CommutRecordSize, '\0');
    ASSERT_TRUE(p.folder.WriteBytes(QStringLiteral("commut.bin"),
        PackCommutRecord(first) + zero + PackCommutRecord(third) + zero));
    LogCapture log("granary.exchange.commut");
    p.Pass();
    EXPECT_EQ(p.applied, (std::vector<Applied> { { 0, 1, 4, QString() }, { 2, 0, 1, QString() } }));
    EXPECT_TRUE(p.rejected.empty());
    ASSERT_EQ(log.Lines().size(), 1);
    // Indices 1 and 3 are named as routes 2 and 4, together in one line.
    EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("2, 4"))) << qPrintable(log.Lines()[0]);
    p.Pass();
    EXPECT_EQ(log.Lines().size(), 1);

    // Once a station writes the route, its record is applied as any other.
    p.Write(1, 2, 1, 4);
    p.Pass();
    ASSERT_EQ(p.applied.size(), 3u);
    EXPECT_EQ(p.applied[2], (Applied { 1, 1, 4, QString() }));
    // Route 4 still holds zero bytes, but it was logged before and is not logged again when route
    // 2 leaves the set.
    EXPECT_EQ(log.Lines().size(), 1);

    // A route this station follows keeps running when its record turns to zero bytes.
    ASSERT_TRUE(p.folder.WriteBytes(QStringLiteral("commut.bin"), PackCommutRecord(first) + zero));
    // The file now ends after two records, so indices 2 and 3 keep what was loaded earlier. Index
    // 1 went from a followed record to zero bytes: no command is issued for it, and the change
    // gives a second log line.
    p.Pass();
    EXPECT_EQ(p.applied.size(), 3u);
    EXPECT_EQ(log.Lines().size(), 2);
}

TEST(LoadCommutFile, ReadsWholeRecordsOfThePlantsRoutesOnly)
{
    SharingPlant p(2);
    p.Write(0, 2, 1, 4);
    p.Write(2, 2, 1, 4);  // no route 3 in this plant
    QByteArray bytes = p.folder.ReadBytes(QStringLiteral("commut.bin"));
    bytes.truncate(CommutRecordSize + 10);  // record 2 cut short
    ASSERT_TRUE(p.folder.WriteBytes(QStringLiteral("commut.bin"), bytes));
    // A marker that must survive the load: the 10 bytes of the second record are not a whole one,
    // so its entry is left as it was.
    p.tables.Commut.CommutRoutes[1].Station = 7;
    p.sharing.LoadCommutFile();
    EXPECT_EQ(p.tables.Commut.CommutRoutes[0].Operation, 4);
    EXPECT_EQ(p.tables.Commut.CommutRoutes[1].Station, 7);
    // A free record has station -1, which is also how the table starts out.
    EXPECT_EQ(p.tables.Commut.CommutRoutes[2].Station, -1);

    SharingPlant missing;
    missing.sharing.LoadCommutFile();
    missing.sharing.SyncRoutesFromStations();
    EXPECT_TRUE(missing.applied.empty());
}

// Two stations of one plant on one shared folder, each with its own tables.
struct NewsStation
{
    NewsStation(const TempStation& shared, int number)
    {
        settings.StationNumber = number;
        settings.CommutPath = shared.Path() + QLatin1Char('/');
        // Items are numbered from 1 to 9, so the tables need ten entries and entry 0 is no item.
        tables.EquipCount = 9;
        tables.EquipCodeBase = 1024;
        tables.Equip.assign(10, EquipRecord {});
        tables.EquipState.assign(10, EquipStateRecord {});
        // Slot 8 of the plan holds no element.
        for (int i = 1; i <= 9; ++i)
            tables.Equip[size_t(i)].InUse = i == 8 ? 0 : 1;
        // Returning true tells the poll that the notice was carried out and may be consumed; false
        // would leave it in the file for another try.
        sharing.ApplyRepairNotice = [this](int equip, bool into) {
            repairs.push_back(into ? equip : -equip);
            return true;
        };
        sharing.ReloadEquipSensors = [this](int equip) {
            reloads.push_back(equip);
            return true;
        };
    }
    Settings settings;
    Tables tables;
    StationSharing sharing { settings, tables };
    std::vector<int> repairs;  // +item into repair, -item out of it
    std::vector<int> reloads;
};

QByteArray News(const TempStation& shared)
{
    return shared.ReadBytes(QStringLiteral("news.bin")).left(NewsRecordSize);
}

TEST(PollNews, ANoticeIsAppliedOnceByAnotherStation)
{
    TempStation shared;
    NewsStation two(shared, 2);
    NewsStation three(shared, 3);
    two.sharing.PostNews(0, 0, 1030);
    // A station neither applies nor consumes its own notice, so the others still find it.
    two.sharing.PollNews();  // its own notice
    EXPECT_TRUE(two.repairs.empty());
    EXPECT_EQ(News(shared), NewsRecord(2, 0, 0, 1030));

    three.sharing.PollNews();
    EXPECT_EQ(three.repairs, std::vector<int> { 6 });  // 1030 modulo 1024
    // A consumed notice has station -1 and its code reduced to the item number. That mark keeps
    // the next poll from applying it again.
    EXPECT_EQ(News(shared), NewsRecord(-1, 0, 0, 6));
    three.sharing.PollNews();
    EXPECT_EQ(three.repairs.size(), 1u);

    struct Case
    {
        qint16 target, action;
        std::vector<int> repairs, reloads;
    };
    // Target 0 is repair, where action 0 puts the item in and action 1 takes it out; target 1
    // reloads the item's sensors.
    const Case cases[] = {
        { 0, 1, { -5 }, {} },
        { 0, 2, {}, {} },  // accepted, does nothing
        { 1, 0, {}, { 5 } },
    };
    for (const Case& c : cases) {
        NewsStation reader(shared, 3);
        two.sharing.PostNews(c.target, c.action, 5);
        reader.sharing.PollNews();
        EXPECT_EQ(reader.repairs, c.repairs) << c.target << c.action;
        EXPECT_EQ(reader.reloads, c.reloads) << c.target << c.action;
        EXPECT_EQ(News(shared), NewsRecord(-1, c.target, c.action, 5));
    }
}

TEST(PollNews, BadIndicesAreConsumedAndFailuresRetried)
{
    TempStation shared;
    NewsStation two(shared, 2);
    NewsStation three(shared, 3);
    {
        LogCapture log("granary.exchange.commut");
        two.sharing.PostNews(0, 0, 1024);  // item 0
        three.sharing.PollNews();
        EXPECT_TRUE(three.repairs.empty());
        EXPECT_EQ(News(shared), NewsRecord(-1, 0, 0, 0));
        EXPECT_EQ(log.Lines().size(), 1);
    }
    // Code 1032 reduces to 8, the empty slot, and 10 lies past the count of 9. Retrying could not
    // help, so such a notice is consumed with one log line.
    for (const qint16 code : { qint16(8), qint16(1024 + 8), qint16(10) }) {
        // An empty slot of the plan, and a slot past the table.
        LogCapture log("granary.exchange.commut");
        two.sharing.PostNews(0, 0, code);
        three.sharing.PollNews();
        two.sharing.PostNews(1, 0, code);
        three.sharing.PollNews();
        EXPECT_TRUE(three.repairs.empty()) << code;
        EXPECT_TRUE(three.reloads.empty()) << code;
        EXPECT_EQ(News(shared), NewsRecord(-1, 1, 0, qint16(code % 1024))) << code;
        EXPECT_EQ(log.Lines().size(), 2) << code;
    }

    // A notice whose reload fails stays for the next pass.
    three.sharing.ReloadEquipSensors = [](int) { return false; };
    two.sharing.PostNews(1, 0, 4);
    three.sharing.PollNews();
    EXPECT_EQ(News(shared), NewsRecord(2, 1, 0, 4));

    // A notice posted while the first was applied is not overwritten.
    three.sharing.ApplyRepairNotice = [&](int, bool) {
        two.sharing.PostNews(0, 1, 3);
        return true;
    };
    two.sharing.PostNews(0, 0, 2);
    three.sharing.PollNews();
    EXPECT_EQ(News(shared), NewsRecord(2, 0, 1, 3));
}

}  // namespace
}  // namespace granary::test
