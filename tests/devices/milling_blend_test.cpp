// The milling-batch blend: how the streams and shares follow the operator's
// edits, which entries are refused, and the job that hands the four streams
// to real regulators behind a loopback plant-data server.
#include "device_bench.h"
#include "regulator_model.h"

#include "devices/create_device.h"
#include "devices/device_settings.h"
#include "devices/milling_blend.h"
#include "devices/urz_device.h"
#include "model/tables.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>
#include <map>

namespace granary::test {
namespace {

using C = BlendControl;
// Short name for the back colour of a box whose entry was refused; the tests compare it with
// VbWhite for an accepted one.
constexpr qint32 Error = MillingBlend::ErrorColor;

// Regulators 1.1, 1.2, 2.1, 2.2 with these streams, loaded with the largest
// line stream `max`.
MillingBlend Loaded(std::array<qint32, 4> streams, qint32 max = 5000)
{
    std::array<BlendRegulator, 4> regulators;
    const char* names[4] = { "УРЗ 1.1", "УРЗ 1.2", "УРЗ 2.1", "УРЗ 2.2" };
    for (size_t r = 0; r < 4; ++r)
        regulators[r] = { int(77 + r), QString::fromUtf8(names[r]), QStringLiteral("т/ч"), streams[r] };
    MillingBlend blend;
    blend.Load(regulators, max);
    return blend;
}

QString Text(const MillingBlend& b, C box)
{
    return b.Box(box).Text;
}

// Checks the sums, the shares and the labels together, because all of them come from one Load call
// with no edit in between.
TEST(MillingBlend, LoadingSumsTheRegulatorsAndSharesThem)
{
    struct Case
    {
        const char* name;
        std::array<qint32, 4> streams;
        qint64 line1, line2, general;
        const char* lineShares[2];
        const char* regulatorShares[4];
    };
    const Case cases[] = {
        // No fresh reading: every stream 0, every pair of shares 50 and 50.
        { "no fresh streams", { 0, 0, 0, 0 }, 0, 0, 0, { "50", "50" }, { "50", "50", "50", "50" } },
        { "600/400/0/0", { 600, 400, 0, 0 }, 1000, 0, 1000, { "100", "0" }, { "60", "40", "50", "50" } },
        // Only the first share of a pair is rounded to one decimal place.
        { "1000 and 2000", { 1000, 0, 2000, 0 }, 1000, 2000, 3000, { "33.3", "66.66667" }, { "100", "0", "100", "0" } },
    };
    // In the last case 1000 / 3000 gives 33.333 and shows as 33.3, while 2000 / 3000 shows as
    // 66.66667. The second share is therefore not 100 minus the rounded first, which would be
    // 66.7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MillingBlend b = Loaded(c.streams);
        EXPECT_EQ(b.LineStream(0), c.line1);
        EXPECT_EQ(b.LineStream(1), c.line2);
        EXPECT_EQ(b.TmpGeneralStream(), c.general);
        EXPECT_EQ(b.lblGeneralStream(), QString::number(c.general));
        EXPECT_EQ(Text(b, C::txtLine1StreamRel), QString::fromLatin1(c.lineShares[0]));
        EXPECT_EQ(Text(b, C::txtLine2StreamRel), QString::fromLatin1(c.lineShares[1]));
        const C shareBoxes[4]
            = { C::txtLine1Stream1Rel, C::txtLine1Stream2Rel, C::txtLine2Stream1Rel, C::txtLine2Stream2Rel };
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(Text(b, shareBoxes[r]), QString::fromLatin1(c.regulatorShares[r])) << r;
            EXPECT_EQ(b.lblStream(r), QString::number(c.streams[static_cast<size_t>(r)])) << r;
        }
        EXPECT_EQ(Text(b, C::txtLineMaxStream), QStringLiteral("5000"));
        EXPECT_TRUE(b.JobEnabled());
        // A freshly loaded blend has its total free, so tests that need a held total must call
        // SetNotChange(true) themselves.
        EXPECT_FALSE(b.NotChange());
    }
    // The captions join a regulator's name or a line's number with the unit from the regulator
    // records, so they do not depend on the streams and zeros will do.
    const MillingBlend b = Loaded({ 0, 0, 0, 0 });
    EXPECT_EQ(b.Captions().lblLineMaxStream, QStringLiteral("Максимальная производительность одной линии, т/ч"));
    EXPECT_EQ(b.Captions().lblLine2Weight, QStringLiteral("Линия 2, т/ч"));
    EXPECT_EQ(b.Captions().lblURZWeight[2], QStringLiteral("УРЗ 2.1, т/ч"));
    EXPECT_EQ(b.Captions().lblURZPercent[3], QStringLiteral("УРЗ 2.2, %"));
}

