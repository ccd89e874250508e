// Analog value channels: calibration, averaging, refresh band, colours,
// samples, the remote report, the weigher display and the imitation.
#include "engine/processors/analog.h"

#include "engine/processors/value_plant.h"
#include "exchange/weight_display.h"
#include "util/vb_color.h"

#include <bit>
#include <gtest/gtest.h>

namespace granary {
namespace {

constexpr int Ch = 3;  // the channel element, input (1, 1, 3)

struct AnalogPlant : test::ValuePlant
{
    AnalogPlant()
    {
        settings.WorkMode = true;  // no imitation unless a test asks for it
        EquipRecord& eq = AddItem(Ch, ElementMode::Analog, PictureKind::AnalogChannel);
        eq.Chan[0] = { 0, 1, 1, 3 };
        eq.PrevLinks[3] = 314;
        eq.PrevLinks[4] = 159;
        eq.CropIdx = 3;
        eq.Scale = 1;
        eq.TechNum = QStringLiteral("A");
        Calibrate(0, 1000, 0, 100);
    }
    EquipRecord& Eq() { return tables.Equip[Ch]; }
    EquipStateRecord& St() { return tables.EquipState[Ch]; }
    // Value y1 at raw point x1 and y2 at x2.
    void Calibrate(int x1, int x2, int y1, int y2)
    {
        Eq().PrevLinks[0] = qint16(x1);
        Eq().PrevLinks[1] = qint16(x2);
        Eq().PrevLinks[5] = qint16(y1);
        Eq().PrevLinks[2] = qint16(y2);
    }
    void SetRaw(int code) { images.AnalogInputs.Set(qint16(code), 0, 0, 2); }
    void Scan(int times = 1)
    {
        for (int k = 0; k < times; ++k)
            ProcessAnalogChannel(ctx, Ch);
    }
    // A constant code through the whole ring.
    void Settle(int code)
    {
        SetRaw(code);
        Scan(25);
    }
};

TEST(AnalogChannel, CalibrationScaleAndRounding)
{
    struct Case
    {
        const char* name;
        int x1, x2, y1, y2;
        int raw;
        float scale;
        int decimals;
        qint16 preAlarm;
        const char* caption;
        double analogValue;
    } cases[] = {
        { "linear", 0, 1000, 0, 100, 500, 1, 0, 0, "50 A", 50 },
        { "negative slope", 0, 1000, 100, 0, 250, 1, 0, 0, "75 A", 75 },
        { "beyond the points", 0, 1000, 0, 100, 1500, 1, 0, 0, "150 A", 150 },
        { "negative shows 0, keeps the value", 200, 1200, 0, 100, 100, 1, 0, 0, "0 A", -10 },
        { "halves to even, one decimal", 0, 1000, 0, 100, 325, 0.5f, 1, 0, "16,2 A", 32.5 },
        { "halves to even, whole", 0, 1000, 0, 100, 25, 1, 0, 0, "2 A", 2.5 },
        { "within 3 % of the pre-alarm shows 0", 0, 1000, 0, 100, 250, 1, 0, 1000, "0 A", 25 },
    };
    for (const Case& c : cases) {
        AnalogPlant p;
        p.Calibrate(c.x1, c.x2, c.y1, c.y2);
        p.Eq().Scale = c.scale;
        p.Eq().AnalogFormat = quint8(c.decimals);
        p.Eq().Param602 = c.preAlarm;
        p.Eq().Param600 = 30000;
        p.Settle(c.raw);
        EXPECT_EQ(p.Caption(Ch), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_FLOAT_EQ(float(p.images.AnalogValues.At(0, 0, 2)), float(c.analogValue)) << c.name;
    }
}

TEST(AnalogChannel, FloatCalibrationFromChannelRows)
{
    AnalogPlant p;
    p.Calibrate(0, 100, 0, 0);
    const auto words = [](float f) {
        const quint32 bits = std::bit_cast<quint32>(f);
        return std::pair<qint16, qint16>(qint16(bits & 0xFFFF), qint16(bits >> 16));
    };
    const auto [y2Low, y2High] = words(12.5f);
    const auto [y1Low, y1High] = words(2.5f);
    p.Eq().Chan[1] = { 314, 0, y2High, y2Low };
    p.Eq().Chan[2] = { 0, 0, y1High, y1Low };
    p.Eq().AnalogFormat = 2;
    p.Settle(40);
    EXPECT_EQ(p.Caption(Ch), QStringLiteral("6,5 A"));
}

TEST(AnalogChannel, TrimmedMeanDropsHighestAndLowest)
{
    AnalogPlant p;
    for (int code : { 100, 9000, 200 }) {
        p.SetRaw(code);
        p.Scan();
    }
    EXPECT_EQ(p.St().Aux[20], 200);  // N = 3: the middle code

    // Counts above the ring's 20 codes are held at 20: the ring index never
    // leaves it and the mean is that of the codes it holds.
    AnalogPlant q;
    q.Eq().CropIdx = 32;
    q.SetRaw(400);
    for (int k = 0; k < 45; ++k) {
        q.Scan();
        ASSERT_LT(q.St().CmdState, 20);
    }
    EXPECT_EQ(q.St().Aux[20], 400);
    EXPECT_EQ(q.Caption(Ch), QStringLiteral("40 A"));
}

TEST(AnalogChannel, CaptionRefreshesOnMoreThanThreePercentOrEleventhScan)
{
    AnalogPlant p;
    p.Settle(970);
    ASSERT_EQ(p.Caption(Ch), QStringLiteral("97 A"));
    p.Scan(20);  // caption written long ago: the eleventh-scan refresh has run
    p.St().Countdown = 0;
    p.Eq().TechNum = QStringLiteral("B");  // tells a rewrite from the old text

    p.SetRaw(1000);  // 97 -> 100 is exactly 3 % of 100: no refresh
    p.Scan(10);
    EXPECT_EQ(p.Caption(Ch), QStringLiteral("97 A"));
    p.Scan();
    EXPECT_EQ(p.Caption(Ch), QStringLiteral("100 B"));

    p.SetRaw(1040);  // 4 %: at once, once the mean has moved
    p.Scan(2);
    EXPECT_EQ(p.Caption(Ch), QStringLiteral("104 B"));
    p.SetRaw(0);
    p.Scan(2);
    EXPECT_EQ(p.Caption(Ch), QStringLiteral("0 B"));
    EXPECT_EQ(p.St().DValue, 0.0);
}

TEST(AnalogChannel, ColourByThresholds)
{
    struct Case
    {
        int raw;
        qint32 color;
    } cases[] = { { 100, VbRgb(255, 255, 200) }, { 200, VbRgb(0, 255, 0) }, { 790, VbRgb(0, 255, 0) },
        { 800, VbRgb(255, 0, 0) } };
    for (const Case& c : cases) {
        AnalogPlant p;
        p.Eq().Param602 = 20;
        p.Eq().Param600 = 80;
        p.Settle(c.raw);
        EXPECT_EQ(p.BackColor(Ch), c.color) << c.raw;
    }
}

TEST(AnalogChannel, TrendAndDatabaseSamplesEachAtTheirOwnPeriod)
{
    AnalogPlant p;
    p.Settle(500);
    p.processLog = {};
    p.settings.trends.TrendEnabled = true;
    p.processLog.LogDBActive = true;
    p.processLog.SuspensionsLogDBOn = true;
    p.processLog.SuspensionsLogIntervalMs = 300;
    p.Eq().Flags = 0x10;
    p.Eq().StartDelay = 1;  // trend every 1000 ms of cycle time
    p.Scan(30);
    const ProcessRecords& logs = p.processLog;
    ASSERT_EQ(logs.TrendSamples.size(), 3u);
    EXPECT_EQ(logs.TrendSamples.front().Channel, Ch);
    EXPECT_FLOAT_EQ(logs.TrendSamples.front().Value, 50);
    ASSERT_EQ(logs.LogDbRows.size(), 10u);
    EXPECT_EQ(logs.LogDbRows.front().Device, Ch);

    // Without a trend period no trend samples at all.
    p.Eq().StartDelay = 0;
    p.Scan(30);
    EXPECT_EQ(p.processLog.TrendSamples.size(), 3u);
    EXPECT_EQ(p.processLog.LogDbRows.size(), 20u);
}

TEST(AnalogChannel, RemoteReportSendsEachValueOnce)
{
    AnalogPlant p;
    RemoteReport& remote = p.remote;
    remote.ClientConnected = true;
    p.Eq().Name = QStringLiteral("Нория 1 ток").leftJustified(32);
    p.Eq().AnalogFormat = 1;
    remote.RouterCommands2 = { { QStringLiteral("Нория 1 ток"), QStringLiteral("N1") },
        { QStringLiteral("другой"), QStringLiteral("N2") }, { QStringLiteral("Нория 1 ток"), QStringLiteral("N3") } };
    p.Settle(124);
    remote.BarCode = true;
    p.Scan(5);
    ASSERT_EQ(remote.SentTexts.size(), 1u);
    EXPECT_EQ(remote.SentTexts.back(), QStringLiteral("N1;12,4!"));  // row 2 matches but never sends
    EXPECT_TRUE(remote.TimerCanalEnabled);
    p.Settle(130);
    ASSERT_EQ(remote.SentTexts.size(), 2u);
    EXPECT_EQ(remote.SentTexts.back(), QStringLiteral("N1;13!"));

    // Without a client the socket is reopened and nothing is sent; the
    // value goes out again once a client is back.
    remote.ClientConnected = false;
    p.Scan();
    EXPECT_GT(remote.TryConnectCount, 0);
    EXPECT_EQ(remote.RemoteCmdFlag1, -1);
    remote.ClientConnected = true;
    p.Scan(3);
    EXPECT_EQ(remote.SentTexts.size(), 3u);
}

TEST(AnalogChannel, WeigherShowsTonnes)
{
    struct Case
    {
        double kg;
        qint16 flags;
        const char* caption;
    } cases[] = { { 5500, 4, "05,50" }, { 12340, 4, "12,34" }, { 77000, 4, "77,00" }, { 80000, 4, "??.??" },
        { -500, 4, "-0,50" }, { 5500, 4 | 0x10, "0 A" } };
    for (const Case& c : cases) {
        AnalogPlant p;
        ScaleWeightTable weights;
        weights.ScaleWeights[1] = c.kg;
        p.valueLinks.Weights = &weights;
        p.Eq().Chan[0].Controller = 2;  // weigher 2; as a channel, (2, 1, 3) reads 0
        p.Eq().Flags = c.flags;
        p.Scan(2);
        EXPECT_EQ(p.Caption(Ch), QString::fromUtf8(c.caption)) << c.kg << " flags " << c.flags;
    }
}

TEST(AnalogChannel, DemonstrationImitatesTheLinkedMotor)
{
    AnalogPlant p;
    p.settings.WorkMode = false;
    const int motor = 5;
    p.AddItem(motor, ElementMode::Machine, PictureKind::Conveyor);
    p.Eq().Chan[2].Channel = motor;
    p.Eq().Param602 = 50;
    p.SetRaw(700);
    p.Scan();
    EXPECT_EQ(p.images.AnalogInputs.At(0, 0, 2), 0);  // motor off: no current

    p.tables.EquipState[motor].RunState = 1;
    p.SetRaw(700);
    p.Scan(14);
    EXPECT_EQ(p.images.AnalogInputs.At(0, 0, 2), 700);  // still running up
    p.Scan();
    const qint16 raw = p.images.AnalogInputs.At(0, 0, 2);
    EXPECT_GE(raw, 475);  // the code of Param602, up to 5 % low
    EXPECT_LE(raw, 500);
}

}  // namespace
}  // namespace granary
