// The plumb-line level meter's window logic: the silo's gate checks, the
// measurement steps against a scripted meter on the Modbus RTU queue, the
// demonstration's simulated levels and the history kept in the plan.
#include "menu_plant.h"

#include "commands/lot_meter.h"
#include "fieldbus/field_bus_images.h"
#include "fieldbus/modbus_rtu_requests.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Plays the level meter's window logic against a scripted device and checks its states, texts,
// queued frames and stored history. In network mode Start and Tick put Modbus frames in the RTU
// queue, ScriptedMeter::Serve empties it and writes registers and reply flags into the images, and
// a later Tick reads them and moves the sequence on. In demonstration Start stores a simulated
// level directly. The history lives in the item's own channel rows: Chan[0].Flags counts the
// entries and Chan[1] onward holds them, newest first. WritePlan() has to run before a test reads
// the saved record back.
constexpr int Meter = 20;
constexpr int UpperGate = 21;
constexpr int LowerGate = 22;
constexpr int Device = 9;

// The meter on the far end of the queue: it answers what the window queued
// the way the master would store it (register image and reply flag).
struct ScriptedMeter
{
    // In state 6 the window starts a measurement and later accepts its result; 8 means busy
    // measuring, and 1 is reported as blocked.
    qint16 state = 6;
    // Raw level in thousandths of a metre: 12345 is listed as 12.35.
    qint16 result = 12345;
    // False makes the script swallow start writes without an echo, though it still answers reads.
    bool echoStart = true;
    bool answers = true;
    QList<QByteArray> seen;

    void Serve(PlantFixture& plant, ModbusRtuRequests& queue)
    {
        for (const QByteArray& frame : queue.Items) {
            // Recorded before the address check, so a frame sent to a wrong device also shows up
            // in the tests that walk this list.
            seen << frame;
            if (!answers || quint8(frame[0]) != Device)
                continue;
            // Modbus sends the high byte first: 00 2c gives 0 * 256 + 44, register 44. The casts
            // keep bytes above 127 from turning negative.
            const int reg = (quint8(frame[2]) << 8) | quint8(frame[3]);
            const int value = (quint8(frame[4]) << 8) | quint8(frame[5]);
            if (frame[1] == 3) {
                // Image rows count from 0 and device addresses from 1, so device 9 uses row 8. A
                // read of a register other than the state one returns the result.
                plant.images.ModbusRegB(Device - 1, reg) = reg == LotMeter::StateRegister ? state : result;
            } else if (frame[1] == 6 && reg == LotMeter::StartRegister) {
                // Leaves before the reply flag is set, so the window sees silence.
                if (!echoStart)
                    continue;
                // The meter runs once the pulse has fallen.
                if (value == 0)
                    state = 8;
            }
            // The flag tells the window that an answer is there, so the register value has to be
            // in the image by now.
            plant.busImages.LotLevels(Device - 1) = 1;
        }
        // Served frames are dropped, or the next round would answer them again.
        queue.Items.clear();
    }
};

class LotMeterTest : public ::testing::Test, public MenuPlant
{
protected:
    LotMeterTest()
    {
        EquipRecord& meter = AddItem(Meter, 9, 72);
        meter.Name = QStringLiteral(" Лот силоса 1").leftJustified(32);
        // The controller column of row 0 is the device address on the line; the rows from 1 up are
        // left for the history.
        meter.Chan[0] = { 0, Device, 0, 0 };
        meter.NextLinks[0] = UpperGate;
        AddGate(UpperGate);
        // A fixed moment makes the listed dates predictable: 7 March appears as 2026-07-03, in the
        // order year, day, month.
        clock.SetNow(QDateTime(QDate(2026, 3, 7), QTime(9, 5)));
    }

    // Ticks the window and lets the meter answer what it queued, as often as asked.
    void Run(LotMeter& lot, int ticks)
    {
        for (int k = 0; k < ticks; ++k) {
            meter.Serve(*this, commands.ModbusRtu);
            lot.Tick();
        }
        // This closing round answers what the last tick queued. The answer is then already waiting
        // when Run is called again, so a single tick can make a whole step.
        meter.Serve(*this, commands.ModbusRtu);
    }

    ScriptedMeter meter;
};

