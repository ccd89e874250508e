// The grain humidifier against a loopback plant-data server that plays the
// humidifier (and the regulator feeding it): the object made from its item,
// the requests of each mode with their payloads, the setpoint writes and
// commands, the answers with their values, qualities, alarms and resets.
#include "device_bench.h"
#include "humidifier_model.h"
#include "regulator_model.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/failure_messages.h"
#include "devices/device_frames.h"
#include "devices/device_settings.h"
#include "devices/humidifier.h"
#include "devices/place_device.h"
#include "devices/urz_device.h"
#include "model/main_window_display.h"
#include "model/tables.h"
#include "util/cp1251.h"
#include "util/vb_color.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace granary::test {
namespace {

// Also appears as plain text in command port lines, the frame name and the log file name, so
// changing it means changing those literals too.
constexpr int Index = 53;
constexpr int RegulatorIndex = 51;
// Red is in the lowest byte: 0xE6 = 230, then 0xC0 = 192 and 0x72 = 114.
constexpr qint32 FailColor = 0x72C0E6;  // RGB (230, 192, 114)
constexpr qint32 LightGrey = 0xE0E0E0;
// Fits only an item that keeps the default name below; a test that renames its item has to spell
// out its own prefix.
const QString Prefix = QStringLiteral("Увлажнение 'Увлажнитель 1': ");

// The humidifier's item: name, units, address, configured mode, shift code.
struct Item
{
    QString name = QStringLiteral("Увлажнитель 1");
    // The units, parted by single blanks: humidity, grain stream, water stream.
    QString picture = QStringLiteral("% т/ч л/ч");
    int address = 6;
    int configured = 2;
    // Comes back as the Tag of the shift total that the grain amount produces.
    int shiftCode = 0;
    // Bit 0x10 marks the item for the log database.
    qint16 flags = 0;
};

// A test's own humidifier that can mark what only the later windows and
// timers mark: the spare slot, and the grain amount asked for the shift.
class ProbeHumidifier : public Humidifier
{
public:
    using Humidifier::Humidifier;
    // Makes the last of the 21 entries due, index 20, so that SendRequest has a reason to serve a
    // slot it has no case for.
    void MarkSpareDue()
    {
        requests_.back().Once = true;
        requests_.back().MaxTries = 2;
    }
    // Pending brings the request into a coming pass; PublishShift makes its answer an entry of the
    // shift totals and not just a number in the window.
    void AskForShiftTotal()
    {
        requests_[GrainAmountSlot].Pending = true;
        requests_[GrainAmountSlot].PublishShift = true;
    }
};

// Both devices answer over the one link, so a test steers them by changing the two models between
// passes.
class HumidifierBench : public DeviceBench
{
public:
    // The regulator feeding the humidifier answers at its own address.
    HumidifierBench()
    {
        // Every address but 5 reaches the humidifier's model, so an item given address 5 would be
        // answered by the regulator.
        reply = [this](const RequestFrame& f) { return f.address == 5 ? regulator.Reply(f) : model.Reply(f); };
    }
    // Only the first permitted mode is filled in, from configured. A test that needs more of them
    // writes the further AuxParams itself.
    EquipRecord& AddItem(int index, const Item& item)
    {
        EquipRecord& eq = plant.AddItem(index, 131, 131);
        eq.Name = item.name;
        eq.PictureFile = item.picture;
        eq.Chan[0].Controller = static_cast<qint16>(item.address);
        eq.AuxParams[0] = static_cast<qint16>(item.configured);
        eq.PrevLinks[1] = static_cast<qint16>(item.shiftCode);
        eq.Flags = item.flags;
        return eq;
    }
    // The item and the settings come before CreateDevice, because the device takes its name,
    // units, rows and options from them while it is made. The cast holds for kind 131.
    Humidifier& Make(const QString& ini = {}, const Item& item = {})
    {
        AddItem(Index, item);
        LoadSettings(ini);
        return *static_cast<Humidifier*>(CreateDevice(131, host, ctx, Index, 3450, 8550));
    }
    // Same order as Make, but placed directly, since the kind number given to CreateDevice cannot
    // ask for the probe type.
    ProbeHumidifier& MakeProbe(const QString& ini = {}, const Item& item = {})
    {
        AddItem(Index, item);
        LoadSettings(ini);
        return PlaceDevice<ProbeHumidifier>(host, ctx, Index, 3450, 8550);
    }
    // The regulator of item 51 at address 5, channel 2, feeding item 53.
    URZDevice& AddRegulator()
    {
        EquipRecord& eq = plant.AddItem(RegulatorIndex, 130, 130);
        eq.Name = QStringLiteral("УРЗ 1");
        eq.TechNum = QStringLiteral("т/ч");
        eq.Chan[0].Controller = 5;
        eq.Chan[0].Channel = 2;
        // This index ties the regulator to the humidifier; without it no stream would be fed to
        // item 53.
        eq.PosCode = Index;
        return *static_cast<URZDevice*>(CreateDevice(130, host, ctx, RegulatorIndex, 2250, 8700));
    }
    // Connects only once the device is in place, so the first pass already includes it.
    Humidifier& MakeConnected(const QString& ini = {}, const Item& item = {})
    {
        Humidifier& d = Make(ini, item);
        Connect();
        return d;
    }

