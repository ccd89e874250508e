// The OPC client on the in-process item table: item names, the scheduler's
// read steps and writes, the heartbeat and the value entry of Form1.
#include "fieldbus/opc_client.h"
#include "fieldbus/opc_server.h"
#include "fieldbus/opc_value_entry.h"
#include "fieldbus/plc_link_lost.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "startup/controllers_ini.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"
#include "support/scripted_dialogs.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// The item table, recording every item read and every write in order (item
// name, value written); the station's table keeps no such log.
class RecordingOpcServer : public InProcessOpcServer
{
public:
    // Only handles that still have a name in the table are logged, so a read of an unknown handle
    // leaves no entry.
    QVariant Read(int serverHandle) override
    {
        const QVariant v = InProcessOpcServer::Read(serverHandle);
        if (const QString name = NameOf(serverHandle); !name.isEmpty())
            reads_ << name;
        return v;
    }
    bool Write(int serverHandle, const QVariant& value) override
    {
        const QString name = NameOf(serverHandle);
        const bool ok = InProcessOpcServer::Write(serverHandle, value);
        // A refused write is left out, so the log holds only what reached the table.
        if (ok)
            writes_.append({ name, value });
        return ok;
    }
    const QStringList& Reads() const { return reads_; }
    const QList<std::pair<QString, QVariant>>& Writes() const { return writes_; }
    // Clears the logs only; the item values stay.
    void ClearLog()
    {
        reads_.clear();
        writes_.clear();
    }

private:
    QStringList reads_;
    QList<std::pair<QString, QVariant>> writes_;
};

// One PLC behind the OPC server: 16 outputs, 24 inputs, 4 analog inputs.
QStringList ControllersIni(const QString& prefix, int period, bool array, const QString& analog = QStringLiteral("AI_4"))
{
    // The slot cards fix the block sizes seen in the item names: DO_16 gives two bytes (QB0,2),
    // DI_24 three (IB0,3) and AI_4 four words (IW256,4).
    return { "[COMMON]", "NumControllers=1", "MaxNumSlots=3", "MaxNumChannInSlot=32", "LitlEndian=True",
        "OPC_Enable=True", "Time_Read_Moto=0", "OPC_Name=Plc.Server.1", "OPC_Connect_Name=" + prefix,
        "OPC_Time_Delay=0", QStringLiteral("OPC_Tag_Array=%1").arg(array ? "True" : "False"),
        "OPC_Tag_Connect_Read=HB_R", "OPC_Tag_ConectWrite=HB_W", "Time_Connect_PLC=6000",
        QStringLiteral("OPC_CallPeriod=%1").arg(period), "OPC_Tag_FD1=FD_1", "[Controller_1]", "Exist=True",
        "Communication=1", "Protocol=0", "IP_addr=", "AddrContr=1", "NumSlots=3", "St_1=DO_16", "St_2=DI_24",
        "St_3=" + analog };
}

// The client, its server and its tables, loaded with one controllers.ini.
struct OpcStation
{
    OpcStation() { test::EnsureCoreApp(); }

    // The order matters: the ini is written, parsed into the table, and only then is the client
    // bound and loaded from that table. Callers set workMode before this call if loading itself
    // should run in demonstration mode.
    void Load(const QString& prefix = QStringLiteral("S7:[PLC]"), int period = 100, bool array = false,
        const QString& analog = QStringLiteral("AI_4"))
    {
        ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/controllers.ini"), ControllersIni(prefix, period, array, analog)));
        ASSERT_TRUE(ReadControllersIni(dir.Path(), table).isEmpty());
        OpcClientWiring w;
        w.controllers = &table;
        w.images = images.get();
        w.server = &server;
        w.linkLost = &lost;
        // Both flags are read through lambdas at call time, so a test can change them after
        // loading.
        w.workMode = [this] { return workMode; };
        w.firstScanCycle = [this] { return firstCycle; };
        lost.show = [this](const QString& label) { labels << label; };
        client.Bind(std::move(w));
        client.Load();
        // With the timer stopped only Ticks() advances the scheduler, even while a test runs the
        // event loop to wait. Clearing the log then drops anything recorded during loading.
        client.timRequest().stop();
        server.ClearLog();
    }
    // Calls the timer handler directly, so no real time passes; the client counts its period once
    // per call.
    void Ticks(int n)
    {
        for (int k = 0; k < n; ++k)
            client.timRequest_Timer();
    }
    QString P() const { return table.OPC_Connect_Name; }

