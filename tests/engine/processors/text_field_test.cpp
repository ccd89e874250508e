// Text fields: controller counters, Modbus ASCII devices, weighing
// terminals, M2000 terminals and the "DALSK" scale port.
#include "engine/processors/text_field.h"

#include "engine/processors/value_plant.h"
#include "exchange/dalsk_scale.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

constexpr int Tf = 5;
constexpr int Linked = 6;  // the element whose route a field supervises
constexpr int Status = 7;  // the element that shows whether the device answers

// One text field plus two machines it can refer to. No cycle time is set here, and the Modbus
// silence test relies on 100 ms a scan. Name and TechNum are padded to fixed widths, and alarms
// and log entries have to show them trimmed.
struct TextPlant : test::ValuePlant
{
    TextPlant()
    {
        EquipRecord& eq = AddItem(Tf, ElementMode::Text, PictureKind::TextField);
        eq.Name = QStringLiteral("Весы приемки").leftJustified(32);
        eq.TechNum = QStringLiteral("ВЕСЫ1").leftJustified(16);
        AddItem(Linked, ElementMode::Machine, PictureKind::Conveyor);
        AddItem(Status, ElementMode::Machine, PictureKind::Sensor);
        settings.BellPresent = true;
    }
    EquipRecord& Eq() { return tables.Equip[Tf]; }
    EquipStateRecord& St() { return tables.EquipState[Tf]; }
    void Scan(int times = 1)
    {
        for (int k = 0; k < times; ++k)
            ProcessTextField(ctx, Tf);
    }
    const std::deque<ShiftValue>& Logged() const { return processLog.ShiftValues; }
    int Alarms() const { return int(journal.RecentAlarms.size()); }
};

TEST(CounterField, WorkModeShowsItsCounterAndLogsLaterChanges)
{
    TextPlant p;
    p.settings.WorkMode = true;
    // The field's address is 4, 2, 7. The first number, 3, comes back as the Tag of a logged
    // value.
    p.Eq().Chan[0] = { 0x03, 4, 2, 7 };
    ScaleStatusRecord& other = p.images.ScaleStatus[0];
    other = { 4, 2, 6, 0, 999 };
    ScaleStatusRecord& mine = p.images.ScaleStatus[3];
    mine = { 4, 2, 7, 0, 1250 };

    p.Scan();
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("1250"));
    EXPECT_EQ(p.St().RunState, 1);
    EXPECT_EQ(p.St().DValue, 1250);
    EXPECT_TRUE(p.Logged().empty());  // what a counter holds at start-up is no change

    p.Scan();
    EXPECT_TRUE(p.Logged().empty());
    mine.Value = 1300;
    p.Scan();
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("1300"));
    ASSERT_EQ(p.Logged().size(), 1u);
    EXPECT_EQ(p.Logged().back().Name, QStringLiteral("ВЕСЫ1"));
    EXPECT_EQ(p.Logged().back().Value, 1300);
    EXPECT_EQ(p.Logged().back().Tag, 3);

    // A second entry of the same address that differs from the caption is shown.
    p.images.ScaleStatus[9] = { 4, 2, 7, 0, 1400 };
    p.Scan();
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("1400"));
}

TEST(CounterField, DemonstrationShowsTheFirstEntry)
{
    TextPlant p;
    // WorkMode is not set, so the address does not matter: no entry is given 9, 9, 9. Entry 0 with
    // its -1 is passed over and 77 from entry 1 is shown.
    p.Eq().Chan[0] = { 0, 9, 9, 9 };
    p.images.ScaleStatus[0].Value = -1;
    p.images.ScaleStatus[1].Value = 77;
    p.Scan();
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("77"));
}