    HumidifierModel model;
    RegulatorModel regulator;
};

// For tests that need one bench. Those written with TEST make their own, mostly to have a fresh
// one for each case of a loop.
class HumidifierTest : public ::testing::Test, public HumidifierBench
{
};

// --- the object made from its item ---

TEST(HumidifierObject, TheConfiguredModeChoosesTheRowsTheirDescriptionsAndTheModeFlags)
{
    struct Case
    {
        int configured;
        const char* lab1Caption;
        const char* lab1Name;  // empty: no tooltip
        const char* lab2Name;
        const char* calcName;
        // GrainStreamGiven, WaterStreamGiven, InHumidityGiven, InHumidityAndGrainGiven
        std::array<bool, 4> flags;
    };
    const Case cases[] = {
        { 2, "0", "Текущая ВХОДная влажность", "Текущий расход зерна", "Расчетный расход воды", { false, false, false, false } },
        { 3, "0", "Текущая ВХОДная влажность", "Установленный расход зерна", "Расчетный расход воды", { true, false, false, false } },
        { 4, "", "", "", "Заданный расход воды", { false, true, false, false } },
        { 5, "0", "Заданная ВХОДная влажность", "Текущий расход зерна", "Расчетный расход воды", { false, false, true, false } },
        // Row 2 keeps its measured name until the first grain-stream write.
        { 6, "0", "Заданная ВХОДная влажность", "Текущий расход зерна", "Расчетный расход воды", { false, false, false, true } },
    };
    // A new bench for each case, as the rows are chosen when the device is made.
    for (const Case& c : cases) {
        HumidifierBench b;
        Item item;
        item.configured = c.configured;
        const Humidifier& d = b.Make({}, item);
        const HumidifierDisplay& p = d.Display();
        SCOPED_TRACE(c.configured);
        EXPECT_EQ(p.lab1.Caption, QString::fromUtf8(c.lab1Caption));
        EXPECT_EQ(p.lab2.Caption, QString::fromUtf8(c.lab1Caption));
        EXPECT_EQ(p.lab1.NoToolTip, c.configured == 4);
        EXPECT_EQ(p.lab2.NoToolTip, c.configured == 4);
        EXPECT_EQ(p.lab1.ToolTipName, QString::fromUtf8(c.lab1Name));
        EXPECT_EQ(p.lab2.ToolTipName, QString::fromUtf8(c.lab2Name));
        EXPECT_EQ(d.CalcWaterDescription(), QString::fromUtf8(c.calcName));
        EXPECT_EQ(p.labCalcWaterStream.Caption, QStringLiteral("0"));
        EXPECT_EQ(p.lab3.ToolTipName, QStringLiteral("Текущий расход воды"));
        // The outer parentheses keep the macro from splitting its argument at the commas of the
        // template and the braces.
        EXPECT_EQ((std::array<bool, 4> { d.GrainStreamGiven(), d.WaterStreamGiven(), d.InHumidityGiven(),
                      d.InHumidityAndGrainGiven() }),
            c.flags);
        // Values start at 0 and none is valid before the first answer.
        EXPECT_FALSE(d.HumidityQual());
        EXPECT_EQ(d.InGivenHumidityQual(), 0.0f);
        EXPECT_FALSE(d.CurrentModeQual());
        // Twenty slots that are served and the spare entry behind them.
        EXPECT_EQ(d.Requests().size(), 21u);
    }
}

TEST(HumidifierObject, UnitsNameAndSettingsComeFromTheItemAndItsSection)
{
    struct Case
    {
        const char* picture;
        std::array<const char*, 5> units;
    };
    // The last two units are the amounts' and are cut from the second and third at the slash: т/ч
    // gives т and л/ч gives л.
    const Case cases[] = {
        { "% т/ч л/ч", { "%", "т/ч", "л/ч", "т", "л" } },
        // Two blanks leave an empty unit and shift the rest.
        { "%  т/ч л/ч", { "%", "", "т/ч", "", "т" } },
        // A unit naming no rate is the amount's unit as a whole.
        { "% кг л/ч", { "%", "кг", "л/ч", "кг", "л" } },
    };
    for (const Case& c : cases) {
        HumidifierBench b;
        Item item;
        item.picture = QString::fromUtf8(c.picture);
        const Humidifier& d = b.Make({}, item);
        const std::array<QString, 5> units { d.Units1, d.Units2, d.Units3, d.Units4, d.Units5 };
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(units[k], QString::fromUtf8(c.units[k])) << c.picture << " unit " << k + 1;
    }

    HumidifierBench b;
    Item item;
    item.name = QStringLiteral("Увлажнитель_линии_12");  // 20 characters
    // The section bears the item's full name; a shortened one would leave these settings unread.
    const Humidifier& d = b.Make(QStringLiteral("[Увлажнитель_линии_12]\r\nHardwareTimeout=90\r\nIsWriteLogFlag=True\r\n"
                                                "DevicesDisplayLabelHeight=300\r\n"),
        item);
    // The frame keeps the first 12 of the 20 characters, while the message prefix and the log file
    // name below keep them all.
    EXPECT_EQ(d.Display().FrameCaption, QStringLiteral("Увлажнитель_"));
    EXPECT_EQ(d.Display().FrameToolTip, d.Display().FrameCaption);
    EXPECT_EQ(d.Display().FrameName, QStringLiteral("frameHumidifier53"));
    EXPECT_EQ(d.Display().Width, 980.0f);
    // Four label heights and a fixed 440: 4 * 300 + 440 = 1640.
    EXPECT_EQ(d.Display().Height, 4 * 300.0f + 440);
    EXPECT_EQ(d.MsgPrefix(), QStringLiteral("Увлажнение 'Увлажнитель_линии_12': "));
    EXPECT_EQ(d.LogFileName(), QStringLiteral("53 (Увлажнитель_линии_12).log"));
    EXPECT_EQ(d.HardwareTimeout(), 90);
    EXPECT_TRUE(d.IsWriteLogFlag);
    // The flag of a single device is enough to turn on device logging for the host.
    EXPECT_TRUE(b.host.Settings.DeviceLogOn);
}

TEST(HumidifierObject, ClearingTheWatchOnTheLastHumidifierThatHadItStopsTheThinningTimer)
{
    HumidifierBench b;
    b.AddItem(54, Item { QStringLiteral("Увлажнитель 2") });
    // Given outside a device's own section, the flag reaches both humidifiers, which the first
    // check after clearing relies on.
    Humidifier& first = b.Make(QStringLiteral("InformAboutHumidityInstabilityFlag=True\r\n"));
    auto& second = *static_cast<Humidifier*>(CreateDevice(131, b.host, b.ctx, 54, 3450, 10000));
    // Demonstration mode is enough here, as the thinning timer runs without a server link.
    b.Load(false);
    ASSERT_TRUE(b.host.ThinningTimer.isActive());
    first.SetInformAboutHumidityInstabilityFlag(false);
    EXPECT_TRUE(b.host.ThinningTimer.isActive());
    second.SetInformAboutHumidityInstabilityFlag(false);
    EXPECT_FALSE(b.host.ThinningTimer.isActive());
    // The setter starts the timer again too, without the host being loaded anew.
    second.SetInformAboutHumidityInstabilityFlag(true);
    EXPECT_TRUE(b.host.ThinningTimer.isActive());
}

TEST(HumidifierObject, AnItemMarkedForTheLogDatabaseIsRegisteredAndReportsItsValues)
{
    HumidifierBench b;
    b.AddItem(54, Item { QStringLiteral("Увлажнитель 2") });
    Item marked;
    // The 0x2 bit is there to show that SetIsLogDB(false) clears its own bit and leaves the
    // others.
    marked.flags = 0x10 | 0x2;
    Humidifier& d = b.Make({}, marked);
    // This one is not marked and must stay out of the list checked below.
    CreateDevice(131, b.host, b.ctx, 54, 3450, 10000);
    EXPECT_TRUE(d.isLogDB());
    EXPECT_EQ(b.plant.processLog.LogDBHumidifiers, (std::vector<qint16> { Index }));
    EXPECT_TRUE(b.plant.processLog.HumidifiersLogDBOn);
    d.SetIsLogDB(false);
    EXPECT_EQ(b.plant.tables.Equip[Index].Flags, 0x2);

    b.Connect();
    b.model.inHumidity = 14.25f;
    b.model.grainStream = 120;
    b.model.calcWater = 300;
    b.model.water = 310;
    b.model.mode = 8;
    b.Pass();
    const std::optional<HumidifierLogValues> v = HumidifierValuesOf(b.plant.devices, Index);
    ASSERT_TRUE(v);
    // The order is input humidity, grain stream, calculated water, measured water and mode; mode 8
    // travels as a float like the rest.
    EXPECT_EQ(v->Value, (std::array<float, 5> { 14.25f, 120, 300, 310, 8 }));
    EXPECT_EQ(v->Quality, (std::array<bool, 5> { true, true, true, true, true }));
    // No humidifier stands at index 60, so the result is empty and not a set of zeros.
    EXPECT_FALSE(HumidifierValuesOf(b.plant.devices, 60));

    // In repair no value is valid and no mode is active; the values stay,
    // and the rows turn blue with the zeros the menu's repair paints.
    b.plant.tables.Equip[Index].RepairMark = -1;
    d.ClearWorkingValues();
    EXPECT_EQ(HumidifierValuesOf(b.plant.devices, Index)->Quality, (std::array<bool, 5> {}));
    EXPECT_FALSE(d.InHumidityQual());
    EXPECT_EQ(d.InHumidity(), 14.25f);
    EXPECT_FALSE(d.IsActiveMode());
    EXPECT_EQ(d.Display().lab1.Caption, QStringLiteral("0"));
    EXPECT_EQ(d.Display().lab3.Caption, QStringLiteral("0"));
    // This row keeps its last caption and changes only its colour, unlike the two above.
    EXPECT_EQ(d.Display().labCalcWaterStream.Caption, QStringLiteral("300 л/ч"));
    EXPECT_EQ(d.Display().labCalcWaterStream.BackColor, VbBlue);
    EXPECT_EQ(d.Display().FrameBackColor, VbButtonFace);
    b.plant.tables.Equip[Index].RepairMark = 0;
    // Active again without a new answer: the mode 8 read earlier was kept, and only the repair
    // mark hid it.
    EXPECT_TRUE(d.IsActiveMode());
}

// --- requests ---

TEST_F(HumidifierTest, TheCommandPortStartsStopsAndAsksTheHumidifier)
{
    MakeConnected(CommandPortServer());
    model.mode = 5;
    Pass();
    ASSERT_TRUE(plant.commands.DevicePort.IsServer());
    // The answer is the index followed by the mode, without a separator: 53 and 5.
    EXPECT_EQ(PortCommand("GETCURRENTMODE 53"), QStringLiteral("535"));
    EXPECT_EQ(PortCommand("STOP 53"), QStringLiteral("Ok."));
    EXPECT_EQ(Serve().front().Text(), QByteArray("31 [1, 1]"));
    EXPECT_EQ(PortCommand("START 53"), QStringLiteral("Ok."));
    // Command 31 carries the command code and a running number. Start is 2 and stop is 1, and both
    // draw from the same count, so this start has number 2.
    EXPECT_EQ(Serve().front().Text(), QByteArray("31 [2, 2]"));
}

TEST(HumidifierRequests, EachPassAsksTheStateAndTheRowsAsTheModeSays)
{
    struct Case
    {
        int mode;
        std::vector<QByteArray> frames;
    };
    // The state (10) goes first. Where the input humidity is given, 12 replaces 1; where the grain
    // stream is given, the write 8 replaces the read 2. Its payload is the write mark 1 and 1200
    // as 176 + 4 * 256.
    const Case cases[] = {
        { 2, { "10 [0]", "1 []", "2 []", "6 []", "3 []" } },
        { 3, { "10 [0]", "1 []", "8 [1, 176, 4]", "6 []", "3 []" } },
        { 5, { "10 [0]", "12 [0]", "2 []", "6 []", "3 []" } },
        { 6, { "10 [0]", "12 [0]", "8 [1, 176, 4]", "6 []", "3 []" } },
        { 8, { "10 [0]", "1 []", "2 []", "6 []", "3 []" } },
    };
    for (const Case& c : cases) {
        HumidifierBench b;
        Item item;
        item.configured = c.mode;
        Humidifier& d = b.MakeConnected({}, item);
        b.model.mode = static_cast<quint8>(c.mode);
        b.model.inHumidity = 12.5f;
        b.model.givenInHumidity = 12.5f;
        // Set in every case, but only modes 3 and 6 may send it; the expected frames of the others
        // show that it stays behind.
        d.GrainStreamToSet = 1200;
        const std::vector<RequestFrame> pass = b.Pass();
        EXPECT_EQ(HumidifierBench::Texts(pass), c.frames) << c.mode;
        EXPECT_EQ(pass.front().address, 6);
        EXPECT_EQ(pass.front().timeout, 70);
        const bool setpoint = c.mode == 3 || c.mode == 6;
        const bool given = c.mode == 5 || c.mode == 6;
        if (setpoint) {
            // The setpoint write's answer carries nothing: the stream is the one sent.
            EXPECT_EQ(b.model.grainSetpoint, 1200) << c.mode;
            EXPECT_EQ(d.GrainStream(), 1200) << c.mode;
            EXPECT_EQ(d.Display().lab2.Caption, QStringLiteral("1200 т/ч"));
            EXPECT_EQ(d.Lab2Description(), QStringLiteral("Установленный расход зерна"));
        }
        EXPECT_TRUE(d.GrainStreamQual()) << c.mode;
        // This quality is kept as a float: -1 when valid, 0 when not.
        EXPECT_EQ(d.InGivenHumidityQual(), given ? -1.0f : 0.0f) << c.mode;
        EXPECT_EQ(d.InHumidityQual(), !given) << c.mode;
        EXPECT_EQ(given ? d.InGivenHumidity() : d.InHumidity(), 12.5f);
        EXPECT_EQ(d.Display().lab1.BackColor, VbWhite) << c.mode;
        // Manual mode has a colour of its own; the regulation modes share the green.
        EXPECT_EQ(d.Display().FrameBackColor, c.mode == 8 ? VbCyan : VbGreen) << c.mode;
    }
}

TEST_F(HumidifierTest, AFailedGrainSetpointRowInMode6IsNamedTheCurrentStreamAgain)
{
    Item item;
    item.configured = 6;
    Humidifier& d = MakeConnected({}, item);
    model.mode = 6;
    d.GrainStreamToSet = 500;
    Pass();
    EXPECT_EQ(d.Lab2Description(), QStringLiteral("Установленный расход зерна"));
    EXPECT_EQ(d.Display().lab2.ToolTipName, d.Lab2Description());
    silent = true;
    // Three unanswered passes use up the tries, and the row counts as failed.
    for (int pass = 0; pass < 3; ++pass)
        Pass();
    EXPECT_FALSE(d.GrainStreamQual());
    EXPECT_EQ(d.Lab2Description(), QStringLiteral("Текущий расход зерна"));
    EXPECT_EQ(d.Display().lab2.ToolTipName, d.Lab2Description());
    // The next write names it again.
    silent = false;
    Pass();
    EXPECT_EQ(d.Lab2Description(), QStringLiteral("Установленный расход зерна"));
}

TEST_F(HumidifierTest, WithTheWaterStreamGivenTheFirstRowsDrawNumbersUntilTheStateSuppressesThem)
{
    Item item;
    item.configured = 4;
    Humidifier& d = MakeConnected({}, item);
    // With the server silent the mode stays unknown to the device until the test hands in the
    // state answer itself.
    silent = true;
    const std::vector<RequestFrame> first = Pass();
    EXPECT_EQ(Texts(first), (std::vector<QByteArray> { "10 [0]", "9 [0]", "3 []" }));
    // Two numbers were drawn for the rows that had nothing to ask.
    EXPECT_EQ(PacketOf(first, 10), 1);
    // The state took 1, the two empty rows 2 and 3, this read 4 and the water stream 5, so the
    // next pass begins at 6.
    EXPECT_EQ(PacketOf(first, 9), 4);
    // The first byte is mode 4. The length is given because the data holds a zero byte, at which a
    // plain string would end.
    ASSERT_TRUE(d.ProcessAnswer(1, 0, QByteArray("\x04\x00", 2)));
    const std::vector<RequestFrame> second = Pass();
    EXPECT_EQ(Texts(second), (std::vector<QByteArray> { "10 [0]", "9 [0]", "3 []" }));
    EXPECT_EQ(PacketOf(second, 10), 6);
    // Directly after the state's 6: rows that are suppressed no longer use up numbers.
    EXPECT_EQ(PacketOf(second, 9), 7);
    EXPECT_TRUE(d.Requests()[Humidifier::HumiditySlot].Suppressed);
    // The given water stream is shown and not taken as the calculated one.
    EXPECT_TRUE(d.ProcessAnswer(PacketOf(second, 9), 0, Word16(450)));
    EXPECT_EQ(d.Display().labCalcWaterStream.Caption, QStringLiteral("450 л/ч"));
    EXPECT_FALSE(d.CalcWaterStreamQual());
}

TEST_F(HumidifierTest, SetpointWritesGoOutAtOnceWithTheirLittleEndianPayloads)
{
    Humidifier& d = MakeConnected();
    struct Case
    {
        const char* what;
        std::function<void()> write;
        const char* frame;  // nullptr: nothing is sent
    };
    // A write begins with 1, the adjusting value's with 5, then comes the value: -1.5 is
    // 0xBFC00000 and 300 is 44 + 1 * 256. Only the adjusting value may be negative, and a water
    // stream must not exceed 65535.
    const Case cases[] = {
        { "AdjustingHumidity -1.5", [&] { d.SetAdjustingHumidity(-1.5f); }, "7 [5, 0, 0, 192, 191]" },
        { "GivenWaterStream 300", [&] { d.SetGivenWaterStream(300); }, "9 [1, 44, 1]" },
        { "GivenHumidity 14.5", [&] { d.SetGivenHumidity(14.5f); }, "4 [1, 0, 0, 104, 65]" },
        { "InGivenHumidity 12.5", [&] { d.SetInGivenHumidity(12.5f); }, "12 [1, 0, 0, 72, 65]" },
        { "GivenWaterStream 65535", [&] { d.SetGivenWaterStream(65535); }, "9 [1, 255, 255]" },
        { "GivenWaterStream 2.5", [&] { d.SetGivenWaterStream(2.5f); }, "9 [1, 2, 0]" },
        { "GivenWaterStream 65535.5", [&] { d.SetGivenWaterStream(65535.5f); }, nullptr },
        { "GivenWaterStream -1", [&] { d.SetGivenWaterStream(-1); }, nullptr },
        { "GivenHumidity -0.1", [&] { d.SetGivenHumidity(-0.1f); }, nullptr },
        { "InGivenHumidity -3", [&] { d.SetInGivenHumidity(-3); }, nullptr },
    };
    // All cases run on one device in turn, so the checks after the loop see what the last accepted
    // write of each value left.
    for (const Case& c : cases) {
        c.write();
        const std::vector<QByteArray> sent = Texts(Serve());
        if (c.frame)
            EXPECT_EQ(sent, (std::vector<QByteArray> { c.frame })) << c.what;
        else
            EXPECT_TRUE(sent.empty()) << c.what;
    }
    // From the write of 2.5; the refused 65535.5 and -1 after it changed neither this value nor
    // the device.
    EXPECT_EQ(d.GivenWaterStreamToSet(), 2);
    EXPECT_EQ(model.givenWater, 2);
    EXPECT_EQ(model.adjusting, -1.5f);
    EXPECT_EQ(d.GivenHumidityToSet(), 14.5f);
}

TEST_F(HumidifierTest, AWriteMarksItsOwnEntrySoClosingTheWindowDropsNoProgramWrite)
{
    Humidifier& d = MakeConnected();
    Pass();
    d.SetTaskShow();
    ASSERT_TRUE(d.Display().TaskOpen);
    // Takes the window's own requests off the link, so that the next Serve shows the write alone.
    Serve();
    silent = true;
    d.SetAdjustingHumidity(-1.5f);
    EXPECT_EQ(Texts(Serve()), (std::vector<QByteArray> { "7 [5, 0, 0, 192, 191]" }));
    // The mark has to be on the entry of this write. On the command's entry it would not protect
    // the write when SetTask_Unload runs.
    EXPECT_TRUE(d.Requests()[Humidifier::WriteAdjustHumSlot].ProgramRequest);
    EXPECT_FALSE(d.Requests()[Humidifier::CommandSlot].ProgramRequest);
    d.SetTask_Unload();
    silent = false;
    // The write that went unanswered goes out again after the window closed
    // (the first pass leaves an explicit send still awaited alone once).
    const bool resent = Has(Pass(), "7 [5, 0, 0, 192, 191]") || Has(Pass(), "7 [5, 0, 0, 192, 191]");
    EXPECT_TRUE(resent);
    EXPECT_EQ(model.adjusting, -1.5f);
    // Once answered, the write is finished and later passes leave it out.
    EXPECT_FALSE(Has(Pass(), "7 [5, 0, 0, 192, 191]"));
}

TEST_F(HumidifierTest, StartAndStopSendTheirCommandAtOnceWithTheNextNumber)
{
    Humidifier& d = MakeConnected();
    Pass();
    d.StartHumidifiyng();
    const std::vector<RequestFrame> start = Serve();
    ASSERT_FALSE(start.empty());
    // Code 2 for start, then number 1, the first drawn by this device.
    EXPECT_EQ(start.front().Text(), QByteArray("31 [2, 1]"));
    EXPECT_TRUE(d.CommandAccepted());
    EXPECT_EQ(d.AcceptedCommand(), 2);
    EXPECT_EQ(d.AcceptedNumber(), 1);
    d.StopHumidifiyng();
    EXPECT_EQ(Serve().front().Text(), QByteArray("31 [1, 2]"));
    EXPECT_EQ(d.AcceptedCommand(), 1);
    // The numbers run to 250 and start again at 1.
    quint8 number = 249;
    // The call advances its argument, so the next one starts from 250.
    EXPECT_EQ(NextCommandNumber(number), 250);
    EXPECT_EQ(NextCommandNumber(number), 1);
}

TEST_F(HumidifierTest, ASlotOutsideTheTwentyShowsAnInternalWarningAndSendsNothing)
{
    ProbeHumidifier& d = MakeProbe();
    Connect();
    d.MarkSpareDue();
    qint32 packet = 0;
    // Asks for slot 20 directly. It has to fail before a packet number is drawn, hence the 0
    // below.
    EXPECT_FALSE(d.SendRequest(true, packet, 20));
    EXPECT_EQ(packet, 0);
    ASSERT_EQ(plant.dialogs.Count(), 1);
    EXPECT_EQ(plant.dialogs.Messages()[0].text, QStringLiteral("Humidifier, ProcessRequests: Случай не обрабатывается!"));
    EXPECT_EQ(plant.dialogs.Messages()[0].title, QStringLiteral("#Внутреннее предупреждение#"));
}

TEST_F(HumidifierTest, AFailedStateKeepsItsQualityWhileTheWindowIsClosedAFailedRowAlwaysClearsIt)
{
    Humidifier& d = MakeConnected();
    Pass();
    ASSERT_TRUE(d.CurrentModeQual());
    ASSERT_TRUE(d.HumidityQual());
    silent = true;
    // The rows lose their quality after these three passes; the state does not, because no control
    // window is open.
    for (int pass = 0; pass < 3; ++pass)
        Pass();
    EXPECT_FALSE(d.HumidityQual());
    EXPECT_FALSE(d.InHumidityQual());
    EXPECT_FALSE(d.GrainStreamQual());
    EXPECT_FALSE(d.WaterStreamQual());
    EXPECT_TRUE(d.CurrentModeQual());

    silent = false;
    d.SetTaskShow();
    // The answers to the window's first requests must be in before the server falls silent.
    Serve();
    silent = true;
    // The window's explicit ask leaves one pass out before the tries run.
    for (int pass = 0; pass < 4; ++pass)
        Pass();
    // With the window open, the failed state loses its quality and the mode label shows it.
    EXPECT_FALSE(d.CurrentModeQual());
    EXPECT_EQ(d.Display().CurrentModeLabel.BackColor, FailColor);
}

TEST(HumidifierLink, TheLinkLossIsReportedWhileTheRowsFailAndItsEndOnlyInTheLog)
{
    HumidifierBench b;
    Humidifier& d = b.MakeConnected(QStringLiteral("MaxNoConnectTime=10\r\n"));
    b.Pass();
    b.silent = true;
    for (int pass = 0; pass < 8; ++pass) {
        b.Pass();
        // The test moves the clock itself: eight passes add 40000 to the tick, which is past the
        // limit set above, and the loss must still be reported just once.
        b.plant.clock.Advance(5000);
    }
    // A failed row refreshes the frame but is no answer.
    const QString lost = Prefix + QStringLiteral("Нет связи.");
    EXPECT_EQ(b.LogCount(lost), 1);
    EXPECT_EQ(b.JournalCount(lost), 1);
    EXPECT_EQ(b.plant.bellSignals.Bell1Ms, 15000);
    EXPECT_TRUE(d.AlarmActive());
    EXPECT_EQ(d.LastError(), Humidifier::NoLinkError);
    EXPECT_EQ(d.Display().FrameBackColor, VbRed);

    // The device answers again, reporting code 2, which reads as no error.
    b.silent = false;
    // The code differs from 0 on purpose: the device's last error must still come out as 0.
    b.model.error = 2;
    b.Pass();
    b.Pass();
    const QString back = Prefix + QStringLiteral("Ошибки нет.");
    EXPECT_EQ(b.LogCount(back), 1);
    // The end of a failure is no alarm, so the journal gets no entry.
    EXPECT_EQ(b.JournalCount(back), 0);
    EXPECT_FALSE(d.AlarmActive());
    EXPECT_EQ(d.LastError(), 0);
    EXPECT_EQ(d.Display().FrameBackColor, VbGreen);
}

// --- state answers ---

TEST_F(HumidifierTest, AResetInTheSameModeIsAcknowledgedAtOnceSilently)
{
    MakeConnected();
    Pass();
    model.resetBit = true;
    const std::vector<RequestFrame> pass = Pass();
    EXPECT_EQ(Texts(pass)[0], QByteArray("10 [0]"));
    // The acknowledgement follows the state read within the same pass, ahead of the rows.
    EXPECT_EQ(Texts(pass)[1], QByteArray("10 [1]"));
    EXPECT_EQ(model.acknowledgements, 1);
    EXPECT_TRUE(DailyLog().isEmpty());
    EXPECT_TRUE(plant.journal.RecentAlarms.isEmpty());
}

TEST_F(HumidifierTest, AResetLeavingAnActiveModeIsReportedAndAcknowledgedWithTheNextAnswer)
{
    Humidifier& d = MakeConnected();
    Pass();
    // Mode 1 is the initial state, so the device has dropped out of regulation; together with the
    // reset bit this is what gets reported.
    model.mode = 1;
    model.resetBit = true;
    // The pass that brings the reset only reports it; the acknowledgement goes out in the next
    // one.
    EXPECT_FALSE(Has(Pass(), "10 [1]"));
    const QString text = Prefix + QStringLiteral("Выполнен сброс.");
    EXPECT_EQ(LogCount(text), 1);
    EXPECT_EQ(JournalCount(text), 1);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(text));
    EXPECT_EQ(plant.bellSignals.Bell1Ms, 15000);
    EXPECT_EQ(d.CurrentMode(), 1);
    EXPECT_EQ(model.acknowledgements, 0);
    EXPECT_TRUE(Has(Pass(), "10 [1]"));
    EXPECT_EQ(model.acknowledgements, 1);
    // The second answer still carried the reset and must not log it again.
    EXPECT_EQ(LogCount(text), 1);
}

