// The route start signal and the answers of the bell-failure window.
#include "commands/command_layer.h"
#include "link/controller_frame.h"
#include "routes/sequencing/bell_failure.h"
#include "routes/sequencing/route_cycle.h"
#include "commands/start_signal.h"
#include "startup/bells.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary::test {
namespace {

QByteArray Bytes(const std::vector<int>& frame)
{
    QByteArray b;
    for (const int v : frame)
        b.append(char(v));
    return b;
}

struct SignalPlant : PlantFixture
{
    SignalPlant()
    {
        // Entries out of order and one number outside 1..24: only the three
        // lines read make the frame.
        station.WriteLines(QStringLiteral("p_startphase.txt"),
            { QStringLiteral("1,3,5,1,1"), QStringLiteral("1,1,2,3,4"), QStringLiteral("1,2,2,3,5"),
                QStringLiteral("1,25,7,1,1"), QStringLiteral("1,0,7,1,1") });
        ReadDataStartChann(station.FilePath(QStringLiteral("p")), bells);
    }
    TempStation station;
};

TEST(StartSignal, WorkModeQueuesTheOnAndOffFramesTwice)
{
    SignalPlant p;
    p.settings.WorkMode = true;
    PlantContext plant = p.Context();
    StartSignalOn(plant);
    ASSERT_EQ(p.frames.size(), 2u);
    const QByteArray on = QByteArray::fromHex("D00B0004015503023401023501051101");
    EXPECT_EQ(Bytes(p.frames[0]), on);
    EXPECT_EQ(p.frames[1], p.frames[0]);
    // The link appends the XOR and the sum of bytes 0..15.
    quint8 x = 0, sum = 0;
    for (const char b : on) {
        x ^= quint8(b);
        sum = quint8(sum + quint8(b));
    }
    QByteArray checks;
    checks.append(char(x)).append(char(sum));
    EXPECT_EQ(WithChecksums(on), on + checks);

    p.frames.clear();
    StartSignalOff(plant);
    ASSERT_EQ(p.frames.size(), 2u);
    EXPECT_EQ(Bytes(p.frames[0]), QByteArray::fromHex("D00B0004015503023400023500051100"));
}

TEST(StartSignal, ModbusCoilWinsInWorkModeAndOutputsAreWrittenInDemonstration)
{
    SignalPlant p;
    ConfigureStartSignalModbus(p.startSignal, QStringLiteral("7"), QStringLiteral("1A"), QStringLiteral("8"));
    ASSERT_TRUE(p.startSignal.StartSignalModbus);
    p.settings.WorkMode = true;
    PlantContext plant = p.Context();
    StartSignalOn(plant);
    EXPECT_TRUE(p.frames.empty());
    ASSERT_EQ(p.commands.ModbusRtu.Items.size(), 1);
    // Device 7, function 5, coil 0x1A x 16 + 3 = 0x01A3, FF 00.
    EXPECT_EQ(p.commands.ModbusRtu.Items[0].left(6), QByteArray::fromHex("070501A3FF00"));

    // A key that is not a number keeps the signal off the bus.
    StartSignalState other;
    ConfigureStartSignalModbus(other, QStringLiteral("0"), QStringLiteral("1A"), QStringLiteral("8"));
    EXPECT_FALSE(other.StartSignalModbus);
    ConfigureStartSignalModbus(other, QStringLiteral("3"), QStringLiteral("zz"), QStringLiteral("8"));
    EXPECT_FALSE(other.StartSignalModbus);

    p.settings.WorkMode = false;
    StartSignalOn(plant);
    EXPECT_EQ(p.commands.ModbusRtu.Items.size(), 1);
    EXPECT_TRUE(p.frames.empty());
}

TEST(BellFailure, EachRouteReadsItsOwnAnswer)
{
    PlantFixture p;
    PlantContext plant = p.Context();
    int shown = 0;
    BellFailureState& s = p.routeCycle.BellFailure;
    s.show = [&] { ++shown; };
    qint16 answer = 0;

    ShowBellFailureForRoute(plant, 2);
    EXPECT_EQ(s.labSend, BellFailureStartText);
    EXPECT_TRUE(s.cmdYesVisible && s.cmdNoVisible && !s.cmdOkVisible);
    // A second route asks while the window asks for the first: it waits.
    ShowBellFailureForRoute(plant, 5);
    EXPECT_EQ(s.AskingRoute, 2);
    EXPECT_EQ(shown, 1);

    BellFailureYes(plant);
    EXPECT_TRUE(BellFailureAnswerOf(plant, 2, answer));
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(BellFailureAnswerOf(plant, 5, answer));
    EXPECT_EQ(s.AskingRoute, 5);  // asked next
    EXPECT_EQ(shown, 2);

    BellFailureNo(plant);
    EXPECT_TRUE(BellFailureAnswerOf(plant, 5, answer));
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(s.labSend, BellFailureStopText);
    EXPECT_FALSE(s.cmdYesVisible || s.cmdNoVisible);
    EXPECT_TRUE(s.Loaded);  // stays until the route button takes it away
    UnloadBellFailure(plant);
    EXPECT_FALSE(s.Loaded);

    // Asking again resets the route's answer.
    ShowBellFailureForRoute(plant, 2);
    EXPECT_FALSE(BellFailureAnswerOf(plant, 2, answer));
}

TEST(BellFailure, BellTestShowsOnlyOkAndWithoutAWindowGoesToTheDialogService)
{
    PlantFixture p;
    PlantContext plant = p.Context();
    BellFailureState& s = p.routeCycle.BellFailure;

    // No window (headless): a note, and a route's start is abandoned.
    ShowBellFailure(plant);
    EXPECT_FALSE(s.Loaded);
    EXPECT_EQ(p.dialogs.Texts(), QStringList { BellFailureCaption });
    ShowBellFailureForRoute(plant, 1);
    qint16 answer = 0;
    EXPECT_TRUE(BellFailureAnswerOf(plant, 1, answer));
    EXPECT_EQ(answer, -1);
    p.dialogs.Clear();

    s.show = [] {};
    s.BellTestMode = -1;
    ShowBellFailure(plant);
    EXPECT_EQ(s.labSend, BellFailureTestText);
    EXPECT_TRUE(s.cmdOkVisible);
    EXPECT_FALSE(s.cmdYesVisible || s.cmdNoVisible);
    EXPECT_EQ(s.BellTestMode, 0);
    EXPECT_TRUE(p.dialogs.Texts().isEmpty());
    BellFailureYes(plant);  // not offered: nothing
    EXPECT_TRUE(s.Loaded);
    BellFailureOk(plant);
    EXPECT_FALSE(s.Loaded);
    // Out of range routes ask nothing.
    ShowBellFailureForRoute(plant, 24);
    EXPECT_FALSE(s.Loaded);
}

}  // namespace
}  // namespace granary::test