TEST(ModbusAscField, CounterFromItsResetBase)
{
    TextPlant p;
    p.Eq().LocalControl = 1;
    p.Eq().SubKind = 3;
    p.Eq().Chan[0] = { 0, 2, 0, 3 };  // device 2, channel 3
    // The reset base is kept as text in PictureFile and turned into DValue on the first cycle.
    // AuxParams holds the moment of the reset as day, month, year, hour, minute and second.
    p.Eq().PictureFile = QStringLiteral("1000").leftJustified(64);
    p.Eq().AuxParams = { 5, 3, 2015, 7, 4, 9 };
    p.cycle.FirstCycle = true;
    p.Scan();
    EXPECT_EQ(p.St().DValue, 1000);
    EXPECT_EQ(p.mimic.Element(Tf)->ToolTip, QStringLiteral("Сброшено  05.03.2015    07:04:09"));
    p.cycle.FirstCycle = false;

    FieldBusImages& bus = p.busImages;
    // Device 2, channel 3 is index 1, 2 in the bus images. The value and its text are both needed,
    // since the field shows the text first and the difference from the base later.
    const auto reading = [&](double value, const char* text) {
        bus.ModbusAscValues.Set(value, 1, 2);
        bus.MbAscText.Set(QString::fromUtf8(text), 1, 2);
        bus.MbAscFlags.Set(true, 1, 2);
        bus.MbAscFlags2.Set(true, 1, 2);
    };
    reading(1250, "1250.0");
    p.Scan();
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("1250.0"));  // the value text for one scan
    EXPECT_EQ(p.BackColor(Tf), VbRgb(255, 255, 192));
    ASSERT_EQ(p.Logged().size(), 1u);
    EXPECT_EQ(p.Logged().back().Value, 1250);
    // Without a new reading the caption turns to the value less the base, 1250 - 1000 = 250.
    p.Scan();
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("250"));
    reading(900, "900.0");
    // The first scan shows the text, the second the difference. 900 - 1000 would be -100, which is
    // shown as 0.
    p.Scan(2);
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("0"));

    // A base that is no number leaves the base 0 and no tooltip.
    TextPlant q;
    q.Eq().LocalControl = 1;
    q.Eq().SubKind = 3;
    q.Eq().Chan[0] = { 0, 2, 0, 3 };
    q.Eq().PictureFile = QStringLiteral("abc").leftJustified(64);
    q.St().DValue = 5;
    q.cycle.FirstCycle = true;
    q.Scan();
    EXPECT_EQ(q.St().DValue, 0);
    EXPECT_TRUE(q.mimic.Element(Tf)->ToolTip.isEmpty());
}

TEST(ModbusAscField, NoDataAlarmOncePerSilence)
{
    TextPlant p;
    p.Eq().LocalControl = 1;
    p.Eq().Chan[0] = { 0, 2, 0, 1 };
    p.Eq().Param600 = Status;
    p.Eq().BellNum = 1;
    p.Eq().TimeParam = 1;  // minute
    p.cycle.FirstCycle = true;
    // This scan already counts: with the 599 below it makes 600 scans of 100 ms, exactly 60000 ms.
    // The limit must be exceeded, so the scan after those, at 60100 ms, raises the alarm.
    p.Scan();
    p.cycle.FirstCycle = false;
    p.Scan(599);
    EXPECT_EQ(p.Alarms(), 0);  // 60000 ms: not above the limit yet
    p.Scan();
    EXPECT_EQ(p.Alarms(), 1);
    EXPECT_TRUE(p.journal.RecentAlarms.front().endsWith(QStringLiteral("   Весы приемки")));
    EXPECT_EQ(p.BackColor(Tf), VbRgb(255, 128, 128));
    EXPECT_EQ(p.bellSignals.Bell1Ms, 7000);  // BellNum armed the field's bell
    p.Scan(2000);
    EXPECT_EQ(p.Alarms(), 1);

    // The device's silence also shows on its status element.
    p.busImages.MbAscNoReply.Set(qint16(15), 1);
    p.Scan();
    EXPECT_EQ(p.tables.EquipState[Status].ShownState, 1);

    // The next value ends the silence and the alarm.
    p.busImages.MbAscFlags.Set(true, 1, 0);
    p.Scan();
    EXPECT_EQ(p.St().Aux[0], 0);
    EXPECT_EQ(p.St().Countdown, 0);

    // Without a limit no alarm, however long the silence.
    TextPlant q;
    q.Eq().LocalControl = 1;
    q.Eq().Chan[0] = { 0, 2, 0, 1 };
    // 100 scans of 60000 ms make 100 minutes of silence, while TimeParam is left unset.
    q.cycle.CycleTimeMs = 60000;
    q.Scan(100);
    EXPECT_EQ(q.Alarms(), 0);
}

TEST(WeighingTerminalField, SilenceCountsOnlyInARouteAndWithALimit)
{
    for (const qint16 minutes : { 0, 1 }) {
        TextPlant p;
        p.settings.ProjectName = QStringLiteral("trusvelan2");
        p.settings.Site = MatchSiteProfile(p.settings.ProjectName);
        p.Eq().Chan[0] = { 0, 4, 0, 0 };  // terminal 4
        p.Eq().LinkedEquip = Linked;
        p.Eq().TimeParam = minutes;
        p.cycle.CycleTimeMs = 1000;
        // 100 seconds exceed the one-minute limit, yet nothing is counted while the linked element
        // has no route mark.
        p.Scan(100);
        EXPECT_EQ(p.Alarms(), 0) << "linked element in no route, limit " << minutes;
        EXPECT_EQ(p.St().Countdown, 0);

        p.tables.EquipState[Linked].RouteMarks[2] = 1;
        // Counting starts from 0 once the mark is set: 60 scans of 1000 ms just reach the minute,
        // and the 61st exceeds it.
        p.Scan(60);
        EXPECT_EQ(p.Alarms(), 0) << minutes;
        p.Scan();
        EXPECT_EQ(p.Alarms(), minutes == 0 ? 0 : 1) << minutes;
    }
}