TEST_F(HumidifierTest, Mode4BlanksAndSuppressesTheFirstRowsUntilAnotherModeComes)
{
    Humidifier& d = MakeConnected();
    model.inHumidity = 15;
    Pass();
    silent = true;
    // These requests stay open, which lets the test answer them by hand in the order it needs:
    // first the state, then the late rows.
    const std::vector<RequestFrame> pass = Pass();
    ASSERT_TRUE(d.ProcessAnswer(PacketOf(pass, 10), 0, QByteArray("\x04\x00", 2)));
    for (const DeviceLabel* label : { &d.Display().lab1, &d.Display().lab2 }) {
        EXPECT_EQ(label->BackColor, LightGrey);
        EXPECT_EQ(label->Caption, QStringLiteral(" "));
        EXPECT_TRUE(label->NoToolTip);
    }
    // Late answers of the suppressed rows are dropped.
    EXPECT_FALSE(d.ProcessAnswer(PacketOf(pass, 1), 0, Real32(16)));
    EXPECT_FALSE(d.ProcessAnswer(PacketOf(pass, 2), 0, Word16(100)));
    // Still the value of the first pass, not the late 16.
    EXPECT_EQ(d.Humidity(), 15.0f);
    EXPECT_TRUE(d.WaterStreamGiven());

    silent = false;
    model.mode = 4;
    // In mode 4 the given water stream (9) is asked in place of the calculated one (6).
    EXPECT_EQ(Texts(Pass()), (std::vector<QByteArray> { "10 [0]", "9 [0]", "3 []" }));
    model.mode = 2;
    // This pass brings the new mode and lifts the suppression; the full set of rows is checked one
    // pass later.
    Pass();
    EXPECT_FALSE(d.Requests()[Humidifier::HumiditySlot].Suppressed);
    const std::vector<QByteArray> after = Texts(Pass());
    EXPECT_EQ(after, (std::vector<QByteArray> { "10 [0]", "1 []", "2 []", "6 []", "3 []" }));
}