// The line with the larger share is set to the largest line stream, and the other follows in
// proportion. The total therefore changes, for example from 10000 to 7143 in the 30/70 case.
TEST(MillingBlend, OptimalStreamsRunTheLargerShareAtTheLimit)
{
    struct Case
    {
        const char* name;
        std::array<qint32, 4> streams;
        qint64 line1, line2, general;
        qint64 regulators[2];
    };
    const Case cases[] = {
        // A tie gives line 1 the largest stream.
        { "50/50", { 500, 500, 500, 500 }, 5000, 5000, 10000, { 2500, 2500 } },
        // 5000 / 70 x 30 = 2142.86; line 1's regulators at 60 and 40 %.
        { "30/70", { 1800, 1200, 3500, 3500 }, 2143, 5000, 7143, { 1286, 857 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MillingBlend b = Loaded(c.streams);
        // The total is held first so that the check after the click proves the click releases it;
        // a new total could not be set under a hold.
        b.SetNotChange(true);
        b.Click(C::cmdCalcOptimalStreams);
        EXPECT_FALSE(b.NotChange());
        EXPECT_EQ(b.LineStream(0), c.line1);
        EXPECT_EQ(b.LineStream(1), c.line2);
        EXPECT_EQ(b.TmpGeneralStream(), c.general);
        // The box must be rewritten along with the stored stream, or the operator would see the
        // old number.
        EXPECT_EQ(Text(b, C::txtLine1Stream), QString::number(c.line1));
        EXPECT_EQ(b.RegulatorStream(0), c.regulators[0]);
        EXPECT_EQ(b.RegulatorStream(1), c.regulators[1]);
        EXPECT_TRUE(b.JobEnabled());
    }
}

TEST(MillingBlend, AHeldTotalSplitsBetweenTheLines)
{
    struct Case
    {
        const char* typed;
        // An empty message marks an entry that is accepted; the checks on the job and the box
        // colour are derived from it.
        const char* message;
        float shares[2];
        qint64 line2;
    };
    const Case cases[] = {
        { "300", "", { 30.0f, 70.0f }, 700 },
        { "1000", "", { 100.0f, 0.0f }, 0 },
        { "1200", "Значение расхода для линии 1 больше общей величины!", { 100.0f, 0.0f }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MillingBlend b = Loaded({ 600, 400, 0, 0 });
        b.SetNotChange(true);
        b.Type(C::txtLine1Stream, QString::fromLatin1(c.typed));
        EXPECT_EQ(b.MsgBar(), QString::fromUtf8(c.message));
        EXPECT_EQ(b.JobEnabled(), *c.message == 0);
        EXPECT_EQ(b.Box(C::txtLine1Stream).BackColor, *c.message == 0 ? VbWhite : Error);
        EXPECT_FLOAT_EQ(b.LineStreamRel(0), c.shares[0]);
        EXPECT_FLOAT_EQ(b.LineStreamRel(1), c.shares[1]);
        EXPECT_EQ(b.LineStream(1), c.line2);
        // Holds for the refused entry as well: no typed line stream moves a held total.
        EXPECT_EQ(b.TmpGeneralStream(), 1000);
    }
    // A held total of 0 admits only 0, which gives no share: the shares stay.
    MillingBlend zero = Loaded({ 0, 0, 0, 0 });
    zero.SetNotChange(true);
    zero.Type(C::txtLine1Stream, QStringLiteral("0"));
    EXPECT_TRUE(zero.JobEnabled());
    EXPECT_FLOAT_EQ(zero.LineStreamRel(0), 50.0f);
    EXPECT_EQ(Text(zero, C::txtLine2StreamRel), QStringLiteral("50"));
    EXPECT_EQ(zero.LineStream(1), 0);
}

// Without a hold the total is the sum of the lines, and the shares are worked out from it: 300 /
// (300 + 500) = 37.5 %.
TEST(MillingBlend, AFreeTotalFollowsTheLinesAndTheLimitOnlyWarns)
{
    MillingBlend b = Loaded({ 0, 0, 500, 0 });
    b.Type(C::txtLine1Stream, QStringLiteral("300"));
    EXPECT_EQ(b.TmpGeneralStream(), 800);
    EXPECT_EQ(Text(b, C::txtLine1StreamRel), QStringLiteral("37.5"));
    EXPECT_EQ(Text(b, C::txtLine2StreamRel), QStringLiteral("62.5"));
    EXPECT_EQ(b.RegulatorStream(0), 150);  // line 1's regulators at 50 and 50 %
    EXPECT_TRUE(b.JobEnabled());

    // Above the largest line stream: reported, but the streams go on.
    b.Type(C::txtLine1Stream, QStringLiteral("6000"));
    EXPECT_EQ(b.MsgBar(), QStringLiteral("Значение расхода больше максимального для линии 1!"));
    EXPECT_EQ(b.Box(C::txtLine1Stream).BackColor, Error);
    EXPECT_FALSE(b.JobEnabled());
    // 6000 + 500: the refused colour and message do not stop the new stream from reaching the
    // total and, at 50 % each, the regulators.
    EXPECT_EQ(b.TmpGeneralStream(), 6500);
    EXPECT_EQ(b.RegulatorStream(0), 3000);
    EXPECT_EQ(b.RegulatorStream(1), 3000);
    // The streams are calculated but not handed out: JobStreams stays empty while the job is
    // disabled.
    EXPECT_FALSE(b.JobStreams().has_value());
}

TEST(MillingBlend, SharesOutsideOrUnreadableAreRefusedAndEitherSeparatorServes)
{
    MillingBlend b = Loaded({ 600, 400, 0, 0 });
    b.Type(C::txtLine1StreamRel, QStringLiteral("101"));
    EXPECT_EQ(b.MsgBar(), QStringLiteral("Процент расхода для линии 1 должен находится в пределах 0 .. 100%!"));
    EXPECT_EQ(b.Box(C::txtLine1StreamRel).BackColor, Error);
    EXPECT_EQ(Text(b, C::txtLine2StreamRel), QStringLiteral("0"));  // the other box keeps its text
    EXPECT_FALSE(b.JobEnabled());

    b.Type(C::txtLine1Stream1Rel, QStringLiteral("x"));
    // The message is now that of the latest entry, although the line share box still holds its
    // refused 101.
    EXPECT_EQ(b.MsgBar(), QStringLiteral("Некорректный ввод значения процента расхода для УРЗ 1.1!"));

    for (const char* typed : { "12.5", "12,5" }) {
        SCOPED_TRACE(typed);
        // A new blend for each separator, so that neither the refused entries above nor the
        // previous pass affects the result.
        MillingBlend s = Loaded({ 600, 400, 0, 0 });
        s.Type(C::txtLine1StreamRel, QString::fromLatin1(typed));
        EXPECT_TRUE(s.JobEnabled());
        EXPECT_FLOAT_EQ(s.LineStreamRel(0), 12.5f);
        EXPECT_EQ(Text(s, C::txtLine2StreamRel), QStringLiteral("87.5"));
        // Typing a share redistributes the total instead of changing it: 125 + 875 is still 1000,
        // even though the total is not held.
        EXPECT_EQ(s.LineStream(0), 125);  // of the general stream 1000
        EXPECT_EQ(s.LineStream(1), 875);
        // Typing the second share of a pair fills in the first as its complement to 100, just as
        // the first fills in the second.
        s.Type(C::txtLine1Stream2Rel, QString::fromLatin1(typed));
        EXPECT_EQ(Text(s, C::txtLine1Stream1Rel), QStringLiteral("87.5"));
        EXPECT_EQ(s.RegulatorStream(0), 109);  // 0.875 x 125 = 109.375
        // 0.125 x 125 = 15.625, rounded up; with the 109 above the two still make 125.
        EXPECT_EQ(s.RegulatorStream(1), 16);
    }
}

// An empty box is refused while it is being edited and turned into 0 when the focus leaves it.
TEST(MillingBlend, AnEmptiedLineStreamShowsAndCountsAsZeroWhenLeft)
{
    MillingBlend b = Loaded({ 600, 400, 300, 0 });
    b.Type(C::txtLine1Stream, QString());
    EXPECT_EQ(b.MsgBar(), QStringLiteral("Некорректный ввод значения расхода для линии 1!"));
    EXPECT_FALSE(b.JobEnabled());
    // Moving the focus is what triggers the correction, so the refusal has to be checked before
    // this call and the zero after it.
    b.SetFocus(C::txtLine2Stream);
    EXPECT_EQ(b.Focus(), C::txtLine2Stream);
    EXPECT_EQ(Text(b, C::txtLine1Stream), QStringLiteral("0"));
    EXPECT_EQ(b.LineStream(0), 0);
    EXPECT_EQ(b.RegulatorStream(0), 0);
    EXPECT_EQ(b.TmpGeneralStream(), 300);
    EXPECT_EQ(Text(b, C::txtLine2StreamRel), QStringLiteral("100"));
    EXPECT_TRUE(b.JobEnabled());
}

TEST(MillingBlend, StreamsARegulatorWouldIgnoreAndSumsBeyond32BitsBlockTheJob)
{
    // 70000 to regulator 1.1: the regulator would drop it without a word.
    MillingBlend b = Loaded({ 600, 400, 0, 0 });
    // The limit must be raised first: under the loaded 5000 the next entry would already be
    // refused as too large for the line, and the regulator's own range would not be what is
    // tested.
    b.Type(C::txtLineMaxStream, QStringLiteral("100000"));
    b.Type(C::txtLine1Stream, QStringLiteral("70000"));
    EXPECT_TRUE(b.JobEnabled());  // 42000 and 28000
    // Puts the whole line on one regulator. The line stream is unchanged, yet 70000 no longer fits
    // the regulator's range of 0 to 65535.
    b.Type(C::txtLine1Stream1Rel, QStringLiteral("100"));
    EXPECT_EQ(b.RegulatorStream(0), 70000);
    EXPECT_EQ(b.MsgBar(), QStringLiteral("Значение расхода для УРЗ 1.1 должно быть в пределах 0 .. 65535!"));
    EXPECT_FALSE(b.JobEnabled());
    EXPECT_FALSE(b.JobStreams().has_value());

    // The largest 32-bit stream on both lines: the total is kept in 64 bits
    // and refused.
    MillingBlend big = Loaded({ 1, 1, 1, 1 });
    big.Type(C::txtLineMaxStream, QStringLiteral("2147483647"));
    big.Click(C::cmdCalcOptimalStreams);
    EXPECT_EQ(big.TmpGeneralStream(), qint64(4294967294));
    EXPECT_EQ(big.MsgBar(), QStringLiteral("Общая производительность обеих линий больше 2147483647!"));
    EXPECT_FALSE(big.JobEnabled());
    // A stream beyond 32 bits is no number.
    big.Type(C::txtLine1Stream, QStringLiteral("2147483648"));
    EXPECT_EQ(big.MsgBar(), QStringLiteral("Некорректный ввод значения расхода для линии 1!"));
}

// Four real regulators (items 77..80 at devices 7 and 8, channels 1 and 2)
// behind the loopback plant-data server, each played by its own model.
class BlendRegulators : public ::testing::Test, public DeviceBench
{
public:
    // Picks the model by device address and channel, as address x 10 + channel, giving keys 71,
    // 72, 81 and 82. Model() must build the same key, or a test would set up one model and the
    // reply would come from another.
    BlendRegulators()
    {
        reply = [this](const RequestFrame& f) { return models[f.address * 10 + Channel(f)].Reply(f); };
    }
    // The regulator channel: first in the current-stream and command
    // requests, second (after the read/write byte) in the others.
    static int Channel(const RequestFrame& f)
    {
        // A payload too short to hold a channel gives 0, a key that Model() never returns.
        const qsizetype at = f.command == 1 || f.command == 31 || f.command == 33 ? 0 : 1;
        return f.payload.size() > at ? static_cast<quint8>(f.payload[at]) : 0;
    }

    // Builds the whole bench in order: plant items, settings file, settings, devices, connection.
    // The devices are created from the loaded settings and the items, so both must exist first. It
    // is kept out of the constructor because ASSERT_TRUE needs a function returning void.
    void Make()
    {
        const char* names[4] = { "УРЗ 1.1", "УРЗ 1.2", "УРЗ 2.1", "УРЗ 2.2" };
        for (int r = 0; r < 4; ++r) {
            EquipRecord& eq = plant.AddItem(77 + r, 130, 130);
            // The trailing spaces here and the leading space in the unit are deliberate: the
            // blend's records are expected without them.
            eq.Name = QString::fromUtf8(names[r]) + QStringLiteral("  ");
            eq.TechNum = QStringLiteral(" т/ч");
            // r / 2 selects the device and r % 2 the channel, so r = 2 is device 8, channel 1.
            eq.Chan[0].Controller = static_cast<qint16>(7 + r / 2);
            eq.Chan[0].Channel = static_cast<qint16>(1 + r % 2);
        }
        // Written in the Windows-1251 code page, with the port the loopback server is listening
        // on. The largest line stream is left out, so the value first seen in the test does not
        // come from this file.
        WriteIni(ToCp1251(QStringLiteral("[Common]\r\nSocketHostName=127.0.0.1\r\nSocketPort=%1\r\n"
                                         "MillingBlendFlag=True\r\nMillingBlendEquip=77,78,79,80\r\n")
                              .arg(peer.Port())));
        LoadDevicesSettings(
            host.DevicesIni, dir.path() + QStringLiteral("/test"), host.Settings, plant.settings.devicesCommon);
        for (int r = 0; r < 4; ++r)
            CreateDevice(130, host, ctx, 77 + r, 9000 + 1200 * r, 11550);
        Load(true);
        // Both ends must see the connection before a test exchanges any frames.
        ASSERT_TRUE(WaitFor([this] { return Connected() && peer.HasClient(); }));
    }
    RegulatorModel& Model(int r) { return models[(7 + r / 2) * 10 + 1 + r % 2]; }
    // The cast is unchecked: it relies on Make having created items 77 to 80 as regulators.
    URZDevice& Regulator(int r) { return *static_cast<URZDevice*>(plant.devices.Find(77 + r)); }

    // An entry is created on first use, either by a reply or by Model().
    std::map<int, RegulatorModel> models;
};

// Takes one blend the whole way: read from the devices, edited, sent as a job, then checked in the
// models, the devices and the settings file.
TEST_F(BlendRegulators, TheWindowReadsFreshStreamsAndTheJobSetsThemAndTheLimit)
{
    Make();
    const std::array<int, 4> equip = host.Settings.MillingBlendEquip;
    QString error;
    // Before any answer no stream is fresh: every stream counts as 0.
    std::optional<std::array<BlendRegulator, 4>> read = ReadBlendRegulators(plant.devices, plant.tables, equip, error);
    ASSERT_TRUE(read.has_value());
    for (const BlendRegulator& r : *read)
        EXPECT_EQ(r.Stream, 0);
    EXPECT_EQ((*read)[0].Name, QStringLiteral("УРЗ 1.1"));
    EXPECT_EQ((*read)[0].Unit, QStringLiteral("т/ч"));

    const quint16 given[4] = { 600, 400, 0, 0 };
    for (int r = 0; r < 4; ++r)
        Model(r).setStream = given[r];
    // The devices have to poll the models before the next read, otherwise the streams would still
    // count as 0.
    Pass();
    read = ReadBlendRegulators(plant.devices, plant.tables, equip, error);
    ASSERT_TRUE(read.has_value());
    MillingBlend blend;
    blend.Load(*read, host.Settings.MillingBlendLineMaxStream);
    EXPECT_EQ(blend.TmpGeneralStream(), 1000);
    EXPECT_EQ(blend.LineMaxStream(), 5000);

    // A changed limit is part of the job: it is expected below in the settings and in the file.
    blend.Type(BlendControl::txtLineMaxStream, QStringLiteral("4000"));
    blend.Click(BlendControl::cmd50x50);  // 500 and 500 of the 1000
    blend.Click(BlendControl::cmd50x50_2);
    ASSERT_TRUE(SetMillingBlendJob(blend, plant.devices, host.Settings, host.DevicesIni));
    const std::vector<RequestFrame> sent = Serve();
    // After the read/write byte and the channel comes the stream, low byte first: 44 + 1 x 256 =
    // 300.
    EXPECT_TRUE(Has(sent, "11 [1, 1, 44, 1]"));  // 300 to device 7 channel 1
    const quint16 expected[4] = { 300, 200, 250, 250 };
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Model(r).setStream, expected[r]) << r;
        // The device's own record of the given stream must agree with what the regulator received.
        EXPECT_EQ(Regulator(r).GivenGrainStream(), expected[r]) << r;
    }
    EXPECT_EQ(host.Settings.MillingBlendLineMaxStream, 4000);
    // Reads the file back from disk, since the check above covers just the settings in memory.
    QFile file(host.DevicesIni.name());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("MillingBlendLineMaxStream=4000\r\n"));
}

TEST_F(BlendRegulators, AnIndexThatIsNoRegulatorIsNamed)
{
    Make();
    // Item 81 exists but has a different type from the regulators' 130, so it is the type that is
    // refused, not a missing device.
    AddDevice(81, 131);
    // The first list ends with a device of another type, the second has the index 0 in the middle.
    // The other entries are valid, so the error can name just one.
    for (const std::array<int, 4>& equip :
        { std::array<int, 4> { 77, 78, 79, 81 }, std::array<int, 4> { 77, 0, 79, 80 } }) {
        QString error;
        // One bad index leaves no result at all, not a list with a gap.
        EXPECT_FALSE(ReadBlendRegulators(plant.devices, plant.tables, equip, error).has_value());
        const int bad = equip[1] == 0 ? 0 : 81;
        EXPECT_EQ(
            error, QStringLiteral("Элемент %1 из MillingBlendEquip не является регулятором расхода зерна!").arg(bad));
    }
}

}  // namespace
}  // namespace granary::test