TEST(WeighingTerminalField, WeightLimitStopsTheRouteOfTheLinkedElement)
{
    TextPlant p;
    p.settings.ProjectName = QStringLiteral("tolmarek2");
    p.settings.Site = MatchSiteProfile(p.settings.ProjectName);
    p.Eq().Chan[0] = { 0, 4, 0, 0 };
    p.Eq().LinkedEquip = Linked;
    p.Eq().Flags = 8;
    p.Eq().Param324 = 50;  // 500 kg
    // The stop request has to name 3, the index of the mark, and not its value 2.
    p.tables.EquipState[Linked].RouteMarks[3] = 2;
    // The first cycle turns the 50 into a Total of 500, ten times as much, and the weights below
    // are measured against that.
    p.cycle.FirstCycle = true;
    p.Scan();
    p.cycle.FirstCycle = false;
    EXPECT_EQ(p.St().Total, 500);

    FieldBusImages& bus = p.busImages;
    // Terminal 4 is index 3. AswikState marks the weight as new, and the field clears it after
    // taking the weight.
    const auto weight = [&](double kg) {
        bus.AswikWeight.Set(kg, 3);
        bus.AswikText.Set(QString::number(kg), 3);
        bus.AswikState.Set(true, 3);
        p.Scan();
    };
    weight(499);
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("499"));
    EXPECT_TRUE(p.flaggedStops.Requests.empty());
    // Reaching the limit is enough; it need not be exceeded.
    weight(500);
    EXPECT_EQ(p.flaggedStops.Requests, (std::deque<qint16> { 3 }));
    EXPECT_FALSE(bus.AswikState.At(3));
}

TEST(M2000Field, LimitColourAndRouteStop)
{
    TextPlant p;
    p.settings.ProjectName = QStringLiteral("Dulrek2");  // the M2000 kind wins over every site
    p.settings.Site = MatchSiteProfile(p.settings.ProjectName);
    p.Eq().LocalControl = 3;
    p.Eq().Chan[0].Controller = 2;
    p.Eq().Flags = 8;
    // Here the limit is Scale itself, without the factor 10 applied to Param324 for the weighing
    // terminal.
    p.Eq().Scale = 500;
    p.Eq().LinkedEquip = Linked;
    p.tables.EquipState[Linked].RouteMarks[0] = 1;
    const auto weight = [&](double kg) {
        p.images.ScaleData.Set(QVariant(kg), 1, 0, 5);
        p.Scan();
    };
    const auto& stops = p.flaggedStops.Requests;
    weight(499);
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("499"));
    EXPECT_EQ(p.BackColor(Tf), -1);
    EXPECT_TRUE(stops.empty());
    weight(500);
    EXPECT_EQ(p.BackColor(Tf), VbRgb(255, 50, 50));
    EXPECT_EQ(stops.size(), 1u);
    weight(520);
    EXPECT_EQ(stops.size(), 2u);  // the weight changed: stopped again
    weight(520);
    EXPECT_EQ(stops.size(), 2u);
    // Below the limit the field turns light grey, not back to the -1 it had before the limit was
    // first reached.
    weight(480);
    EXPECT_EQ(p.BackColor(Tf), VbRgb(230, 230, 230));
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("480"));
}

TEST(ScalePortField, FirstFieldAfterAReadingTakesIt)
{
    TextPlant p;
    p.settings.ProjectName = QStringLiteral("DALSK");
    p.settings.Site = MatchSiteProfile(p.settings.ProjectName);
    p.AddItem(8, ElementMode::Text, PictureKind::TextField);
    DalskScale port;
    p.valueLinks.ScalePort = &port;
    port.ScaleWeightText = QStringLiteral("12.5");
    port.ScaleWeightNew = true;
    // The order decides: the field scanned first takes the weight and clears ScaleWeightNew, so
    // field 8 finds nothing new and its caption stays null.
    p.Scan();
    ProcessTextField(p.ctx, 8);
    EXPECT_EQ(p.Caption(Tf), QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(p.St().DValue, 12.5);
    EXPECT_TRUE(p.Caption(8).isNull());
    EXPECT_FALSE(port.ScaleWeightNew);
}

}  // namespace
}  // namespace granary