TEST_F(HumidifierTest, DeviceErrorsAreReportedOncePerChangeAndSeriousOnesStopWithTheirFlag)
{
    Humidifier& d = MakeConnected(QStringLiteral("EnableStopByErrorFlag=True\r\n"));
    Pass();
    model.error = 3;
    const std::vector<RequestFrame> first = Pass();
    const QString meter = Prefix + QStringLiteral("Нет связи с влагомером.");
    EXPECT_EQ(LogCount(meter), 1);
    EXPECT_EQ(JournalCount(meter), 1);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(meter));
    EXPECT_EQ(plant.bellSignals.Bell1Ms, 15000);
    EXPECT_TRUE(d.AlarmActive());
    // The stop goes out in the same pass as the error's first report, with the first command
    // number.
    EXPECT_TRUE(Has(first, "31 [1, 1]"));
    EXPECT_EQ(d.Display().FrameBackColor, VbRed);

    const std::vector<RequestFrame> again = Pass();
    EXPECT_EQ(LogCount(meter), 1);
    // Any command frame begins with 31, so this also catches a stop repeated under a new number.
    for (const QByteArray& f : Texts(again))
        EXPECT_FALSE(f.startsWith("31 ")) << f.constData();
    EXPECT_TRUE(d.AlarmActive());

    model.error = 9;
    Pass();
    EXPECT_EQ(LogCount(Prefix + QStringLiteral("Неизвестная ошибка #9.")), 1);
    // Still the one entry of code 3: an unknown code is written to the daily log only and raises
    // no alarm.
    EXPECT_EQ(plant.journal.RecentAlarms.size(), 1);
    EXPECT_FALSE(d.AlarmActive());
}