    test::TempStation dir;
    ControllerTable table;
    std::unique_ptr<Images> images = std::make_unique<Images>();
    RecordingOpcServer server;
    PlcLinkLost lost;
    // Declared after the table, images, server and link-lost window it is bound to, so it is
    // destroyed before them.
    frmOPCClientInside client;
    bool workMode = true;
    bool firstCycle = false;
    QStringList labels;
};

// Keeping the station apart from the fixture lets a test build further stations beside its own, as
// the prefix and heartbeat period tests do.
class OpcLink : public ::testing::Test, public OpcStation
{
};

TEST_F(OpcLink, ItemNamesFollowThePrefix)
{
    Load();
    EXPECT_EQ(server.ProgId(), QStringLiteral("Plc.Server.1"));
    EXPECT_EQ(server.Group(), QStringLiteral("I7000"));
    EXPECT_EQ(table.OpcItemNames[0], P() + "IB0,3");
    EXPECT_EQ(table.OpcItemNames[2], P() + "QB0,2");
    EXPECT_EQ(client.BitItem(3, 5), P() + "QX3.5");
    EXPECT_EQ(client.MarkerItem(7), P() + "MB7");

    // The same configuration under another prefix switches from S7 addresses to tag names: byte 3,
    // bit 5 turns from QX3.5 into DO1[3].5.
    OpcStation named;
    named.Load(QStringLiteral("PLC!"));
    EXPECT_EQ(named.table.OpcItemNames[0], QStringLiteral("PLC!DI1"));
    EXPECT_EQ(named.client.BitItem(3, 5), QStringLiteral("PLC!DO1[3].5"));
}

// The step counter starts at -10, then runs 0 to 15 in a loop. Step 0 reads the outputs back,
// while steps 6 and 12 take the analog and input blocks in turn, so with two such blocks the order
// goes on from one cycle to the next.
TEST_F(OpcLink, ReadStepsSpreadTheBlocksOverSixteenTicks)
{
    Load();
    server.SetValue(P() + "QB0,2.0", 0x81);
    server.SetValue(P() + "QB0,2.1", 0x02);
    server.SetValue(P() + "IW256,4.3", 70000);  // the low 16 bits, signed
    Ticks(10);  // steps -10..-1
    EXPECT_TRUE(server.Reads().isEmpty());
    Ticks(1);  // step 0: the output read-back, element by element
    EXPECT_EQ(server.Reads(), QStringList({ P() + "QB0,2.0", P() + "QB0,2.1" }));
    // The first byte is the low one: 0x02 * 256 + 0x81 = 0x0281.
    EXPECT_EQ(images->InputWords.At(0, 0), 0x0281);
    server.ClearLog();
    Ticks(6);  // steps 1..5 nothing, step 6 the analog block first
    EXPECT_EQ(server.Reads(), QStringList({ P() + "IW256,4.0", P() + "IW256,4.1", P() + "IW256,4.2", P() + "IW256,4.3" }));
    // 70000 - 65536 = 4464, which fits the signed 16-bit cell.
    EXPECT_EQ(images->AnalogInputs.At(0, 2, 3), qint16(70000 & 0xFFFF));
    server.ClearLog();
    Ticks(6);  // step 12: the inputs
    EXPECT_EQ(server.Reads(), QStringList({ P() + "IB0,3.0", P() + "IB0,3.1", P() + "IB0,3.2" }));
    server.ClearLog();
    Ticks(3 + 1 + 6);  // steps 13..15, 0 (the read-back), then 6 again: now the inputs
    QStringList reads = server.Reads();
    // At 100 ms the heartbeat is checked on tick 31, which is step 4 of the second cycle and falls
    // among these ten ticks (24 to 33).
    reads.removeAll(P() + "HB_R");  // the heartbeat's check came in between
    EXPECT_EQ(reads, QStringList({ P() + "QB0,2.0", P() + "QB0,2.1", P() + "IB0,3.0", P() + "IB0,3.1", P() + "IB0,3.2" }));
    // Every item went out of the group again.
    EXPECT_EQ(server.Count(), 0);

    // A write restarts the cycle at step 1.
    table.OpcMarkerWrites << QStringLiteral("7,12");
    // ReadStep() gives the step the next tick will run. It stood at 7, so without the restart it
    // would now be 8. The entry "7,12" is marker byte 7 and its value, which reaches the server as
    // text.
    Ticks(1);
    EXPECT_EQ(client.ReadStep(), 1);
    EXPECT_EQ(server.Value(P() + "MB7"), QVariant(QStringLiteral("12")));
}

