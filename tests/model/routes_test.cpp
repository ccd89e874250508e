/*
 * Tests the route list record and the arrays that are kept for each route. A list packs to 260
 * bytes: the words Head and Count followed by 128 items. Its stored count is kept as read, while
 * ItemCount gives the bounded number that loops may use. AllocRouteArrays sizes the route arrays
 * together, so that a route number can index them directly, and empties them when there are no
 * routes.
 */
#include "model/routes.h"
#include "model/settings.h"
#include "model/tables.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <random>

namespace granary {
namespace {

TEST(RouteList, PacksTo260BytesOfWordsAndBack)
{
    RouteListRecord list;
    list.Head = -1;
    list.Count = 3;
    list.Items[0] = 17;
    list.Items[1] = 2065;
    list.Items[127] = -300;
    const QByteArray bytes = PackRouteListRecord(list);
    ASSERT_EQ(bytes.size(), 260);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    EXPECT_EQ(qFromLittleEndian<qint16>(p), -1);
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 2), 3);
    // Item k starts at 4 + 2 * k, so item 1 is at 6 and the last one, 127, at 258.
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 6), 2065);
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 258), -300);
    EXPECT_EQ(UnpackRouteListRecord(bytes), list);

    // A short record ends in zeros; a stored count beyond the list is kept but
    // never bounds a loop past it.
    QByteArray wild = bytes.left(8);
    // Only the low byte changes; the high byte is already 0 from Count 3, which makes 0x00C8.
    wild[2] = char(0xC8);  // Count 200
    const RouteListRecord back = UnpackRouteListRecord(wild);
    EXPECT_EQ(back.Count, 200);
    EXPECT_EQ(back.ItemCount(), 128);
    EXPECT_EQ(back.Items[1], 2065);
    EXPECT_EQ(back.Items[2], 0);
    // A negative count gives 0 items, so a loop over the list does not run.
    list.Count = -4;
    EXPECT_EQ(list.ItemCount(), 0);
}

TEST(RouteArrays, EveryPerRouteArrayHasOneEntryMoreThanRoutes)
{
    Tables t;
    StartupTables startup;
    AllocRouteArrays(t, 3, startup);
    EXPECT_EQ(t.RouteCount, 3);
    for (const size_t size : { t.Routes.size(), t.RouteList1.size(), t.RouteList2.size(), t.RouteList3.size(),
             t.RouteArchTexts.size(), t.RouteArchTexts1.size(), t.RouteArchTexts2.size(), t.RouteArchTexts3.size(),
             t.RouteCropName.size(), t.RouteCropIndex.size() })
        EXPECT_EQ(size, 4u);
    EXPECT_EQ(t.GateGroupTable.size(), 13u);
    EXPECT_EQ(t.RouteMarks, std::vector<qint16> { 0 });
    EXPECT_EQ(t.Routes[3].Status, 0);
    EXPECT_EQ(t.Routes[3].Label, QString(32, QLatin1Char(' ')));
    // Entry 0 holds bit 0 and entry 29 holds bit 29, while entry 30 holds no bit.
    EXPECT_EQ(startup.RouteBits[0], 1);
    EXPECT_EQ(startup.RouteBits[29], 1 << 29);
    EXPECT_EQ(startup.RouteBits[30], 0);
}

TEST(RouteArrays, NoRoutesMeansNoPerRouteArrays)
{
    Tables t;
    StartupTables startup;
    // Allocates for two routes first, so the empty arrays below show that old entries are dropped
    // and not merely never made.
    AllocRouteArrays(t, 2, startup);
    t.Routes[0].Status = 4;
    AllocRouteArrays(t, 0, startup);
    EXPECT_EQ(t.RouteCount, 0);
    EXPECT_TRUE(t.Routes.empty());
    EXPECT_TRUE(t.GateGroupTable.empty());
    EXPECT_TRUE(t.RouteList2.empty());
    EXPECT_TRUE(t.RouteCropIndex.empty());
    EXPECT_TRUE(t.RouteMarks.empty());
}

TEST(RouteList, EveryWordOfARandomImageAndOfAFullListSurvives)
{
    // No padding in this record: any 260 bytes are a list and pack back as they were.
    std::mt19937 gen(5);
    // The generator has a fixed seed, so each run checks the same bytes and a failure can be
    // repeated.
    QByteArray bytes(RouteListPackedSize, '\0');
    for (char& b : bytes)
        b = static_cast<char>(gen() & 0xFF);
    EXPECT_EQ(PackRouteListRecord(UnpackRouteListRecord(bytes)), bytes);

    RouteListRecord list;
    list.Head = -77;
    list.Count = RouteListCapacity;
    // Adding 257 raises the low and the high byte by one each, which exposes swapped or shifted
    // items. The values run from -16000 to 16639 and fit qint16.
    for (int k = 0; k < RouteListCapacity; ++k)
        list.Items[size_t(k)] = qint16(k * 257 - 16000);  // both bytes differ from the neighbours'
    EXPECT_EQ(UnpackRouteListRecord(PackRouteListRecord(list)), list);
}

}  // namespace
}  // namespace granary