// --- other answers ---

TEST(HumidifierAnswers, TheInputHumidityShowsOneDecimalUnlessTheUserIsAdvanced)
{
    // The advanced case also has the input-humidity watch on, which collects
    // every answer for its next mean.
    for (const bool advanced : { false, true }) {
        HumidifierBench b;
        Humidifier& d = b.MakeConnected(
            advanced ? QStringLiteral("AdvancedUserFlag=True\r\nInformAboutHumidityInstabilityFlag=True\r\n") : QString());
        // Two decimals, so that rounding shows: 23.46 is drawn as 23.5 for the ordinary user.
        b.model.inHumidity = 23.46f;
        b.Pass();
        EXPECT_EQ(d.Display().lab1.Caption, advanced ? QStringLiteral("23.46 %") : QStringLiteral("23.5 %"));
        EXPECT_EQ(d.Display().lab1.ToolTipName, QStringLiteral("Текущая ВХОДная влажность"));
        // The watch collects the value as received, not as displayed, and nothing at all while it
        // is off.
        EXPECT_EQ(d.ThinningValues(), advanced ? std::vector<float> { 23.46f } : std::vector<float> {});
    }
}

TEST_F(HumidifierTest, AmountsShowInTheWindowAndTheGrainAmountGoesToTheShiftTotals)
{
    Item item;
    item.shiftCode = 3;
    ProbeHumidifier& d = MakeProbe({}, item);
    Connect();
    // All 32 bits set. The caption below proves that the amount is read as unsigned, giving
    // 4294967295.
    model.waterAmount = -1;  // FF FF FF FF
    model.grainAmount = 1234;
    d.SetTaskShow();
    Serve();
    EXPECT_EQ(d.Display().lblWaterArchive.Caption, QStringLiteral("4294967295 л"));
    EXPECT_EQ(d.Display().GrainAmountLabel.Caption, QStringLiteral("1234 т"));
    // The window's own read of the amount must not count as a shift total.
    EXPECT_TRUE(plant.processLog.ShiftValues.empty());

    d.AskForShiftTotal();
    Pass();
    ASSERT_EQ(plant.processLog.ShiftValues.size(), 1u);
    EXPECT_EQ(plant.processLog.ShiftValues[0].Name, QStringLiteral("TotalGrainStream"));
    EXPECT_EQ(plant.processLog.ShiftValues[0].Value, 1234.0);
    EXPECT_EQ(plant.processLog.ShiftValues[0].Tag, 3);
    // The answer clears the flag; left set, each later read would add another total.
    EXPECT_FALSE(d.Requests()[Humidifier::GrainAmountSlot].PublishShift);
    Pass();
    EXPECT_EQ(plant.processLog.ShiftValues.size(), 1u);
}

