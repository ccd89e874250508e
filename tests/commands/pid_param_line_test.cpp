// The PID parameter dialog on a real line: the station's serial port code on
// one end of a pseudo-terminal, the test playing the regulator's controller on
// the other with the acknowledgement and the value answer.
#include "commands/pid_param_dialog.h"
#include "link/controller_frame.h"
#include "link/controller_link.h"
#include "support/plant_fixture.h"
#include "support/pty_pair.h"
#include "support/temp_station.h"
#include "support/test_app.h"

#include <QDeadlineTimer>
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
        TestApp();
        ASSERT_TRUE(pty.IsValid());
        ASSERT_TRUE(
            dir.WriteText(QStringLiteral("comports.ini"), QStringLiteral("[COM]\r\n1=") + pty.SlaveName() + "\r\n"));
        Settings& s = plant.settings;
        s.WorkModeValue = 1;
        s.WorkMode = true;
        s.ControllerComPort = 1;
        s.ControllerCount = 8;
        EquipRecord& eq = plant.AddItem(Regulator, 12, 42);
        eq.Name = QStringLiteral("ПИД 1").leftJustified(32);
        eq.Chan[0] = { 0, 5, 2, 3 };
        ASSERT_TRUE(link.OpenPort(1, QStringLiteral("115200,n,8,1")));
        ctx.link = &link;
        ctx.sendFrame = [this](std::span<const int> f) { link.SendFrame(f); };
    }

    // What the controller reads from the line until `size` bytes came.
    QByteArray Received(qsizetype size)
    {
        QByteArray got;
        QDeadlineTimer deadline(3000);
        while (got.size() < size && !deadline.hasExpired()) {
            link.TxTimerTick();
            QTest::qWait(5);
            got += pty.ReadAvailable();
        }
        return got;
    }

    PtyPair pty;
    TempStation dir;
    PlantFixture plant { Regulator };
    qint16 curEquipIndex = Regulator;
    ControllerLink link { plant.settings, plant.tables, curEquipIndex, plant.clock, dir.Path() };
    PlantContext ctx = plant.Context();
};

TEST_F(PidParamLine, ParameterReadIsAcknowledgedFetchedAndShown)
{
    PidParamLogic pid(ctx, link.PidDialog);
    pid.Form_Load(Regulator);
    pid.optPar_Click(1);  // the proportional factor, a single
    pid.cmdRecieve_Click();
    EXPECT_EQ(Received(18), "str" + WithChecksums(QByteArray::fromHex("0508000c110900020103030200")));

    // The acknowledgement starts the fetch half a second later.
    ASSERT_TRUE(pty.Write(FromController(5, 12, 17, QByteArray(1, '\x09'))));
    EXPECT_EQ(Received(11), "str" + WithChecksums(QByteArray::fromHex("0501000c1209")));

    // The value answer: 1.5 least significant byte first.
    ASSERT_TRUE(pty.Write(FromController(5, 12, 18, QByteArray::fromHex("0900020103") + QByteArray::fromHex("0000c03f"))));
    QDeadlineTimer deadline(3000);
    while (pid.Exchange().txtParam[1].isEmpty() && !deadline.hasExpired())
        QTest::qWait(5);
    EXPECT_EQ(pid.Exchange().txtParam[1], QStringLiteral("1,5"));
}

}  // namespace
}  // namespace granary::test
