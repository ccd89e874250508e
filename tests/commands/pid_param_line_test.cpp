// The PID parameter dialog on a real line: a station started from its folder
// opens its controller port (mapped by comports.ini onto a pseudo-terminal)
// because its work-mode value is below 0, and the test plays the regulator's
// controller on the other end with the acknowledgement and the value answer.
#include "commands/pid_param_dialog.h"
#include "link/controller_frame.h"
#include "support/event_wait.h"
#include "support/pty_pair.h"
#include "support/started_station.h"

#include <QTest>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Regulator = 7;

// A controller's frame as it arrives on the line: preamble, header, data, checks.
QByteArray FromController(int node, int type, int cmd, const QByteArray& data)
{
    QByteArray b;
    for (int v : { 0, int(data.size()), node, type, cmd })
        b.append(char(v));
    return "str" + WithChecksums(b + data);
}

class PidParamLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.IsValid());
        t.builder.SetControl(QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), QStringLiteral("-1;0"));
        t.builder.SetControl(QStringLiteral("[КОМПОРТ]"), QStringLiteral("1"));
        t.builder.SetText(QStringLiteral("comports.ini"), { QStringLiteral("[COM]"), "1=" + pty.SlaveName() });
        EquipRecord& eq = t.builder.AddSlot(Regulator, 12, 42);
        eq.Name = QStringLiteral("ПИД 1").leftJustified(32);
        eq.Chan[0] = { 0, 5, 2, 3 };
        ASSERT_TRUE(t.Start());
        ASSERT_TRUE(t.station->link.PortOpen());
    }
    void TearDown() override
    {
        if (t.station)
            t.station->link.ClosePort();
    }

    // What the controller reads from the line until `size` bytes came.
    QByteArray Received(qsizetype size)
    {
        QByteArray got;
        // A short read shows in the caller's comparison.
        (void)QTest::qWaitFor(
            [&] {
                t.station->link.TxTimerTick();
                return (got += pty.ReadAvailable()).size() >= size;
            },
            EventWaitMs);
        return got;
    }

    PtyPair pty;
    StartedStation t;
};

TEST_F(PidParamLine, ParameterReadIsAcknowledgedFetchedAndShown)
{
    PidParamLogic pid(t.station->runtime.engine.Context(), t.station->link.PidDialog);
    pid.Form_Load(Regulator);
    pid.optPar_Click(1);  // the proportional factor, a single
    pid.cmdRecieve_Click();
    EXPECT_EQ(Received(18), "str" + WithChecksums(QByteArray::fromHex("0508000c110900020103030200")));

    // The acknowledgement starts the fetch half a second later.
    ASSERT_TRUE(pty.Write(FromController(5, 12, 17, QByteArray(1, '\x09'))));
    EXPECT_EQ(Received(11), "str" + WithChecksums(QByteArray::fromHex("0501000c1209")));

    // The value answer: 1.5 least significant byte first.
    ASSERT_TRUE(pty.Write(FromController(5, 12, 18, QByteArray::fromHex("09000201030000c03f"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pid.Exchange().txtParam[1].isEmpty(); }, EventWaitMs));
    EXPECT_EQ(pid.Exchange().txtParam[1], QStringLiteral("1,5"));
}

}  // namespace
}  // namespace granary::test