TEST_F(LotMeterTest, GateLinksDecideWhetherTheMeterMayStart)
{
    struct Case
    {
        const char* name;
        int upper;
        int lower;
        qint16 upperState;
        qint16 lowerState;
        const char* error;
        bool enabled;
        bool loaded;
    };
    const Case cases[] = {
        { "one closed gate", UpperGate, 0, 0, 0, "", true, true },
        { "no gate", 0, 0, 0, 0, "НЕИЗВЕСТНО,НА КАКОМ СИЛОСЕ УСТАНОВЛЕН ЛОТ ! РАБОТА НЕВОЗМОЖНА!", false, false },
        { "upper link not a gate", 5, 0, 0, 0, "НЕИЗВЕСТНО,НА КАКОМ СИЛОСЕ УСТАНОВЛЕН ЛОТ ! РАБОТА НЕВОЗМОЖНА!", false,
            false },
        { "upper gate open", UpperGate, 0, 1, 0,
            "НЕ ЗАКРЫТА ЗАДВИЖКА НАД СИЛОСОМ! ЗАПУСК ЛОТА НА ИЗМЕРЕНИЕ ЗАПРЕЩЕН!", false, true },
        { "lower link not a gate", UpperGate, 5, 0, 0, "С ЛОТОМ НЕ  СВЯЗАНА НИЖНЯЯ ЗАДВИЖКА ! РАБОТА НЕВОЗМОЖНА!",
            false, false },
        { "lower gate open", UpperGate, LowerGate, 0, 2,
            "НЕ ЗАКРЫТА ЗАДВИЖКА ПОД СИЛОСОМ! ЗАПУСК ЛОТА НА ИЗМЕРЕНИЕ ЗАПРЕЩЕН!", false, true },
    };
    // Item 5 exists but is a machine, so a link to it fails because of its kind and not because
    // the number is unused.
    AddMachine(5);
    AddGate(LowerGate);
    for (const Case& c : cases) {
        EquipRecord& eq = tables.Equip[Meter];
        // The record is shared by all cases; links from the previous one would otherwise survive.
        eq.NextLinks = {};
        // The upper gate is the first link, the lower the last one after it.
        eq.NextLinks[2] = static_cast<qint16>(c.upper);
        eq.NextLinks[9] = static_cast<qint16>(c.lower);
        // 0 counts as closed; the cases use 1 and 2 for a gate that is not.
        State(UpperGate).RunState = c.upperState;
        State(LowerGate).RunState = c.lowerState;
        LotMeter lot(ctx, Meter);
        EXPECT_EQ(lot.Error(), QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(lot.ErrorVisible(), *c.error != 0) << c.name;
        EXPECT_EQ(lot.MeasureEnabled(), c.enabled) << c.name;
        // An open gate still loads the window and only bars measuring, while a wrong link leaves
        // caption and address empty.
        EXPECT_EQ(lot.Caption(), c.loaded ? QStringLiteral("ЛОТ: Лот силоса 1") : QString()) << c.name;
        EXPECT_EQ(lot.NetAddr(), c.loaded ? QStringLiteral("9") : QString()) << c.name;
    }
}

TEST_F(LotMeterTest, MeasurementRunsItsStepsAndKeepsTheResult)
{
    settings.WorkMode = true;
    WritePlan();
    LotMeter lot(ctx, Meter);
    lot.Start();
    EXPECT_EQ(lot.LotState(), 1);
    EXPECT_FALSE(lot.MeasureEnabled());
    EXPECT_TRUE(lot.TimerRunning());
    EXPECT_EQ(lot.TimerInterval(), LotMeter::StepMs);
    ASSERT_EQ(commands.ModbusRtu.Items.size(), 1);
    // Device 9, function 3, register 0x002c = 44, one register. The last two bytes are the
    // checksum; they are copied from the frame itself, so this check does not cover them.
    EXPECT_EQ(commands.ModbusRtu.Items[0], QByteArray::fromHex("0903002c0001") + commands.ModbusRtu.Items[0].right(2));

    const std::pair<int, const char*> steps[] = {
        { 10, "ПЕРЕДАНА КОМАНДА СТАРТ(1) " },
        { 20, "ПЕРЕДАНА КОМАНДА СТАРТ(0) " },
        { 30, "ЗАПРОШЕНО СОСТОЯНИЕ ЛОТА(ПОЕХАЛ ЛИ?)" },
        { 40, "ПОЛУЧЕНО ПОДТВЕРЖДЕНИЕ: ЛОТ ПОЕХАЛ" },
    };
    for (const auto& [step, text] : steps) {
        Run(lot, 1);
        EXPECT_EQ(lot.LotState(), step);
        EXPECT_EQ(lot.Diagn(), QString::fromUtf8(text));
    }
    EXPECT_EQ(lot.TimerInterval(), LotMeter::MeasureMs);
    EXPECT_EQ(lot.Status(), QStringLiteral("ЗАНЯТ (ИДЕТ ИЗМЕРЕНИЕ)"));
    // Busy polls are used up; the meter finishes with a valid measurement.
    Run(lot, 2);
    EXPECT_EQ(lot.LotState(), 40);
    // The falling start pulse has set the script to 8; putting 6 back plays the end of the
    // measurement.
    meter.state = 6;
    Run(lot, 3);  // the busy answer still waiting, a new poll, its answer
    EXPECT_EQ(lot.LotState(), 50);
    EXPECT_EQ(lot.TimerInterval(), LotMeter::ResultMs);
    Run(lot, 1);
    EXPECT_EQ(lot.Diagn(), QStringLiteral("ПОЛУЧЕН ОТВЕТ:ЕСТЬ РЕЗУЛЬТАТ ИЗМЕРЕНИЯ!"));
    EXPECT_FALSE(lot.TimerRunning());
    EXPECT_TRUE(lot.MeasureEnabled());
    EXPECT_EQ(lot.History(), QStringList { QStringLiteral("2026-07-03  09:05      12.35 м") });
    EXPECT_EQ(lot.LastDate(), QStringLiteral("2026-07-03  09:05"));
    EXPECT_EQ(lot.LastMeasure(), QStringLiteral("12.35"));

    // Every frame went to the meter: read 44, write 50 := 1, then 0, read 44 ..., read 45.
    ASSERT_GE(meter.seen.size(), 5);
    for (const QByteArray& frame : meter.seen)
        EXPECT_EQ(quint8(frame[0]), Device);
    EXPECT_EQ(meter.seen[1].left(6), QByteArray::fromHex("0906003200" "01"));
    EXPECT_EQ(meter.seen[2].left(6), QByteArray::fromHex("0906003200" "00"));
    EXPECT_EQ(meter.seen.back().left(6), QByteArray::fromHex("0903002d0001"));

    // The result is in the plan.
    const std::optional<EquipRecord> saved = ReadEquipRecord(settings.ProjectBase + QStringLiteral(".pln11"), Meter);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Chan[0].Flags, 1);
    EXPECT_EQ(saved->Chan[1].Flags, 12345);
    EXPECT_EQ(saved->Chan[1].Controller, 2026);
    // Month and day share one word: 3 * 256 + 7 = 775. The channel column packs hour and minute
    // the same way, 9 * 256 + 5 = 2309.
    EXPECT_EQ(saved->Chan[1].Card, 3 * 256 + 7);
    EXPECT_EQ(saved->Chan[1].Channel, 9 * 256 + 5);
    // Saving changes the count in row 0 but must leave the address beside it alone, or the next
    // measurement would go to another device.
    EXPECT_EQ(saved->Chan[0].Controller, Device);
}

