// The gate pop-up panel: its commands, log lines and archive events, the
// repair mark in the plan, the button colours, and the windows it opens.
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "commands/command_plant.h"
#include "ui/operator/gate_form_ui.h"
#include "ui/operator/gate_op_windows_ui.h"
#include "controls/lv_buttons.h"
#include "model/plan_file.h"
#include "util/cp1251.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Drives the gate's pop-up panel by mouse clicks, or its logic object directly, and checks every
// command by the traces it leaves: frames, log lines, archive events, the plan file, element
// states and button colours. The fixture keeps log, archive and plan in a temporary folder and
// collects outgoing frames in a list. ShowFor binds the panel to a gate, and later clicks act on
// that gate whichever element is picked elsewhere. Log and archive names depend on the date, so
// the helpers take it from the plant's clock.
constexpr int GateIndex = 5;
constexpr int OtherGate = 7;

struct GateFormFixture : ::testing::Test
{
    GateFormFixture()
    {
        TestApp();
        plant.settings.WorkMode = true;
        plant.settings.LogPath = folder.path() + QStringLiteral("/LOG/");
        plant.settings.ArchivePath = folder.path() + QStringLiteral("/ARCH/");
        plant.settings.ProjectBase = folder.path() + QStringLiteral("/proj");
        // The span only views the sender's data, so each frame is copied into the list before the
        // call returns.
        plant.ctx.sendFrame = [this](std::span<const int> frame) { frames.emplace_back(frame.begin(), frame.end()); };
        EquipRecord& gate = plant.AddGate(GateIndex);
        gate.Name = QStringLiteral("Задвижка 5").leftJustified(32);
        gate.TimeParam = 20;
        // An arbitrary pattern in the low bits, which shows later that the repair mark changes the
        // top bit alone.
        gate.RepairMark = 0x1234;
        // At 15 units per pixel, 1500 and 3000 put the panel at (100, 200).
        gate.PosLeft = 1500;
        gate.PosTop = 3000;
        EquipRecord& other = plant.AddGate(OtherGate);
        // A different controller from the first gate's 2, so the first number of a frame tells
        // which gate was commanded.
        other.Chan[0].Controller = 9;
        // The repair click updates a record in the plan file, so the file has to exist beforehand.
        // It is written last, when the table already holds both gates.
        PlanHeaderRecord header;
        header.PlanPresent = 1;
        header.CapacityCode = 511;
        EXPECT_TRUE(WritePlanFile(Plan(), header, plant.tables.Equip));
    }