TEST_F(HumidifierTest, ARefusedCommandFailsAtOnceAndIsNotSentAgain)
{
    Humidifier& d = MakeConnected();
    Pass();
    d.SetTaskShow();
    Serve();
    // The device answers but refuses, which is final, unlike a missing answer that leads to
    // another try.
    model.accept = 0;
    d.StartHumidifiyng();
    EXPECT_EQ(Serve().front().Text(), QByteArray("31 [2, 1]"));
    EXPECT_FALSE(d.CommandAccepted());
    EXPECT_EQ(d.Display().cboCommandBackColor, FailColor);
    // The refusal also frees the controls, so the user can choose a command again.
    EXPECT_EQ(d.Display().LockedSlots.count(Humidifier::CommandSlot), 0u);
    EXPECT_FALSE(Has(Pass(), "31 [2, 1]"));
    // An answer for no request of the device is not taken.
    EXPECT_FALSE(d.ProcessAnswer(999, 0, QByteArray(1, '\1')));
}

TEST_F(HumidifierTest, TheCommandStateShowsItsTextOnceInItsColour)
{
    Humidifier& d = MakeConnected();
    Pass();
    d.SetTaskShow();
    Serve();
    // Each row gives the execution state, the last code and the last number, then the expected
    // text and colour. Codes 3 to 7 stand for regulation modes 1 to 5, so 5 is named mode 3. The
    // number changes in some rows while the text depends on the code.
    ExpectCommandStates(d, model,
        {
            { 0, 2, 7, "Выполняется старт увлажнения..", VbBlue },
            { 1, 2, 7, "Выполнен старт увлажнения.", VbBlack },
            { 1, 8, 7, "Выполнен переход в режим ручного регулирования.", VbBlack },
            { 1, 12, 7, "Выполнено ОТКРытие вентиля подачи воды.", VbBlack },
            { 1, 5, 8, "Выполнен переход в режим регулирования 3.", VbBlack },
            { 1, 13, 9, "Выполнена неизвестная команда.", VbBlack },
            { 1, 0, 7, "", VbBlack },
            { 3, 0, 7, "Неопределенное состояние.", VbMagenta },
        });
    // The same state again changes nothing, not even the lock.
    model.execState = 0;
    model.lastCode = 2;
    model.lastNumber = 9;
    // Takes the changed state in first, so that the pass after the unlock repeats it exactly.
    Pass();
    d.UnlockSlotControls(Humidifier::CommandSlot);
    Pass();
    EXPECT_EQ(d.Display().LockedSlots.count(Humidifier::CommandSlot), 0u);
}

TEST(HumidifierAnswers, TheInternalCommandShowsOnlyToTheAdvancedUser)
{
    HumidifierBench b;
    Humidifier& d = b.MakeConnected(QStringLiteral("AdvancedUserFlag=True\r\n"));
    b.Pass();
    d.SetTaskShow();
    b.model.execState = 1;
    // Code 0 gives an empty caption to the ordinary user, as the table in the test before shows.
    b.model.lastCode = 0;
    b.Serve();
    EXPECT_EQ(d.Display().CommandStateLabel.Caption, QStringLiteral("Выполнена внутренняя команда."));
}

// --- the grain stream from the regulators ---

TEST_F(HumidifierTest, TheRegulatorsStreamBecomesTheSetpointOfTheGrainStreamModes)
{
    Item item;
    item.configured = 3;
    Humidifier& d = Make({}, item);
    // The regulator must be there before the link is up, so that its stream is read in the first
    // pass.
    URZDevice& urz = AddRegulator();
    Connect();
    model.mode = 3;
    regulator.current = 1000;
    Pass();  // fed once the humidifier has reported a grain-stream mode
    ASSERT_TRUE(urz.IsFreshGrainStream());
    // 1000 is 232 + 3 * 256.
    EXPECT_TRUE(Has(Pass(), "8 [1, 232, 3]"));
    EXPECT_EQ(model.grainSetpoint, 1000);
    EXPECT_EQ(d.GrainStream(), 1000);
    EXPECT_TRUE(d.GrainStreamQual());

    // A stream that does not fit a word is not sent.
    regulator.current = 70000;
    // This pass reads the regulator's new stream; the next is the one that would have written it.
    Pass();
    const std::vector<RequestFrame> frames = Pass();
    for (const RequestFrame& f : frames)
        EXPECT_NE(f.command, 8) << f.Text().constData();
    EXPECT_FALSE(d.GrainStreamQual());
    // Held at the largest word although nothing was sent, with the quality above telling that it
    // is not valid.
    EXPECT_EQ(d.GrainStreamToSet, 65535);
}

// --- modes, command lists and the control window's fields ---

TEST(HumidifierModes, NamesPermissionsAndTheModeListsStopAtTheFirstZero)
{
    HumidifierBench b;
    Humidifier& d = b.Make();
    // The 0 ends the list, so the 3 behind it does not count as permitted.
    b.plant.tables.Equip[Index].AuxParams = { 2, 0, 3 };
    EXPECT_TRUE(d.isModePermitted(2));
    EXPECT_FALSE(d.isModePermitted(3));
    EXPECT_FALSE(d.isModePermitted(0));
    // Regulation modes are numbered one below the mode value: 4 is regulation mode 3.
    EXPECT_EQ(Humidifier::ModeName(4), QStringLiteral("Режим регулирования 3"));
    EXPECT_EQ(Humidifier::ModeName(7), QStringLiteral("Остановка"));
    EXPECT_EQ(Humidifier::ModeName(8), QStringLiteral("Неопределенное состояние"));
    b.plant.tables.Equip[Index].AuxParams = { 4, 2 };
    // With false all five regulation modes are listed and the permitted ones marked; with true
    // only the permitted ones, in the order of the item.
    const auto all = d.FillLstModes(false);
    ASSERT_EQ(all.size(), 5u);
    for (const auto& e : all)
        EXPECT_EQ(e.Selected, e.Mode == 2 || e.Mode == 4) << e.Mode;
    EXPECT_EQ(all.front().Name, QStringLiteral("Режим регулирования 1"));
    const auto permitted = d.FillLstModes(true);
    ASSERT_EQ(permitted.size(), 2u);
    EXPECT_EQ(permitted[0].Mode, 4);
    EXPECT_EQ(permitted[1].Mode, 2);
}

