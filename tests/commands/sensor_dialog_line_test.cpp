// The sensor dialog's controller work on a real line: the station's serial
// port code on one end of a pseudo-terminal, the test playing the controller
// on the other with its "OK" answer, the write acknowledgement and the period
// answer; the sensor files and the notice are real files of a station folder.
#include "commands/sensor_dialog.h"
#include "exchange/news_file.h"
#include "interlocks/sensor_files.h"
#include "link/controller_frame.h"
#include "link/controller_link.h"
#include "support/event_wait.h"
#include "support/plant_fixture.h"
#include "support/pty_pair.h"
#include "support/temp_station.h"
#include "support/test_app.h"

#include <QFile>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int Elevator = 300;  // its number fills two bytes of the write frame

QByteArray Le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A controller's frame as it arrives on the line: preamble, header, data, checks.
QByteArray FromController(int node, int type, int cmd, const QByteArray& data)
{
    QByteArray b;
    for (int v : { 0, int(data.size()), node, type, cmd })
        b.append(char(v));
    return "str" + WithChecksums(b + data);
}

class SensorDialogLine : public ::testing::Test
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
        s.StationNumber = 2;
        s.ProjectBase = dir.FilePath(QStringLiteral("DATA/elev"));
        s.CommutPath = dir.FilePath(QStringLiteral("COMMUT")) + QLatin1Char('/');
        ASSERT_TRUE(dir.MakeDir(QStringLiteral("DATA")));
        ASSERT_TRUE(dir.MakeDir(QStringLiteral("COMMUT")));
        plant.AddItem(Elevator, 1, 15).Name = QStringLiteral("Нория 1").leftJustified(32);
        LoadSensorTables(s.ProjectBase, plant.tables.EquipCount, plant.tables.Sensors);
        plant.tables.Sensors.Saver = MakeSensorSaver(
            s.ProjectBase, [](const QString&) {}, [this](int e) { PostNews(plant.settings, 1, 0, qint16(e)); });
        SensorRecord r = MakeBlankSensor();
        r.Kind = 4;
        r.Addr[0] = { 0, 3, 2, 5 };
        r.ChatterTime = 60;
        r.NoOperationTime = 4000;
        *plant.tables.Sensors.At(Elevator, 0) = r;
        ASSERT_TRUE(link.OpenPort(1, QStringLiteral("115200,n,8,1")));
        ctx.link = &link;
        ctx.sendFrame = [this](std::span<const int> f) { link.SendFrame(f); };
    }

    // The next queued frame on the line, as the controller reads it.
    QByteArray Sent(qsizetype size)
    {
        link.TxTimerTick();
        QByteArray got;
        // A short read shows in the caller's comparison.
        (void)QTest::qWaitFor([&] { return (got += pty.ReadAvailable()).size() >= size; }, EventWaitMs);
        return got;
    }

    bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, EventWaitMs); }

    SensorRecord Stored() const
    {
        QFile sen(plant.settings.ProjectBase + QStringLiteral(".sen"));
        if (!sen.open(QIODevice::ReadOnly) || !sen.seek((SensorRecordNumber(Elevator, 0) - 1) * SensorFileRecordSize))
            return {};
        return UnpackSensorRecord(sen.read(SensorFileRecordSize)).value_or(SensorRecord {});
    }

    PtyPair pty;
    TempStation dir;
    PlantFixture plant { Elevator };
    qint16 curEquipIndex = Elevator;
    ControllerLink link { plant.settings, plant.tables, curEquipIndex, plant.clock, dir.Path() };
    PlantContext ctx = plant.Context();
};

TEST_F(SensorDialogLine, ReadWriteAndPeriodOfAPeriodSensorThroughTheController)
{
    SensorDialogLogic d(ctx, link.SensorDialog, Elevator);
    d.Open();
    d.Form_KeyDown('D', true);

    // The read goes out; the controller answers with other times.
    d.cmdSave_Click();
    EXPECT_EQ(Sent(12).toHex(' '), QByteArray("73 74 72 03 02 00 02 0a 02 05 0e 18"));
    ASSERT_TRUE(pty.Write(FromController(3, 2, 10, QByteArray("OK") + QByteArray(2, '\0') + Le32(75) + Le32(5000))));
    ASSERT_TRUE(WaitFor([&] { return link.SensorDialog.txtChatter.Enabled; }));
    EXPECT_EQ(link.SensorDialog.txtChatter.Text, QStringLiteral("75"));
    EXPECT_EQ(Stored().ChatterTime, 75);
    EXPECT_EQ(Stored().NoOperationTime, 5000);
    EXPECT_EQ(dir.ReadBytes(QStringLiteral("COMMUT/news.bin")).left(NewsRecordSize), NewsRecord(2, 1, 0, Elevator));

    // The write goes out with the typed times and is acknowledged, then committed.
    d.SetChatterText(QStringLiteral("4464"));
    d.cmdDebug_Put_Click();
    EXPECT_EQ(Sent(26).toHex(' '),
        QByteArray("73 74 72 03 10 00 02 08 2c 01 03 02 05 04 01 00 01 70 11 88 13 00 00 b1 7f 27"));
    EXPECT_FALSE(link.SensorDialog.txtChatter.Enabled);
    ASSERT_TRUE(pty.Write(FromController(3, 15, 0, QByteArray("\x02\x08", 2))));
    ASSERT_TRUE(WaitFor([&] { return link.SensorDialog.SensorEditReload; }));
    EXPECT_EQ(Stored().ChatterTime, 4464);
    EXPECT_EQ(Sent(11).toHex(' '), QByteArray("73 74 72 03 01 00 02 25 00 25 2b"));

    // The tick takes the written times into the working copy and asks for the period.
    d.timSensStat_Timer();
    EXPECT_EQ(d.WorkingCopy().ChatterTime, 4464);
    EXPECT_EQ(Sent(12).toHex(' '), QByteArray("73 74 72 03 02 00 04 41 02 05 43 51"));
    ASSERT_TRUE(pty.Write(FromController(3, 4, 65, QByteArray(1, '\0') + Le32(37))));
    ASSERT_TRUE(WaitFor([&] { return link.SensorDialog.SensorStatReady; }));
    d.timSensStat_Timer();
    EXPECT_EQ(d.View().txtFlPeriod.Text, QStringLiteral("370"));
}

}  // namespace
}  // namespace granary::test