TEST_F(LotMeterTest, SilentOrBusyMeterEndsTheSequence)
{
    settings.WorkMode = true;
    // No start echo: three 7 s ticks in step 10, then the link counts as lost.
    {
        meter.echoStart = false;
        LotMeter lot(ctx, Meter);
        lot.Start();
        Run(lot, 1);
        ASSERT_EQ(lot.LotState(), 10);
        // Two ticks in step 10 pass without an error; the third ends the sequence and enables the
        // button for another try.
        Run(lot, 2);
        EXPECT_TRUE(lot.TimerRunning());
        EXPECT_FALSE(lot.ErrorVisible());
        Run(lot, 1);
        EXPECT_FALSE(lot.TimerRunning());
        EXPECT_EQ(lot.Error(), QStringLiteral("ОТСУТСТВУЕТ СВЯЗЬ С ЛОТОМ"));
        EXPECT_TRUE(lot.ErrorVisible());
        EXPECT_TRUE(lot.MeasureEnabled());
        lot.HideError();
        EXPECT_FALSE(lot.ErrorVisible());
    }
    // A meter that is not ready keeps the window asking and lets the operator try again.
    {
        // The script is a fixture member shared by both blocks, so it is reset here to bring the
        // start echo back.
        meter = ScriptedMeter {};
        meter.state = 1;
        LotMeter lot(ctx, Meter);
        lot.Start();
        Run(lot, 2);
        EXPECT_EQ(lot.LotState(), 1);
        EXPECT_TRUE(lot.TimerRunning());
        EXPECT_EQ(lot.Error(), QStringLiteral("ЗАПУСТИТЬ ИЗМЕРЕНИЕ НЕВОЗМОЖНО!ПРИБОР ЗАНЯТ!"));
        EXPECT_EQ(lot.Status(), QStringLiteral("ЗАБЛОКИРОВАН"));
        EXPECT_TRUE(lot.MeasureEnabled());
    }
    // A meter outside the images' devices is never asked.
    tables.Equip[Meter].Chan[0].Controller = 53;
    LotMeter outside(ctx, Meter);
    EXPECT_FALSE(outside.MeasureEnabled());
    // Emptied first, so that a frame found below could only come from this window.
    commands.ModbusRtu.Items.clear();
    outside.Start();
    outside.Tick();
    EXPECT_TRUE(commands.ModbusRtu.Items.isEmpty());
}