TEST_F(OpcLink, TheServersWaitRunsOnATimerAndHoldsTheNextTicks)
{
    Load();
    // Set after loading, so this also relies on the client taking the delay from the table when an
    // exchange runs.
    table.OPC_Time_Delay = 30;
    Ticks(11);  // step 0 adds the first item and waits
    EXPECT_TRUE(client.Busy());
    EXPECT_TRUE(server.Reads().isEmpty());
    Ticks(5);  // held: no step advances while the exchange runs
    EXPECT_EQ(client.ReadStep(), 1);
    // Waiting runs the event loop, which lets the delay timer fire. The request timer is stopped,
    // so the exchange begun at step 0 is all that moves on.
    ASSERT_TRUE(test::WaitFor([&] { return !client.Busy(); }, test::EventWaitMs));
    EXPECT_EQ(server.Reads(), QStringList({ P() + "QB0,2.0", P() + "QB0,2.1" }));
}

TEST_F(OpcLink, ArrayModeReadsOneItemAndAnEmptyBlockIsNotRead)
{
    Load(QStringLiteral("S7:[PLC]"), 100, true, QStringLiteral("NO"));
    // In array mode the whole block is one item holding a list, without the ".0" and ".1"
    // suffixes. The first element is again the low byte, so { 1, 2 } gives 0x0201.
    server.SetValue(P() + "QB0,2", QVariantList { 1, 2 });
    Ticks(11);
    EXPECT_EQ(server.Reads(), QStringList { P() + "QB0,2" });
    EXPECT_EQ(images->InputWords.At(0, 0), 0x0201);
    server.ClearLog();
    Ticks(6);  // step 6 would read the analog block, which has no word
    EXPECT_TRUE(server.Reads().isEmpty());
}

TEST_F(OpcLink, HeartbeatEveryThreeSecondsWhateverThePeriod)
{
    for (int period : { 100, 70 }) {
        SCOPED_TRACE(period);
        // Each period gets its own station, so the heartbeat count starts from zero.
        OpcStation t;
        t.Load(QStringLiteral("S7:[PLC]"), period);
        t.server.SetValue(t.P() + "HB_R", 0);
        int ticks = 0;
        // At 100 ms, tick 30 reaches exactly 3000 and tick 31 checks. At 70 ms, 42 ticks make only
        // 2940, so tick 43 reaches 3010 and tick 44 checks. The limit of 100 ends the loop if no
        // check ever comes.
        while (!t.server.Reads().contains(t.P() + "HB_R") && ticks < 100) {
            t.Ticks(1);
            ++ticks;
        }
        // Counted up to 3000 ms, checked at the next tick: 3.1 s at 100 ms, 3.08 s at 70 ms.
        EXPECT_EQ(ticks, 3000 / period + (3000 % period ? 2 : 1));
        EXPECT_EQ(t.client.OpcLastHeartbeat(), 0);  // the first value is only remembered
        EXPECT_TRUE(t.server.Writes().isEmpty());
    }
}