    QString Plan() const { return plant.settings.ProjectBase + QStringLiteral(".pln11"); }
    // Gives the day's log as decoded lines without empty ones. A log that was never created also
    // gives an empty list, which is how tests see that nothing was logged.
    QStringList LogLines() const
    {
        QFile file(plant.settings.LogPath + DailyLogName(plant.clock.Now().date()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = FromCp1251(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }
    std::vector<EquipEventRecord> Events() const
    {
        return ReadEquipEvents(plant.settings.ArchivePath + EquipEventArchiveName(plant.clock.Now().date()));
    }
    EquipStateRecord& State(int index = GateIndex) { return plant.State(index); }

    QTemporaryDir folder;
    CommandPlant plant;
    std::vector<std::vector<int>> frames;
    // Built from plant.ctx, so it must stay declared after plant: members are constructed in the
    // order of declaration.
    GateOpWindows gateWindows { plant.ctx };
};

TEST_F(GateFormFixture, RepairOnAndOffAreLoggedArchivedAndKeptInThePlan)
{
    frmGateForm panel(plant.ctx, gateWindows, 0);
    panel.ShowFor(GateIndex);
    EXPECT_EQ(panel.windowTitle(), plant.tables.Equip[GateIndex].Name);
    EXPECT_EQ(panel.pos(), QPoint(100, 200));
    EXPECT_EQ(panel.lvGateButtonRepeir()->BackColor(), VbActiveBorder);

    QTest::mouseClick(panel.lvGateButtonRepeir(), Qt::LeftButton);
    EXPECT_EQ(State().InRepair, 1);
    EXPECT_EQ(State().Blocked, 1);
    EXPECT_EQ(plant.mimic.Element(GateIndex)->PictureState, 5);
    EXPECT_EQ(panel.lvGateButtonRepeir()->BackColor(), VbHighlight);
    // Reads the record back from disk, not from the table. 0x1234 with the top bit set is
    // 0x80001234; the cast makes the comparison unsigned, since the stored value is negative as a
    // signed number.
    std::optional<EquipRecord> saved = ReadEquipRecord(Plan(), GateIndex);
    ASSERT_TRUE(saved);
    EXPECT_EQ(static_cast<quint32>(saved->RepairMark), 0x80001234u);

    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGateForm.png");
    EXPECT_TRUE(panel.grab().save(png));

    // In repair the gate takes no open or close command, and nothing is written.
    QTest::mouseClick(panel.lvGateButtonOpen(), Qt::LeftButton);
    QTest::mouseClick(panel.lvGateButtonClose(), Qt::LeftButton);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(panel.lvGateButtonOpen()->BackColor(), VbActiveBorder);

    // The same button takes the repair off again. Blocked stays at 1, and the button ends in
    // VbButtonFace, not in the VbActiveBorder it had after loading.
    QTest::mouseClick(panel.lvGateButtonRepeir(), Qt::LeftButton);
    EXPECT_EQ(State().InRepair, 0);
    EXPECT_EQ(State().Blocked, 1);
    EXPECT_EQ(plant.mimic.Element(GateIndex)->PictureState, 1);
    EXPECT_EQ(panel.lvGateButtonRepeir()->BackColor(), VbButtonFace);
    saved = ReadEquipRecord(Plan(), GateIndex);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->RepairMark, 0x1234);

    const QString name = plant.tables.Equip[GateIndex].Name;
    // The name keeps its padding to 32 characters, so the command text follows it without a
    // separator of its own.
    EXPECT_EQ(LogLines(),
        QStringList({ QStringLiteral("  10:00:00  ") + name + QStringLiteral("КОМАНДА:РЕМОНТ"),
            QStringLiteral("  10:00:00  ") + name + QStringLiteral("КОМАНДА:СНЯТЬ С РЕМОНТА") }));
    const std::vector<EquipEventRecord> events = Events();
    ASSERT_EQ(events.size(), 2u);
    for (size_t k = 0; k < events.size(); ++k) {
        EXPECT_EQ(events[k].Equip, GateIndex);
        EXPECT_EQ(events[k].Event, 0);
        // Value1 tells the two apart: 4 for going into repair, 8 for leaving it.
        EXPECT_EQ(events[k].Value1, k == 0 ? 4 : 8);
        EXPECT_EQ(events[k].Value2, NoValue);
        EXPECT_EQ(events[k].Value3, NoValue);
    }
}

TEST_F(GateFormFixture, CommandsGoToTheBoundGateAndColourOnlyWhenSent)
{
    frmGateForm panel(plant.ctx, gateWindows, 0);
    panel.ShowFor(GateIndex);
    // The operator picks another gate; the panel still works on its own.
    plant.curEquipIndex = OtherGate;

    QTest::mouseClick(panel.lvGateButtonOpen(), Qt::LeftButton);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0][0], 2);
    // The time word is split into low byte and high byte. The gate's 20 s travel as 200 units of
    // 100 ms, which is 200 + 256 x 0.
    EXPECT_EQ(frames[0][18] + 256 * frames[0][19], 200);
    EXPECT_EQ(panel.lvGateButtonOpen()->BackColor(), VbGreen);

    // The stop switches the drive output off and sends the stop frame with time word 1.
    frames.clear();
    QTest::mouseClick(panel.lvGateButtonStop(), Qt::LeftButton);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back()[4], 28);
    EXPECT_EQ(frames.back()[18], 1);

    frames.clear();
    QTest::mouseClick(panel.lvGateButtonClose(), Qt::LeftButton);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0][0], 2);
    EXPECT_EQ(panel.lvGateButtonOpen()->BackColor(), VbActiveBorder);

    const QString name = plant.tables.Equip[GateIndex].Name;
    // Three buttons were clicked but only two lines appear: the stop is neither logged nor
    // archived.
    EXPECT_EQ(LogLines(),
        QStringList({ QStringLiteral("  10:00:00  ") + name + QStringLiteral("КОМАНДА:ОТКРЫТЬ"),
            QStringLiteral("  10:00:00  ") + name + QStringLiteral("КОМАНДА:ЗАКРЫТЬ") }));
    const std::vector<EquipEventRecord> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Event, 4096);
    EXPECT_EQ(events[0].Value1, 2);
    EXPECT_EQ(events[1].Event, 4096);
    EXPECT_EQ(events[1].Value1, 1);
    EXPECT_EQ(State(OtherGate).RunState, 0);
}

