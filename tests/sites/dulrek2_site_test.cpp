// The Modbus ASCII fields and valves of Dulrek2, through the station's own
// scan: the link colour, the value, weight and total shown, each new total
// logged once, the valves drawn open or closed.
#include "alarms/process_records.h"
#include "fieldbus/field_bus_images.h"
#include "mimic/element_display.h"
#include "sites/site_station.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteStation;

struct Dulrek2 : SiteStation
{
    bool Start()
    {
        if (!SiteStation::Start(QStringLiteral("dulrek2")))
            return false;
        s->settings.ScaleBasePath = folder.Path();
        s->tables.Equip[32].SubKind = 1;  // the function-5 value
        s->tables.Equip[33].SubKind = 2;  // the weight
        return true;
    }
    FieldBusImages& Bus() { return plant->busImages; }
    ElementDisplayRecord& Shown(int index) { return *plant->mimic.Element(index); }
    // A total the link took over: the value and its change flag.
    void NewTotal(int device, int channel, double total)
    {
        Bus().ModbusAscValues(device - 1, channel - 1) = total;
        Bus().MbAscFlags.Set(true, device - 1, channel - 1);
    }
};

TEST(Dulrek2Site, TheFieldsShowWhetherTheirDeviceAnswers)
{
    Dulrek2 d;
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(d.Shown(30).BackColor, VbRgb(240, 240, 240));
    // Unanswered requests: 15 is silent already, 14 not yet; an answer
    // (the counter back at 0) shows the device working on the next cycle.
    const struct
    {
        qint16 unanswered;
        qint32 color;
    } steps[] = { { 14, VbRgb(240, 240, 240) }, { 15, VbRgb(255, 100, 100) }, { 1000, VbRgb(255, 100, 100) },
        { 0, VbRgb(240, 240, 240) }, { 15, VbRgb(255, 100, 100) }, { 14, VbRgb(240, 240, 240) } };
    for (const auto& step : steps) {
        d.Bus().MbAscNoReply.Set(step.unanswered, 2);
        d.Tick();
        EXPECT_EQ(d.Shown(30).BackColor, step.color) << step.unanswered;
        EXPECT_EQ(d.Shown(33).BackColor, step.color) << step.unanswered;
    }
    // Device 4 answers all along: its field was never touched again.
    d.Shown(34).BackColor = VbRgb(1, 2, 3);
    d.Tick();
    EXPECT_EQ(d.Shown(34).BackColor, VbRgb(1, 2, 3));
}

TEST(Dulrek2Site, ANewTotalIsLoggedOnceAndShownWhereTheFieldShowsTotals)
{
    Dulrek2 d;
    ASSERT_TRUE(d.Start());
    d.Shown(31).Caption = QStringLiteral("пусто");
    d.St(30).Countdown = 5000;
    d.NewTotal(3, 2, 1234.5);
    d.Tick();
    // Fields 30 and 31 count the same channel: the first one takes the total.
    ASSERT_EQ(d.plant->processLog.ShiftValues.size(), 1u);
    EXPECT_EQ(d.plant->processLog.ShiftValues.back().Name, QStringLiteral("Весы 1"));
    EXPECT_EQ(d.plant->processLog.ShiftValues.back().Value, 1234.5);
    EXPECT_EQ(d.plant->processLog.ShiftValues.back().Tag, 7);
    EXPECT_EQ(d.Shown(30).Caption, QStringLiteral("1234,5"));
    EXPECT_EQ(d.Shown(30).ToolTip, QStringLiteral("Тотальный счетчик=1234,5кг"));
    EXPECT_EQ(d.St(30).Countdown, 0);
    EXPECT_EQ(d.Shown(31).Caption, QStringLiteral("пусто"));
    EXPECT_FALSE(d.Bus().MbAscFlags.At(2, 1));
    d.Tick();
    EXPECT_EQ(d.plant->processLog.ShiftValues.size(), 1u);

    // Selector 1 shows the function-5 value, not the total, yet logs the total.
    d.Bus().MbAscFn5Value.Set(77, 2);
    d.NewTotal(3, 3, 250);
    d.Tick();
    EXPECT_EQ(d.Shown(32).Caption, QStringLiteral("77"));
    EXPECT_EQ(d.Shown(32).ToolTip, QStringLiteral("Тотальный счетчик=250кг"));
    ASSERT_EQ(d.plant->processLog.ShiftValues.size(), 2u);
    EXPECT_EQ(d.plant->processLog.ShiftValues.back().Tag, 9);

    // A record number the shift log cannot hold: no log, the rest is done.
    d.NewTotal(4, 1, 99);
    d.Tick();
    EXPECT_EQ(d.plant->processLog.ShiftValues.size(), 2u);
    EXPECT_EQ(d.Shown(34).Caption, QStringLiteral("99"));
    EXPECT_EQ(d.Shown(34).ToolTip, QStringLiteral("Тотальный счетчик=99кг"));
    EXPECT_FALSE(d.Bus().MbAscFlags.At(3, 0));
}