TEST(HumidifierModes, TheCommandListFollowsTheModeTheSwitchingFlagAndThePermittedModes)
{
    struct Case
    {
        int mode;
        const char* ini;
        std::array<qint16, 3> permitted;
        std::vector<quint8> codes;
    };
    // A regulation mode's command code is its mode plus one, so permitted mode 4 offers 5. The
    // current mode is left out, 8 is manual, 1 stops and 2 starts. With the switching flag all
    // other modes are offered, permitted or not.
    const Case cases[] = {
        { 7, "", { 2 }, { 2 } },
        { 1, "", { 2 }, {} },
        { 3, "HumModeSwitchingFlag=True\r\n", { 2 }, { 3, 5, 6, 7, 8, 1 } },
        { 2, "", { 2, 4 }, { 5, 8, 1 } },
        { 8, "", { 2, 4 }, { 3, 5, 1, 9, 10, 11, 12 } },
        { 255, "", { 3 }, { 4, 8, 1, 2, 9, 10, 11, 12 } },
        // An entry that is no regulation mode is ignored.
        { 2, "", { 9, 3 }, { 4, 8, 1 } },
    };
    for (const Case& c : cases) {
        HumidifierBench b;
        Humidifier& d = b.Make(QString::fromLatin1(c.ini));
        // Copies all three entries, so the mode that Make configured is replaced and the unset
        // rest is 0, which ends the list.
        std::copy(c.permitted.begin(), c.permitted.end(), b.plant.tables.Equip[Index].AuxParams.begin());
        d.FillCommandList(c.mode);
        EXPECT_EQ(d.Display().Commands, c.codes) << c.mode << " " << c.ini;
    }
    HumidifierBench b;
    Humidifier& d = b.Make();
    b.plant.tables.Equip[Index].AuxParams = { 2, 3 };
    // The lists are 4, 8, 1 in mode 2 and 3, 8, 1 in mode 3, so the chosen 1 survives. Mode 7
    // offers only 2, which is then selected, and mode 1 offers nothing, leaving 0.
    d.FillCommandList(2);
    d.SelectCommand(1);
    d.FillCommandList(3);
    EXPECT_EQ(d.Display().SelectedCommand, 1);
    d.FillCommandList(7);
    EXPECT_EQ(d.Display().SelectedCommand, 2);
    d.FillCommandList(1);
    EXPECT_EQ(d.Display().SelectedCommand, 0);
}

TEST(HumidifierWindow, TheModeEnablesItsFieldsAndEachNewlyEnabledBoxAsksForItsValue)
{
    using Names = std::set<QString>;
    const Names water { "TaskLab10", "txtGivenWtrStrm", "cmdSetGivenWtrStrm" };
    // The fields of modes 2 and 4 together, the two modes this item permits.
    const Names union24 { "TaskLab10", "txtGivenWtrStrm", "cmdSetGivenWtrStrm", "tasklab3", "tasktxt1", "taskbtn1",
        "tasklab4", "tasktxt2", "taskupd2", "taskbtn2", "TaskLab5", "tasklab6", "taskbtn3" };
    for (const bool all : { false, true }) {
        SCOPED_TRACE(all);
        HumidifierBench b;
        Item item;
        item.configured = 4;
        Humidifier& d = b.MakeConnected(
            all ? QStringLiteral("HumAlwaysSetAllParams4AccessibleModesFlag=True\r\n") : QString(), item);
        // Permits mode 2 besides the configured 4; without it the flag would have no second mode
        // whose fields to add.
        b.plant.tables.Equip[Index].AuxParams[1] = 2;
        b.model.mode = 4;
        b.Pass();
        // No value may arrive, or the locks and the request caption checked below would already be
        // gone.
        b.silent = true;
        d.SetTaskShow();
        b.Serve();
        EXPECT_EQ(d.Display().EnabledControls, all ? union24 : water);
        // The enabled boxes were asked and stay locked until they answer.
        const std::set<int>& locked = d.Display().LockedSlots;
        EXPECT_TRUE(locked.count(Humidifier::ReadGivenWaterSlot));
        EXPECT_EQ(locked.count(Humidifier::ReadGivenHumSlot), all ? 1u : 0u);
        EXPECT_EQ(locked.count(Humidifier::ReadAdjustHumSlot), all ? 1u : 0u);
        // The given input humidity belongs to neither mode 2 nor mode 4, so it is not asked even
        // with the flag on.
        EXPECT_FALSE(locked.count(Humidifier::ReadInGivenHumSlot));
        EXPECT_EQ(d.Display().txtGivenWtrStrm.Caption, QStringLiteral("Запрос.."));
    }
}

TEST_F(HumidifierTest, ASecondControlWindowIsNotOpened)
{
    struct Raised : HumidifierView
    {
        void TaskWindowChanged() override { ++changes; }
        void RaiseTaskWindow() override { ++raises; }
        int changes = 0;
        int raises = 0;
    } view;
    Humidifier& d = MakeConnected();
    d.SetView(&view);
    Pass();
    d.SetTaskShow();
    Serve();
    d.SetTaskShow();
    // The first call opened the window, the second only raised it and sent no requests.
    EXPECT_EQ(view.changes, 1);
    EXPECT_EQ(view.raises, 1);
    EXPECT_TRUE(Serve().empty());
    // The view is local to this test while the device lives on in the fixture, so it has to be
    // detached before it goes out of scope.
    d.SetView(nullptr);
}

TEST(HumidifierWindow, TheAdjustingSpinnerCountsTenthsOfTheText)
{
    // Both decimal signs are taken, whatever the locale.
    EXPECT_EQ(AdjustSpinnerValue(QStringLiteral("6,5"), 0, 1000), 65);
    EXPECT_EQ(AdjustSpinnerValue(QStringLiteral("6.5"), 0, 1000), 65);
    EXPECT_EQ(AdjustSpinnerValue(QStringLiteral("0,25"), 0, 1000), 2);  // halves to even
    EXPECT_EQ(AdjustSpinnerValue(QStringLiteral("abc"), 0, 1000), std::nullopt);
    // The limits are in tenths: 200 counts as 2000 and exceeds 1000. As with text that is no
    // number, there is no value then.
    EXPECT_EQ(AdjustSpinnerValue(QStringLiteral("200"), 0, 1000), std::nullopt);
    EXPECT_EQ(AdjustSpinnerText(65), QStringLiteral("6.5"));
    EXPECT_EQ(AdjustSpinnerText(-3), QStringLiteral("-0.3"));
}

TEST(HumidifierRepair, RepairChangesOnceAndEndsWithGreyLabelsKeepingTheirCaptions)
{
    HumidifierBench b;
    Humidifier& d = b.Make();
    // The result tells whether anything changed, so the second call gives false.
    EXPECT_TRUE(d.SetRepair(true));
    EXPECT_FALSE(d.SetRepair(true));
    EXPECT_EQ(d.Display().lab3.BackColor, VbBlue);
    EXPECT_EQ(b.plant.tables.EquipState[Index].InRepair, 1);
    EXPECT_TRUE(d.SetRepair(false));
    EXPECT_EQ(d.Display().lab3.BackColor, LightGrey);
    EXPECT_EQ(d.Display().lab3.Caption, QStringLiteral("0"));
    EXPECT_FALSE(d.isRepair());
}

TEST(HumidifierStream, TheSetpointSumsThePositiveStreamsAndABadValueKeepsTheStream)
{
    HumidifierBench b;
    Humidifier& d = b.Make();
    bool bad = false;
    // The -5 is skipped, not subtracted: 1000 + 2000 = 3000.
    d.SetStream({ 1000, -5, 2000 }, bad);
    EXPECT_EQ(d.GrainStreamToSet, 3000);
    EXPECT_EQ(d.GrainStream(), 3000);
    EXPECT_TRUE(d.GrainStreamQual());
    EXPECT_FALSE(bad);
    bad = true;
    // With bad set the setpoint still takes the 500, but the shown stream stays 3000, loses its
    // quality, and the request is marked so.
    d.SetStream({ 500 }, bad);
    EXPECT_EQ(d.GrainStreamToSet, 500);
    EXPECT_EQ(d.GrainStream(), 3000);
    EXPECT_FALSE(d.GrainStreamQual());
    EXPECT_TRUE(d.Requests()[Humidifier::GrainStreamSlot].ValueInvalid);
}

