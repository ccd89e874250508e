// One scan: the first-scan work, the loop over the slots, the bell-failure
// wait and the plant-wide steps.
#include "alarms/daily_log.h"
#include "engine/dispatch.h"
#include "engine/scan_cycle.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"
#include "util/cp1251.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace granary {
namespace {

// Notes what the scan evaluated; the bell-check element reports a silent bell
// while `bellSilent` is set; slot 3 fails.
class ScanProcessors : public ElementProcessors
{
public:
    explicit ScanProcessors(test::PlantFixture& plant)
        : plant_(plant)
    {
    }

    // The notes are taken before the fault is thrown, so slot 3 still appears in all three lists,
    // with the flags as they stood during the call.
    void ProcessMotor(PlantContext&, int index) override
    {
        seen.push_back(index);
        firstCycleSeen.push_back(plant_.cycle.FirstCycle);
        visibleSeen.push_back(plant_.mainWindow.Visible);
        if (index == 3)
            throw std::runtime_error("processor fault");
    }
    void ShowLinkStateIndicator(PlantContext&, int index) override { seen.push_back(index); }
    // Lowers the flag and never raises it. The cases of the bell test share one plant, so the
    // answered case after three silent ones relies on the scan to raise it again.
    void ProcessBellCheck(PlantContext&, int) override
    {
        if (bellSilent)
            plant_.cycle.AllBellsOk = false;
    }

    std::vector<int> seen;
    std::vector<bool> firstCycleSeen;
    std::vector<bool> visibleSeen;
    bool bellSilent = false;

private:
    test::PlantFixture& plant_;
};

class ScanCycleTest : public ::testing::Test
{
protected:
    ScanCycleTest()
        : processors(plant)
    {
        plant.settings.LogPath = logs.Path() + QLatin1Char('/');
        plant.cycle.CycleTimeMs = 100;
    }

    // Builds a new context for each scan; what must last between scans, such as FirstCycle or
    // BellCheckMs, lives in the plant.
    void Scan()
    {
        PlantContext ctx = plant.Context();
        RunScanCycle(ctx, processors);
    }
    QString Log() { return logs.ReadText(DailyLogName(plant.clock.Now().date())); }

