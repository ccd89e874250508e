// Power-factor compensation steps of the mill dorv3: the list of outputs and
// motors read at start-up, the steps switched by the number of running
// motors on every 12th scan.
#include "sites/cosine_phi_list.h"
#include "sites/ob_dorv2.h"
#include "sites/site_hooks.h"
#include "sites/site_station.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteCommand;
using test::SiteCommands;
using test::SiteStation;

// The twenty machines of the dorv2 plan (dorv3 is the same mill).
constexpr std::array<int, 20> Motors
    = { 99, 103, 96, 102, 97, 91, 98, 90, 21, 149, 39, 187, 12, 146, 20, 148, 43, 186, 13, 144 };

QStringList Entry(const QString& number, const QString& node, const QString& card, const QString& channel,
    const QString& motors)
{
    return { number, QStringLiteral("Ступень ") + number, node, card, channel, motors, QStringLiteral("КМ"),
        QString(), QString() };
}

QString AllMotors()
{
    QStringList parts;
    for (const int m : Motors)
        parts << QString::number(m);
    return parts.join(QLatin1Char(' '));
}

struct Dorv3 : SiteStation
{
    bool Start(const QStringList& list, bool workMode = true)
    {
        if (!list.isEmpty() && !folder.WriteLines(QStringLiteral("DATA/dorv3_CosinePhi.lst"), list))
            return false;
        if (!SiteStation::Start(QStringLiteral("dorv2"), QStringLiteral("dorv3")))
            return false;
        RecordCommands();
        plant->commandSlots.setOutputBit = [](PlantContext&, int node, int card, int channel, int value, int) {
            SiteCommands().push_back({ "bit", node, value, card * 100 + channel });
        };
        s->settings.WorkMode = workMode;
        for (const int m : Motors)
            St(m).RunState = 0;
        return true;
    }
    Dorv2Site& Hook() { return plant->sites.ob_dorv2; }
    // One pass of the check: twelve scans.
    void Pass()
    {
        SiteCommands().clear();
        for (int k = 0; k < 12; ++k)
            CheckCosinePhi(*plant);
    }
    // Scans until a command comes, at most 24: how many it took.
    int ScansToNextCommand()
    {
        SiteCommands().clear();
        for (int k = 1; k <= 24; ++k) {
            CheckCosinePhi(*plant);
            if (!SiteCommands().empty())
                return k;
        }
        return 0;
    }
    void ShowOutput(int node, int card, int channel, quint8 value)
    {
        s->tables.Images.InputBits(node - 1, card - 1, channel - 1) = value;
    }
};

TEST(Dorv3CosinePhi, TheFirstStepFollowsTwentyRunningMotors)
{
    Dorv3 st;
    ASSERT_TRUE(st.Start(Entry("1", "2", "4", "1", AllMotors())));
    ASSERT_EQ(st.Hook().CosinePhiList().size(), 1u);

    for (size_t k = 0; k < 19; ++k)
        st.St(Motors[k]).RunState = k % 2 ? 1 : 3;
    st.Pass();
    EXPECT_TRUE(SiteCommands().empty());

    st.St(Motors[19]).RunState = 1;
    EXPECT_GT(st.ScansToNextCommand(), 0);
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "output", 2, 255, 401 } }));
    // Without the read-back the step is commanded again, 12 scans later.
    EXPECT_EQ(st.ScansToNextCommand(), 12);

    st.ShowOutput(2, 4, 1, 1);
    st.Pass();
    EXPECT_TRUE(SiteCommands().empty()) << "an output in the wanted state gets no command";

    st.St(Motors[3]).RunState = 2;  // stopped, its other feedback present
    st.Pass();
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "output", 2, 0, 401 } }));
}