TEST_F(OpcLink, HeartbeatEchoesChangesIgnoresOtherValuesAndReportsAStop)
{
    Load();
    const QString read = P() + "HB_R";
    server.SetValue(read, 1);
    // The tags are passed bare and the client adds the prefix. Calling the check directly stands
    // for one 3000 ms interval each time, without any ticks.
    client.OPCReadWriteCheckConect("HB_R", "HB_W");
    EXPECT_EQ(client.OpcLastHeartbeat(), 1);
    // A value other than 0 and 1 counts neither as a change nor as a standstill: the remembered
    // value stays 1 and the no-change time stays 0.
    server.SetValue(read, 2);
    client.OPCReadWriteCheckConect("HB_R", "HB_W");
    EXPECT_EQ(client.OpcLastHeartbeat(), 1);
    EXPECT_EQ(client.OpcNoChangeMs(), 0);
    EXPECT_EQ(server.Count(), 0) << "the item is removed whatever it read";
    server.SetValue(read, 0);
    client.OPCReadWriteCheckConect("HB_R", "HB_W");
    EXPECT_TRUE(client.OpcLinkOk());
    EXPECT_EQ(server.Value(P() + "HB_W").toInt(), 0);
    EXPECT_EQ(server.Count(), 0);
    // Unchanged: 3000 ms a check; the window once past Time_Connect_PLC (6000).
    client.OPCReadWriteCheckConect("HB_R", "HB_W");
    client.OPCReadWriteCheckConect("HB_R", "HB_W");
    EXPECT_TRUE(labels.isEmpty());
    // The count goes 3000, 6000, 9000. Exactly 6000 is not yet past the limit, so the third check
    // opens the window.
    client.OPCReadWriteCheckConect("HB_R", "HB_W");
    EXPECT_EQ(labels, QStringList { "Утеряна связь с PLC" });
    EXPECT_FALSE(client.OpcLinkOk());
    // The window's check closes it once the tag moves again.
    lost.Timer1_Timer();
    EXPECT_TRUE(lost.IsOpen());
    server.SetValue(read, 1);
    // No client check runs in between, so it is the window's own timer that leads to the tag being
    // read. Closing leaves the remembered heartbeat at -1 rather than at the 1 just read.
    lost.Timer1_Timer();
    EXPECT_FALSE(lost.IsOpen());
    EXPECT_EQ(client.OpcLastHeartbeat(), -1);
}

TEST_F(OpcLink, BitWriteOfTheFirstScanCycleWaitsForItsEnd)
{
    Load();
    firstCycle = true;
    // The entry is byte, bit, value, so "3,5,1" sets QX3.5 to 1. During the first scan cycle it
    // stays in the queue instead of being dropped.
    table.OpcBitWrites << QStringLiteral("3,5,1");
    Ticks(1);
    EXPECT_TRUE(server.Writes().isEmpty());
    EXPECT_EQ(table.OpcBitWrites.size(), 1);
    firstCycle = false;
    Ticks(1);
    EXPECT_EQ(server.Value(P() + "QX3.5").toInt(), 1);
    EXPECT_TRUE(table.OpcBitWrites.isEmpty());
    // A bit write restarts the read cycle just as a marker write does.
    EXPECT_EQ(client.ReadStep(), 1);
}

TEST_F(OpcLink, DemonstrationModeReadsAndWritesNothing)
{
    workMode = false;
    Load();
    table.OpcBitWrites << QStringLiteral("3,5,1");
    // Forty ticks cover the ten lead-in steps, a whole cycle of sixteen and tick 31, where the
    // heartbeat would be checked.
    Ticks(40);
    EXPECT_TRUE(server.Reads().isEmpty());
    EXPECT_TRUE(server.Writes().isEmpty());
}

TEST_F(OpcLink, ValueEntryWritesSixteenBitValuesToTheInverterTag)
{
    Load();
    test::ScriptedDialogService dialogs;
    OpcValueEntry entry { dir.Path(), &table, true, &client, &dialogs };
    // The inverter number "1" selects the tag that OPC_Tag_FD1 names, FD_1. No tick runs before
    // the value is checked, so the entry writes straight through the client and not by the
    // scheduler's queues.
    EXPECT_EQ(entry.Ok(QStringLiteral("1"), QStringLiteral("32767")), OpcValueEntryResult::Written);
    EXPECT_EQ(server.Value(P() + "FD_1").toInt(), 32767);
    // 32768 and -32769 are the first values outside the signed 16-bit range on either side; empty
    // and non-numeric text is refused with the same message.
    for (const char* text : { "32768", "-32769", "", "abc" }) {
        dialogs.Clear();
        EXPECT_EQ(entry.Ok(QStringLiteral("1"), QString::fromLatin1(text)), OpcValueEntryResult::Refused) << text;
        EXPECT_EQ(dialogs.Texts(), QStringList { "Недопустимое значение" }) << text;
    }
    // The refused entries left the last good value in place.
    EXPECT_EQ(server.Value(P() + "FD_1").toInt(), 32767);
    entry.workMode = false;
    EXPECT_EQ(entry.Ok(QStringLiteral("1"), QStringLiteral("5")), OpcValueEntryResult::NewButton);
}

}  // namespace
}  // namespace granary
