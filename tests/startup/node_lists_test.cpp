/*
 * Writes three list files into a temporary station folder, runs four loaders over one shared
 * NodeLists and checks which lines become node numbers, how many are kept and what a list without
 * a file holds.
 */
#include "startup/node_lists.h"

#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

std::vector<int> Entries(const NodeList& list)
{
    return std::vector<int>(list.Nodes.begin(), list.Nodes.begin() + list.Count);
}

TEST(NodeListsTest, ListsTakeNodeNumbersOnly)
{
    test::TempStation station;
    FolderSettings folders;
    folders.DataPath = station.FilePath(QStringLiteral("DATA/"));
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QString::number(i % 30 + 1);
    // "3.6" rounds to 4 and "2,5" gives 2, while 40, the word, -1 and the empty line are dropped
    // without leaving a gap.
    ASSERT_TRUE(station.WriteLines(
        "DATA/CONTROLL/counter.ini", { "5", "7", "40", "узел", "12", " 3 ", "3.6", "-1", "", "2,5" }));
    ASSERT_TRUE(station.WriteLines("DATA/CONTROLL/pulse.ini", forty));
    ASSERT_TRUE(station.WriteText("DATA/CONTROLL/Scales1.ini", "9\r\n31"));  // no break after the last line

    NodeLists lists;
    lists.StrokeNodes.Count = 1;  // a missing file leaves its list as it was
    lists.StrokeNodes.Nodes[0] = 4;
    LoadCounterList(folders, lists);
    LoadPulseList(folders, lists);
    LoadScalesList(folders, lists);
    LoadStrokeList(folders, lists);

    EXPECT_EQ(Entries(lists.CounterNodes), (std::vector<int> { 5, 7, 12, 3, 4, 2 }));
    // Forty lines are offered and 32 kept; the last one kept has i = 31, so its value is 31 % 30 +
    // 1 = 2.
    EXPECT_EQ(lists.PulseNodes.Count, 32);
    EXPECT_EQ(lists.PulseNodes.Nodes[31], 2);
    EXPECT_EQ(lists.ScalesNodes.Count, 0);
    EXPECT_EQ(Entries(lists.Scales1Nodes), (std::vector<int> { 9, 31 }));
    EXPECT_EQ(Entries(lists.StrokeNodes), (std::vector<int> { 4 }));
}

}  // namespace
}  // namespace granary