TEST(Dorv3CosinePhi, StepsGoByPositionAndOnlyLoadedEntriesSwitch)
{
    // The first block has no node, so the next one takes entry 0's place;
    // the second valid entry (step 1) needs two motors running.
    QStringList list = Entry("1", "x", "1", "1", "21");
    list << Entry("2", "3", "1", "5", AllMotors()) << Entry("3", "3", "2", "7", "21  20 x 149");
    Dorv3 st;
    ASSERT_TRUE(st.Start(list, false));
    const auto& entries = st.Hook().CosinePhiList();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Number, 2);
    EXPECT_EQ(entries[1].Motors, (std::vector<qint16> { 21, 20, 149 }));

    // Entry 0 off with three running, entry 1: a motor at 2 does not count,
    // one at 3 does. Entries 2 and 3 are not loaded and switch nothing.
    st.St(21).RunState = 3;
    st.St(20).RunState = 2;
    st.ShowOutput(3, 1, 5, 255);
    st.Pass();
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "bit", 3, 0, 105 } }));
    st.ShowOutput(3, 1, 5, 0);

    st.St(149).RunState = 3;
    st.Pass();
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "bit", 3, 255, 207 } }));
}

TEST(Dorv3CosinePhi, ADamagedListSwitchesNoStep)
{
    QStringList fifty;
    for (int k = 1; k <= 50; ++k)
        fifty << Entry(QString::number(k), "1", "1", "1", "21");
    QStringList tooManyMotors = Entry("1", "1", "1", "1", QStringLiteral("21 ").repeated(513).trimmed());
    const std::pair<const char*, QStringList> cases[] = {
        { "fifty entries", fifty },
        { "number beyond 16 bits", Entry("1", "1", "1", "1", "21") + Entry("2", "40000", "1", "1", "21") },
        { "513 motors", tooManyMotors },
    };
    for (const auto& [what, list] : cases) {
        test::LogCapture log("granary.sites.cosinephi");
        Dorv3 st;
        ASSERT_TRUE(st.Start(list));
        EXPECT_TRUE(st.Hook().CosinePhiList().empty()) << what;
        ASSERT_EQ(log.Lines().size(), 1) << what;
        EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("dorv3_CosinePhi.lst block"))) << what;
        for (const int m : Motors)
            st.St(m).RunState = 1;
        st.Pass();
        EXPECT_TRUE(SiteCommands().empty()) << what;
    }
}

TEST(Dorv3CosinePhi, WhatTheStationCannotAddressIsLeftOutAtLoad)
{
    // Machine 600 is not in the plan; card 65 has no place in the input image.
    // The last block ends with the file and is dropped.
    QStringList list = Entry("1", "1", "65", "1", "21") + Entry("2", "1", "2", "3", "21 600 20 0");
    list << "3" << "x";
    test::LogCapture log("granary.sites.cosinephi");
    Dorv3 st;
    ASSERT_TRUE(st.Start(list));
    const auto& entries = st.Hook().CosinePhiList();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Node, 0) << "the entry keeps its place without an address";
    EXPECT_EQ(entries[1].Motors, (std::vector<qint16> { 21, 20 }));
    EXPECT_EQ(log.Lines().size(), 3);

    st.St(21).RunState = 1;
    st.St(20).RunState = 1;
    st.Pass();
    EXPECT_EQ(SiteCommands(), (std::vector<SiteCommand> { { "output", 1, 255, 203 } }));
}

TEST(Dorv3CosinePhi, OtherProjectsAndAMissingListSwitchNothing)
{
    {
        Dorv3 st;
        ASSERT_TRUE(st.Start({}));
        EXPECT_TRUE(st.Hook().CosinePhiList().empty());
    }
    SiteStation st;
    ASSERT_TRUE(st.folder.WriteLines(QStringLiteral("DATA/dorv3_CosinePhi.lst"), Entry("1", "1", "1", "1", "21")));
    ASSERT_TRUE(st.Start(QStringLiteral("dorv2")));
    EXPECT_TRUE(st.plant->sites.ob_dorv2.CosinePhiList().empty());
}

}  // namespace
}  // namespace granary