TEST(Dulrek2Site, TheWeightIsWrittenOnlyWhenItChanges)
{
    Dulrek2 d;
    ASSERT_TRUE(d.Start());
    d.Bus().MbAscValueLong.Set(4200, 2, 0);
    d.Tick();
    EXPECT_EQ(d.Shown(33).Caption, QStringLiteral("4200 кг"));
    EXPECT_EQ(d.Shown(30).Caption, QString()) << "a total field shows no weight";
    d.Shown(33).Caption = QStringLiteral("перерисовано");
    d.Tick();
    EXPECT_EQ(d.Shown(33).Caption, QStringLiteral("перерисовано"));
    d.Bus().MbAscValueLong.Set(4210, 2, 0);
    d.Tick();
    EXPECT_EQ(d.Shown(33).Caption, QStringLiteral("4210 кг"));
}

TEST(Dulrek2Site, ValvesFollowTheirInputBit)
{
    Dulrek2 d;
    ASSERT_TRUE(d.Start());
    for (const int valve : { 40, 41 }) {
        EXPECT_EQ(d.Shown(valve).ToolTip, QStringLiteral("ОТКРЫТО")) << valve;
        EXPECT_EQ(d.St(valve).ShownState, 0) << valve;
    }
    // Other bits of the byte and other bytes leave valve 40 open.
    d.Bus().MbAscInputs.Set(0xEF, 2, 1);
    d.Bus().MbAscInputs.Set(0xFF, 2, 0);
    d.Tick();
    EXPECT_EQ(d.Shown(40).ToolTip, QStringLiteral("ОТКРЫТО"));
    d.Bus().MbAscInputs.Set(0x10, 2, 1);
    d.Tick();
    EXPECT_EQ(d.Shown(40).ToolTip, QStringLiteral("ЗАКРЫТО"));
    EXPECT_EQ(d.St(40).ShownState, 1) << "level picture 1";
    d.Bus().MbAscInputs.Set(0x00, 2, 1);
    d.Tick();
    EXPECT_EQ(d.Shown(40).ToolTip, QStringLiteral("ОТКРЫТО"));
    EXPECT_EQ(d.St(40).ShownState, 0);
    EXPECT_EQ(d.Shown(41).ToolTip, QStringLiteral("ОТКРЫТО"));
    EXPECT_EQ(d.St(41).ShownState, 0);
}

TEST(Dulrek2Site, AddressesOutsideTheDeviceTablesLeaveTheItem)
{
    Dulrek2 d;
    ASSERT_TRUE(d.Start());
    // Field: device 33, channel 5, device 0; valve: byte 5, bit 9, bit 0.
    const ChanRecord fields[] = { { 7, 33, 0, 2 }, { 7, 3, 0, 5 }, { 7, 0, 0, 2 } };
    const ChanRecord valves[] = { { 0, 3, 5, 1 }, { 0, 3, 2, 9 }, { 0, 3, 2, 0 }, { 0, 33, 1, 1 } };
    for (const ChanRecord& chan : fields) {
        d.s->tables.Equip[30].Chan[0] = chan;
        d.Shown(30) = {};
        d.NewTotal(3, 2, 10);
        d.Bus().MbAscNoReply.Set(100, 2);
        d.Tick();
        EXPECT_EQ(d.Shown(30).BackColor, ElementDisplayRecord {}.BackColor);
        EXPECT_EQ(d.Shown(30).ToolTip, QString());
        d.Bus().MbAscFlags.Set(false, 2, 1);
    }
    for (const ChanRecord& chan : valves) {
        d.s->tables.Equip[40].Chan[1] = chan;
        for (int byte = 0; byte < 4; ++byte)
            d.Bus().MbAscInputs.Set(0xFF, 2, byte);
        d.Tick();
        EXPECT_EQ(d.Shown(40).ToolTip, QStringLiteral("ОТКРЫТО"));
        EXPECT_EQ(d.St(40).ShownState, 0);
    }
}

}  // namespace
}  // namespace granary