// The button colours come from the gate at the panel's load step only; a
// refused close still takes the open mark away; "Ремонт" without a gate
// recolours and changes nothing.
TEST_F(GateFormFixture, ColoursFollowTheLoadStepAndTheClicks)
{
    State().RunState = 1;  // open
    frmGateForm panel(plant.ctx, gateWindows, 2);
    panel.ShowFor(GateIndex);
    EXPECT_EQ(panel.lvGateButtonOpen()->BackColor(), VbGreen);

    // The repair state is set behind the panel's back, after loading, so the click itself has to
    // look at the gate's current state.
    State().InRepair = 1;
    QTest::mouseClick(panel.lvGateButtonClose(), Qt::LeftButton);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(panel.lvGateButtonOpen()->BackColor(), VbActiveBorder);

    // Hidden, then double-clicked on another gate: new caption, last load's colours.
    State(OtherGate).RunState = 1;
    State(OtherGate).InRepair = 1;
    panel.hide();
    panel.ShowFor(OtherGate);
    EXPECT_EQ(panel.windowTitle(), plant.tables.Equip[OtherGate].Name);
    EXPECT_EQ(panel.lvGateButtonOpen()->BackColor(), VbActiveBorder);
    EXPECT_EQ(panel.lvGateButtonRepeir()->BackColor(), VbActiveBorder);

    // Closed (unloaded), the next double-click loads it again from the gate.
    panel.close();
    panel.ShowFor(OtherGate);
    EXPECT_EQ(panel.lvGateButtonOpen()->BackColor(), VbGreen);
    EXPECT_EQ(panel.lvGateButtonRepeir()->BackColor(), VbHighlight);

    // Index 0 stands for no gate. The click still colours the button, but no line reaches the log.
    GateFormLogic unbound(plant.ctx);
    unbound.Load(0);
    unbound.lvGateButtonRepeir_Click();
    EXPECT_EQ(unbound.View().RepairColor, VbHighlight);
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(GateFormFixture, DemonstrationMovesTheSimulatedGate)
{
    // Outside work mode the commands set the gate's limit inputs themselves and send no frame.
    // Opening turns on channel 4, closing turns on channel 3.
    plant.settings.WorkMode = false;
    GateFormLogic panel(plant.ctx);
    panel.Load(GateIndex);
    EXPECT_TRUE(panel.lvGateButtonOpen_Click());
    // The open limit (row 3: controller 2, card 1, channel 4) reads back on.
    EXPECT_TRUE(plant.Input(2, 1, 4));
    EXPECT_FALSE(plant.Input(2, 1, 3));
    panel.lvGateButtonStop_Click();
    EXPECT_TRUE(panel.lvGateButtonClose_Click());
    EXPECT_TRUE(plant.Input(2, 1, 3));
    EXPECT_TRUE(frames.empty());
    // One line each for opening and closing; the stop between them adds none, as in work mode.
    EXPECT_EQ(LogLines().size(), 2);
}

TEST_F(GateFormFixture, LastButtonsOpenTheirWindows)
{
    frmGateForm panel(plant.ctx, gateWindows, 0);
    int historyOf = 0;
    std::vector<std::pair<GatePropertyDialog, int>> properties;
    panel.ShowStatusHistory = [&](int index) { historyOf = index; };
    panel.ShowGateProperties = [&](GatePropertyDialog dialog, int index) { properties.emplace_back(dialog, index); };
    panel.ShowFor(GateIndex);

    QTest::mouseClick(panel.lvButtonCloseOpen(), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    GateOpWindow* window = gateWindows.Find(GateIndex);
    // The cast checks the window's class as well: a panel made with 0 opens a frmGateOpBelm.
    ASSERT_NE(dynamic_cast<frmGateOpBelm*>(window), nullptr);
    EXPECT_TRUE(window->isVisible());

    panel.ShowFor(GateIndex);
    QTest::mouseClick(panel.lvGateButtonHistory(), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(historyOf, GateIndex);

    panel.ShowFor(GateIndex);
    EquipRecord& gate = plant.tables.Equip[GateIndex];
    // Picture type 70 leads to the marker dialog even with data source 3. For type 22 the source
    // decides: 3 gives VentGateModb, 0 gives VentGate. The record is read at each click, so one
    // open panel can go through all three.
    const std::pair<quint8, quint8> kinds[] = { { 70, 3 }, { 22, 3 }, { 22, 0 } };
    for (auto [kind, source] : kinds) {
        gate.PictureType = kind;
        gate.DataSource = source;
        QTest::mouseClick(panel.lvGateButtonProperty(), Qt::LeftButton);
    }
    EXPECT_TRUE(panel.isVisible());
    const std::vector<std::pair<GatePropertyDialog, int>> expected { { GatePropertyDialog::GateMarker, GateIndex },
        { GatePropertyDialog::VentGateModb, GateIndex }, { GatePropertyDialog::VentGate, GateIndex } };
    EXPECT_EQ(properties, expected);

    // A ProtocolGate without a window only hides the panel.
    frmGateForm other(plant.ctx, gateWindows, 2);
    other.ShowFor(OtherGate);
    QTest::mouseClick(other.lvButtonCloseOpen(), Qt::LeftButton);
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(gateWindows.Find(OtherGate), nullptr);
}

}  // namespace
}  // namespace granary::test