TEST_F(LotMeterTest, AnotherPickMidMeasurementChangesNothing)
{
    settings.WorkMode = true;
    WritePlan();
    EquipRecord& other = AddItem(25, 9, 72);
    other.Chan[0] = { 0, 4, 0, 0 };
    curEquipIndex = Meter;
    LotMeter lot(ctx, Meter);
    lot.Start();
    Run(lot, 1);
    // The window got its item number when it was built. If it read curEquipIndex again
    // mid-sequence, frames would go to address 4 and the result into item 25.
    curEquipIndex = 25;  // the operator picks another meter
    Run(lot, 3);
    ASSERT_EQ(lot.LotState(), 40);
    meter.state = 6;
    Run(lot, 4);
    EXPECT_FALSE(lot.TimerRunning());
    for (const QByteArray& frame : meter.seen)
        EXPECT_EQ(quint8(frame[0]), Device);
    EXPECT_EQ(tables.Equip[Meter].Chan[0].Flags, 1);
    EXPECT_EQ(other.Chan[0].Flags, 0);
    // Row 1 is where a new result lands, so an empty one shows that nothing was written to the
    // other meter.
    EXPECT_EQ(other.Chan[1], ChanRecord {});
}

TEST_F(LotMeterTest, DemonstrationSimulatesDeeperLevelsAndKeepsSeven)
{
    WritePlan();
    LotMeter lot(ctx, Meter);
    lot.Start();
    EXPECT_TRUE(commands.ModbusRtu.Items.isEmpty()) << "nothing for the line in demonstration";
    // Each simulated level is 25 above the one before: 1025, then 1050, up to 1200 at the eighth
    // start.
    EXPECT_EQ(tables.Equip[Meter].Chan[1].Flags, 1025);
    EXPECT_EQ(lot.Diagn(), QStringLiteral("ЗАПРОС РАЗРЕШЕНИЯ НА СТАРТ"));
    lot.Start();
    EXPECT_EQ(tables.Equip[Meter].Chan[1].Flags, 1050);
    // A new result pushes the older ones down a row before it takes row 1.
    EXPECT_EQ(tables.Equip[Meter].Chan[2].Flags, 1025);
    for (int k = 0; k < 6; ++k)
        lot.Start();
    // Eight starts produced 1025 to 1200, but there is room for seven: rows 1 to 7 hold 1200 down
    // to 1050, and the count stops at 7.
    EXPECT_EQ(tables.Equip[Meter].Chan[0].Flags, 7);
    EXPECT_EQ(lot.History().size(), 7);
    EXPECT_EQ(tables.Equip[Meter].Chan[7].Flags, 1050) << "the oldest of eight fell off";
    EXPECT_EQ(lot.History().front(), QStringLiteral("2026-07-03  09:05        1.20 м"));
    // A history written by the plan comes back with the window.
    const std::optional<EquipRecord> saved = ReadEquipRecord(settings.ProjectBase + QStringLiteral(".pln11"), Meter);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Chan[0].Flags, 7);
    LotMeter reopened(ctx, Meter);
    EXPECT_EQ(reopened.History(), lot.History());
    reopened.ClearHistory();
    EXPECT_TRUE(reopened.History().isEmpty());
    // Row 3 held 1150 until now. It is read from the file here, which shows that clearing reaches
    // the plan as well as the list.
    EXPECT_EQ(ReadEquipRecord(settings.ProjectBase + QStringLiteral(".pln11"), Meter)->Chan[3], ChanRecord {});
}

TEST(LotMeterLevel, LevelTextsAsTheListShowsThem)
{
    EXPECT_EQ(LotMeter::LevelText(12345), QStringLiteral("12.35"));
    // A level below one metre is shown without a leading zero.
    EXPECT_EQ(LotMeter::LevelText(500), QStringLiteral(".50"));
    EXPECT_EQ(LotMeter::LevelText(0), QStringLiteral(".00"));
    // 40000 wraps to -25536 in a qint16; the text has to take the same bits as unsigned to arrive
    // at 40.00.
    EXPECT_EQ(LotMeter::LevelText(static_cast<qint16>(40000)), QStringLiteral("40.00")) << "an unsigned register";
}

}  // namespace
}  // namespace granary::test