    // Declared before processors, which keeps a reference to it, so it is built first and
    // destroyed last.
    test::PlantFixture plant { 10 };
    test::TempStation logs;
    ScanProcessors processors;
};

TEST_F(ScanCycleTest, FirstScanThenEveryScan)
{
    plant.cycle.FirstCycle = true;
    // Addresses count from 1 and the input image from 0: 1, 1, 1 is the lowest bit of the word at
    // (0, 0), set to 1 below.
    plant.AddItem(2, 1, 15).Chan[0] = { 0, 1, 1, 1 };
    plant.AddItem(3, 1, 15);
    plant.AddItem(4, 1, 15);
    // Kind 12 is handled even with InUse at 0, where kind 15 is skipped, so slot 6 is expected in
    // seen and slot 7 is not.
    plant.AddItem(6, 1, 12).InUse = 0;  // network indicator, slot not in use
    plant.AddItem(7, 1, 15).InUse = 0;  // empty slot
    plant.images.InputWords(0, 0) = 1;

    Scan();
    EXPECT_EQ(processors.seen, (std::vector<int> { 2, 3, 4, 6 })) << "a fault in slot 3 ends only that item";
    // Three entries for four handled slots, as the indicator notes only its index. FirstCycle
    // holds for the whole loop and the window stays hidden until the loop is over.
    EXPECT_EQ(processors.firstCycleSeen, (std::vector<bool> { true, true, true }));
    EXPECT_EQ(processors.visibleSeen, (std::vector<bool> { false, false, false }));
    EXPECT_TRUE(plant.mainWindow.Visible);
    EXPECT_FALSE(plant.cycle.FirstCycle);
    EXPECT_EQ(plant.tables.EquipState[2].InBits[0], 1) << "inputs read before the processor";
    EXPECT_EQ(plant.tables.EquipState[6].InBits[0], 0) << "indicators have no inputs read";
    const QString banner = QString::fromUtf8(FirstScanBanner) + QStringLiteral("\r\n") + QString(71, QLatin1Char('#'))
        + QStringLiteral("\r\n");
    EXPECT_EQ(Log(), banner);

    processors.seen.clear();
    Scan();
    EXPECT_EQ(processors.seen, (std::vector<int> { 2, 3, 4, 6 }));
    EXPECT_EQ(Log(), banner) << "the banner is written once";
}

TEST_F(ScanCycleTest, FirstScanPanelFrames)
{
    struct Case
    {
        const char* name;
        bool presence;
        quint8 count;
        const char* project;
        bool lineLamps;
        std::vector<std::vector<int>> expected;
    };
    // The first number is the controller the frame goes to, here 5 and 9 from MnemoControllers.
    // Each gets its frame twice; a count of 0 gives none, although the list still names both.
    const std::vector<int> panel5 { 5, 1, 0, 4, 51, 0 };
    const std::vector<int> panel9 { 9, 1, 0, 4, 51, 0 };
    const std::vector<int> lines { 22, 1, 0, 4, 113, 0 };
    const Case cases[] = {
        { "two panel controllers", true, 2, "", false, { panel5, panel5, panel9, panel9 } },
        { "panel without controllers", true, 0, "", false, {} },
        { "no panel", false, 2, "", false, {} },
        { "line lamps of one site", false, 0, "qarnev", true, { lines, lines } },
        { "line lamps switched off", false, 0, "qarnev", false, {} },
    };
    for (const Case& c : cases) {
        test::PlantFixture p { 3 };
        p.cycle.FirstCycle = true;
        p.settings.MnemoPresence = c.presence;
        p.settings.MnemoControllers = { 5, 9 };
        p.settings.MnemoControllerCount = c.count;
        p.settings.ProjectName = QString::fromLatin1(c.project);
        p.settings.Site = MatchSiteProfile(p.settings.ProjectName);
        p.settings.LineLampsOn = c.lineLamps;
        ElementProcessors none;
        PlantContext ctx = p.Context();
        RunScanCycle(ctx, none);
        EXPECT_EQ(p.frames, c.expected) << c.name;
        p.frames.clear();
        RunScanCycle(ctx, none);
        EXPECT_TRUE(p.frames.empty()) << c.name << ": first scan only";
    }
}

TEST_F(ScanCycleTest, ShiftFileOfOneSiteCreatedOnce)
{
    test::TempStation station;
    ASSERT_TRUE(station.MakeDir(QStringLiteral("BASE")));
    plant.settings.ProjectName = QStringLiteral("Dulrek2");
    plant.settings.Site = MatchSiteProfile(plant.settings.ProjectName);
    // The drive path ends up as BASE under ctx.programFolder, so that folder is made in the
    // temporary station and programFolder is set before the scan.
    plant.settings.ScaleBasePath = QStringLiteral("C:\\BASE");
    plant.cycle.FirstCycle = true;
    PlantContext ctx = plant.Context();
    ctx.programFolder = station.Path();
    RunScanCycle(ctx, processors);
    const QByteArray data = station.ReadBytes(QStringLiteral("BASE/LastData.dtfl"));
    // Three records of 50 bytes, at offsets 0, 50 and 100: the record number 1 to 3, a 1, then 32
    // blanks. The last 16 bytes of each are not compared.
    ASSERT_EQ(data.size(), 150);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(quint8(data[k * 50]), k + 1);
        EXPECT_EQ(quint8(data[k * 50 + 1]), 1);
        EXPECT_EQ(data.mid(k * 50 + 2, 32), QByteArray(32, ' '));
    }

    // An existing file is left alone.
    ASSERT_TRUE(station.WriteBytes(QStringLiteral("BASE/LastData.dtfl"), "kept"));
    // The first scan cleared this flag. Unless it is raised again, the second scan skips the
    // first-scan work and the kept file proves nothing.
    plant.cycle.FirstCycle = true;
    RunScanCycle(ctx, processors);
    EXPECT_EQ(station.ReadBytes(QStringLiteral("BASE/LastData.dtfl")), QByteArray("kept"));
}

TEST_F(ScanCycleTest, BellFailureWait)
{
    plant.AddItem(1, 1, 68);
    struct Case
    {
        const char* name;
        bool silent;
        int scans;
        int windows;
    };
    // At 100 ms a scan, 40 scans make 4000 ms, which is still waiting; the 41st makes 4100 and
    // ends the wait.
    const Case cases[] = {
        { "no answer: 40 scans wait", true, 40, 0 },
        { "no answer: shown on the 41st scan", true, 41, 1 },
        { "shown once per arming", true, 60, 1 },
        { "bell answered", false, 60, 0 },
    };
    for (const Case& c : cases) {
        plant.dialogs.Clear();
        processors.bellSilent = c.silent;
        plant.cycle.BellCheckArmed = true;
        // Reset along with the flag, because the scans of the case before have moved the counter.
        plant.cycle.BellCheckMs = 0;
        for (int k = 0; k < c.scans; ++k)
            Scan();
        EXPECT_EQ(plant.dialogs.Count(), c.windows) << c.name;
        if (c.windows > 0) {
            EXPECT_EQ(plant.dialogs.Texts().front(), QStringLiteral("ОШИБКА ЗВОНКА")) << c.name;
        }
        EXPECT_EQ(plant.cycle.BellCheckResult, !c.silent) << c.name;
        if (!c.silent) {
            // Reached on scan 41; the other 19 of the 60 scans add nothing.
            EXPECT_EQ(plant.cycle.BellCheckMs, 4100) << c.name << ": kept until the next arming";
        }
    }
}

}  // namespace
}  // namespace granary