TEST(HumidifierWatch, TheSettingsAreWrittenIntoTheDevicesSection)
{
    HumidifierBench b;
    Humidifier& d = b.Make();
    d.SetInformAboutHumidityInstabilityChangeLimit(0.25f);
    d.Write2INI();
    QFile file(b.dir.path() + QStringLiteral("/test_Devices.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The settings file is in code page 1251 because section names are Cyrillic.
    const QString text = FromCp1251(file.readAll());
    // Numbers are written without the zero before the point, and flags as words.
    EXPECT_TRUE(text.contains(QStringLiteral("InformAboutHumidityInstabilityChangeLimit=.25"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("InformAboutHumidityInstabilityFlag=False"))) << text.toStdString();
}

// --- the input-humidity watch ---

TEST(HumidifierWatch, EachIntervalDropsOneOutlierOnEachSideWhenItHasFourValues)
{
    struct Case
    {
        std::vector<float> values;
        float mean;
    };
    // The first case drops 25 and 19 and averages 20, 20.2 and 20.1. Three values are too few to
    // drop any. In the last, leaving 25 and 19 in would give 21.25 instead of 20.5.
    const Case cases[] = {
        { { 20.0f, 20.2f, 25.0f, 19.0f, 20.1f }, 20.1f },
        { { 20.0f, 20.0f, 20.0f, 20.0f }, 20.0f },
        { { 18.0f, 20.0f, 22.0f }, 20.0f },
        { { 25.0f, 20.0f, 21.0f, 19.0f }, 20.5f },  // the largest before the smallest
    };
    for (const Case& c : cases) {
        HumidifierBench b;
        Humidifier& d = b.Make(QStringLiteral("InformAboutHumidityInstabilityFlag=True\r\n"));
        for (float v : c.values)
            d.AddThinningValue(v);
        d.ThinningHumidityValues(QDateTime::currentDateTime());
        ASSERT_EQ(d.HumidityAverages().size(), 1u);
        EXPECT_FLOAT_EQ(d.HumidityAverages()[0].Mean, c.mean);
        // The values are used up, so the next interval starts empty.
        EXPECT_TRUE(d.ThinningValues().empty());
    }
}

TEST_F(HumidifierTest, AJumpOfTheLimitAgainstTheWindowIsReportedEverywhere)
{
    Humidifier& d = Make(QStringLiteral("InformAboutHumidityInstabilityFlag=True\r\n"));
    const QDateTime t0 = QDateTime::currentDateTime();
    const QString text = Prefix + QStringLiteral("Превышение допустимого изменения входной влажности. (20 .. 21.6)");
    d.AddThinningValue(20.0f);
    d.ThinningHumidityValues(t0);
    d.ThinningHumidityValues(t0.addSecs(60));  // an empty interval adds nothing
    EXPECT_EQ(d.HumidityAverages().size(), 1u);
    d.AddThinningValue(20.4f);
    d.ThinningHumidityValues(t0.addSecs(120));
    // 1.4 above the first mean, still within the default limit.
    d.AddThinningValue(21.4f);
    d.ThinningHumidityValues(t0.addSecs(180));
    EXPECT_EQ(LogCount(Prefix + QStringLiteral("Превышение допустимого изменения входной влажности. (20 .. 21.4)")), 0);
    d.AddThinningValue(21.6f);
    // 1.6 above the 20 that is still in the window. Against the mean before it the step would be
    // only 0.2, so the comparison must reach over the whole window.
    d.ThinningHumidityValues(t0.addSecs(240));
    EXPECT_EQ(LogCount(text), 1);
    EXPECT_EQ(JournalCount(text), 1);
    EXPECT_TRUE(plant.mainWindow.FailureMsg.startsWith(text));
    EXPECT_EQ(plant.bellSignals.Bell1Ms, 0);  // no bell without its flag

    // A mean stamped 61 minutes ago leaves the window with the next one.
    d.AddThinningValue(21.6f);
    d.ThinningHumidityValues(t0.addSecs(61 * 60));
    // Five were made and the one of t0 has gone, being 61 minutes old; those at 120, 180 and 240
    // seconds stay beside the new one.
    EXPECT_EQ(d.HumidityAverages().size(), 4u);
    EXPECT_EQ(d.HumidityAverages().front().Time, t0.addSecs(120));
}

TEST_F(HumidifierTest, TheBellFlagRingsAndALongWindowKeepsItsMeans)
{
    // 600 minutes is more than 16 bits of seconds hold.
    Humidifier& d = Make(QStringLiteral("InformAboutHumidityInstabilityFlag=True\r\n"
                                        "InformAboutHumidityInstabilityBellFlag=True\r\n"
                                        "InformAboutHumidityInstabilityLongInterv=600\r\n"));
    // The setting is given in minutes and kept in seconds: 600 * 60.
    EXPECT_EQ(host.Settings.InformAboutHumidityInstabilityLongInterv, 36000);
    const QDateTime t0 = QDateTime::currentDateTime();
    d.AddThinningValue(20.0f);
    d.ThinningHumidityValues(t0);
    d.AddThinningValue(22.0f);
    // 500 minutes are 30000 seconds, inside the window of 36000, so the first mean is still there
    // to compare with.
    d.ThinningHumidityValues(t0.addSecs(500 * 60));
    EXPECT_EQ(d.HumidityAverages().size(), 2u);
    EXPECT_EQ(plant.bellSignals.Bell1Ms, 15000);
}

TEST_F(HumidifierTest, OffOrInRepairTheWatchKeepsItsValuesAndSwitchingOffEmptiesTheWindow)
{
    Humidifier& d = Make(QStringLiteral("InformAboutHumidityInstabilityFlag=True\r\n"));
    const QDateTime t0 = QDateTime::currentDateTime();
    d.AddThinningValue(20.0f);
    d.ThinningHumidityValues(t0);
    // Waits through the repair and the time switched off, and must not be lost in either.
    d.AddThinningValue(25.0f);
    plant.tables.Equip[Index].RepairMark = -1;
    d.ThinningHumidityValues(t0.addSecs(60));
    EXPECT_EQ(d.ThinningValues().size(), 1u);
    plant.tables.Equip[Index].RepairMark = 0;
    d.SetInformAboutHumidityInstabilityFlag(false);
    // Without this the mean of 20 would remain, and the kept 25 would be reported as a jump once
    // the watch is on again.
    d.ClearAvrgInHumidity();
    EXPECT_TRUE(d.HumidityAverages().empty());
    d.ThinningHumidityValues(t0.addSecs(120));
    EXPECT_EQ(d.ThinningValues().size(), 1u);
    // Back on, the kept value is the first mean of an empty window: no report.
    d.SetInformAboutHumidityInstabilityFlag(true);
    d.ThinningHumidityValues(t0.addSecs(180));
    EXPECT_EQ(d.HumidityAverages().size(), 1u);
    EXPECT_TRUE(plant.journal.RecentAlarms.isEmpty());
}

TEST_F(HumidifierTest, TheArchiveTimerFetchesTheGrainAmountUntilTheDeviceAnswers)
{
    Item item;
    item.shiftCode = 3;
    ProbeHumidifier& d = MakeProbe({}, item);
    Connect();
    Pass();
    model.grainAmount = 1234;
    silent = true;
    // Asks for the amount as the archive timer does, without waiting for the next pass.
    d.RequestArchive();
    EXPECT_FALSE(Serve().empty());  // sent at once
    // As many silent passes as make an ordinary row fail; the archive request has to outlast them.
    for (int pass = 0; pass < 3; ++pass)
        Pass();
    EXPECT_TRUE(plant.processLog.ShiftValues.empty());
    EXPECT_TRUE(d.Requests()[Humidifier::GrainAmountSlot].Pending);
    silent = false;
    // Two passes leave room for the request to go out again, and the total must nevertheless be
    // entered only once.
    Pass();
    Pass();
    ASSERT_EQ(plant.processLog.ShiftValues.size(), 1u);
    EXPECT_EQ(plant.processLog.ShiftValues[0].Name, QStringLiteral("TotalGrainStream"));
    EXPECT_EQ(plant.processLog.ShiftValues[0].Value, 1234.0);
    EXPECT_EQ(plant.processLog.ShiftValues[0].Tag, 3);
    EXPECT_FALSE(d.Requests()[Humidifier::GrainAmountSlot].Pending);
}

}  // namespace
}  // namespace granary::test
