/*
 * Writes small controllers.ini texts into a temporary station folder, reads them into a
 * ControllerTable and checks the slots, I/O maps, request templates, OPC item names and fault
 * texts that result. The helper functions build the text, and the fixture's Read saves and parses
 * it in one step. An empty returned string means success, and a fault comes back as a message with
 * the file's path. The fixture's table lives for a whole test and a read does not clear it first,
 * so tests put in a new one where values from an earlier read would mislead.
 */
#include "startup/controllers_ini.h"

#include "support/scripted_dialogs.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// controllers.ini of the controller network with the given controller sections.
QString NetworkCommon(int controllers)
{
    // OPC_Enable=False selects the controller network path, which reads without the OPC_ keys that
    // OpcCommon adds.
    return QStringLiteral("[COMMON]\nNumControllers=%1\nMaxNumSlots=6\nMaxNumChannInSlot=16\n"
                          "LitlEndian=True\nOPC_Enable=False\nTime_Read_Moto=10\nTime_Connect_PLC=3000\n")
        .arg(controllers);
}

QString OpcCommon(int controllers, const QString& connectName)
{
    // The number is filled in first and the connect name last, so a percent sign in the name is
    // not taken for a marker.
    return QStringLiteral("[COMMON]\nNumControllers=%1\nMaxNumSlots=8\nMaxNumChannInSlot=8\n"
                          "LitlEndian=0\nOPC_Enable=true\nTime_Read_Moto=5\nOPC_Name=Srv\n"
                          "OPC_Connect_Name=%2\nOPC_Time_Delay=20\nOPC_Tag_Array=False\n"
                          "Time_Connect_PLC=1000\n")
        .arg(controllers)
        .arg(connectName);
}

QString Section(int n, const QString& body)
{
    // The body is joined after arg() has run, so its text is not searched for markers.
    return QStringLiteral("[Controller_%1]\n").arg(n) + body;
}

// Ends in a line break so that NumSlots and St_ lines can follow directly. Tests swap "Protocol=0"
// and "Port=0" with replace(), which changes nothing and reports nothing if this spelling is
// altered. There is no Exist key, which counts as present.
const QString PlainController = QStringLiteral("Communication=1\nProtocol=0\nIP_addr=\nPort=0\nConnecToPlc=False\n");

class ControllersIniTest : public ::testing::Test
{
protected:
    // The write is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value; a failed write is reported and the read still runs.
    QString Read(const QString& ini)
    {
        EXPECT_TRUE(station.WriteText(QStringLiteral("DATA/controllers.ini"), ini));
        return ReadControllersIni(station.Path(), *table);
    }
    // The same text serves for every kind of fault, so it tells which file is wrong but not which
    // key.
    QString FaultText() const { return QStringLiteral("Ошибка в файле ") + station.FilePath("DATA/controllers.ini"); }

    test::TempStation station;
    // Held by pointer so that a test can swap in a table with its initial values between reads.
    std::unique_ptr<ControllerTable> table = std::make_unique<ControllerTable>();
};

TEST_F(ControllersIniTest, NetworkPathFillsSlotsMapsAndTemplates)
{
    // Controller 1 mixes the slot kinds, with two DI cards apart from each other to show running
    // positions. Controller 2 has Protocol=4 and so gets the Modbus TCP request templates.
    const QString ini = NetworkCommon(2)
        + Section(1, PlainController + "NumSlots=6\nSt_1=DI_16\nSt_2=DO_12\nSt_3=AI_4\nSt_4=AO_8\nSt_5=NO\nSt_6=DI_4\n")
        + Section(2,
            "Exist=false\nCommunication=3\nProtocol=4\nIP_addr=  192.168.100.200:502  \nPort=502\n"
            "ConnecToPlc=True\nContolPlc=2\nCardPlc=1\nChanPlc=3\nContolScada=2\nCardScada=2\nChanScada=1\n"
            "AddrContr=7\nNumSlots=3\nSt_1=DI_300\nSt_2=DO_8\nSt_3=AI_2,6\n");
    ASSERT_EQ(Read(ini), QString());

    const ControllerTable& t = *table;
    EXPECT_EQ(t.MaxNumSlots, 6);
    EXPECT_EQ(t.MaxNumChannInSlot, 16);
    EXPECT_TRUE(t.LitlEndian);
    EXPECT_FALSE(t.OPC_Enable);
    EXPECT_EQ(t.Time_Connect_PLC, 3000);
    EXPECT_EQ(t.TimeOut_SwOffMin, 1500);  // optional key missing
    // One controller with Protocol=4 is enough to set this for the whole table; controller 1 has
    // Protocol=0.
    EXPECT_TRUE(t.ModbusTcpWanted);

    const ControllerRecord& c1 = t[0];
    EXPECT_TRUE(c1.Exist);
    // The address has a fixed width of 15, so an empty one is 15 spaces and not an empty string.
    EXPECT_EQ(c1.IP_addr, QString(15, QLatin1Char(' ')));
    EXPECT_EQ(c1.DiSlots, 2);
    // Sum over both DI cards: 16 + 4.
    EXPECT_EQ(c1.DiChannels, 20);
    EXPECT_EQ(c1.DoChannels, 12);
    EXPECT_EQ(c1.AiChannels, 4);
    EXPECT_EQ(c1.AoSlots, 0);  // no analog outputs on the controller network
    EXPECT_EQ(c1.Slots[3].Kind, SlotNone);
    // The AO_8 slot keeps its channel count although its kind is dropped to none.
    EXPECT_EQ(c1.Slots[3].Channels, 8);
    EXPECT_EQ(c1.Slots[4].Kind, SlotNone);
    EXPECT_EQ(c1.Slots[5].Kind, SlotDi);
    // Base counts the channels of the same kind in earlier slots: only DI_16 comes before, so the
    // second DI card starts at 16.
    EXPECT_EQ(c1.Slots[5].Base, 16);
    // DI bytes: slot 1 two bytes at 0 and 1, slot 6 one byte at 2.
    EXPECT_EQ(t.ModbusDiMap[0][1], (IoMapRecord { 0, 0, 1 }));
    // A map record holds controller, slot and position within the slot, all counted from 0. Byte 2
    // is therefore the first byte of slot 6 on controller 1.
    EXPECT_EQ(t.ModbusDiMap[0][2], (IoMapRecord { 0, 5, 0 }));
    EXPECT_EQ(t.SlotByteBase[0][5], 2);
    EXPECT_EQ(t.ModbusDoMap[0][1], (IoMapRecord { 0, 1, 1 }));  // 12 outputs need two bytes
    // Analog maps have one place for each channel, not for each byte.
    EXPECT_EQ(t.ModbusAiMap[0][3], (IoMapRecord { 0, 2, 3 }));
    EXPECT_EQ(c1.DiRequest, (std::array<quint8, 7> {}));  // only Modbus TCP controllers get templates

    // Lower-case "false" is not the word that marks a controller absent.
    const ControllerRecord& c2 = t[1];
    EXPECT_TRUE(c2.Exist);
    EXPECT_EQ(c2.IP_addr, QStringLiteral("192.168.100.200"));  // cut to 15
    EXPECT_EQ(c2.ChanScada, 1);
    EXPECT_EQ(c2.AddrContr, 7);
    // The comma is the decimal mark and the count is rounded, not truncated: 2.6 becomes 3.
    EXPECT_EQ(c2.AiChannels, 3);  // "2,6" in the station's number format
    // Laid out as unit, Modbus function, start address and quantity, high byte first: 300 inputs
    // are 0x012C, that is 1 * 256 + 44. The first byte is 1 although AddrContr is 7.
    EXPECT_EQ(c2.DiRequest, (std::array<quint8, 7> { 1, 2, 0, 0, 0x01, 0x2C, 0 }));
    // Function 1 reads coils, and the quantity counts the 8 outputs, not their single byte.
    EXPECT_EQ(c2.DoRequest, (std::array<quint8, 7> { 1, 1, 0, 0, 0, 8, 0 }));
    // Function 4 reads input registers, one for each of the 3 rounded channels.
    EXPECT_EQ(c2.AiRequest, (std::array<quint8, 7> { 1, 4, 0, 0, 0, 3, 0 }));
    // Map positions restart for every controller.
    EXPECT_EQ(t.ModbusDiMap[1][37], (IoMapRecord { 1, 0, 37 }));
    // The 300 inputs before it fill 38 bytes, 0 to 37, yet the DO card starts at 0 because inputs
    // and outputs are counted apart.
    EXPECT_EQ(t.SlotByteBase[1][1], 0);
}

TEST_F(ControllersIniTest, OpcPathHoldsEveryChannelAndNamesItems)
{
    const QString body = QStringLiteral("Exist=1\nCommunication=0\nProtocol=0\nIP_addr=\nAddrContr=0\n");
    // The middle controller has a DI_8 card that would take one byte if it were read, so the
    // positions of controller 3 show whether it was really skipped.
    const QString ini = OpcCommon(3, QStringLiteral("S7:[PLC]"))
        + Section(1, body + "NumSlots=4\nSt_1=DI_4\nSt_2=DI_12\nSt_3=AO_8\nSt_4=AI_2\n")
        + Section(2, QStringLiteral("Exist=\nNumSlots=1\nSt_1=DI_8\n")) +  // skipped on this path
        Section(3, body + "NumSlots=3\nSt_1=DI_20\nSt_2=DO_4\nSt_3=AI_3\n");
    ASSERT_EQ(Read(ini), QString());

    const ControllerTable& t = *table;
    EXPECT_FALSE(t[1].Exist);
    // This number returns as the start address in the analog item name checked below.
    EXPECT_EQ(t.AnalogShift, 256);
    EXPECT_EQ(t.OPC_CallPeriod, 100);
    // A 4-input card keeps its byte: 1 + 2 bytes, then 3 bytes for 20 inputs.
    EXPECT_EQ(t.OpcDiMap[0], (IoMapRecord { 0, 0, 0 }));
    EXPECT_EQ(t.OpcDiMap[2], (IoMapRecord { 0, 1, 1 }));
    // Controller 3 starts at plant byte 3, so byte 5 is the third byte of its 20-input card.
    EXPECT_EQ(t.OpcDiMap[5], (IoMapRecord { 2, 0, 2 }));
    // Unlike the Modbus maps, OPC positions run on from controller to controller: 1 + 2 bytes from
    // controller 1 and none from the skipped one.
    EXPECT_EQ(t.SlotByteBase[2][0], 3);
    EXPECT_EQ(t.OpcDoMap[0], (IoMapRecord { 2, 1, 0 }));
    EXPECT_EQ(t.OpcAoMap[0], (IoMapRecord { 0, 2, 0 }));
    EXPECT_EQ(t[0].AoChannels, 8);
    // AI channels run on over the plant.
    EXPECT_EQ(t.OpcAiMap[2], (IoMapRecord { 2, 2, 0 }));
    EXPECT_EQ(t.AiCount, 5);
    EXPECT_EQ(t.DiByteCount, 6);
    // Four outputs still take a whole byte.
    EXPECT_EQ(t.DoByteCount, 1);
    // The connect name is the prefix, followed by the start byte and the number of bytes, here the
    // 6 of DiByteCount.
    EXPECT_EQ(t.OpcItemNames[0], QStringLiteral("S7:[PLC]IB0,6"));
    // The analog output item stays unnamed although controller 1 has an AO_8 card.
    EXPECT_EQ(t.OpcItemNames[1], QString());
    EXPECT_EQ(t.OpcItemNames[2], QStringLiteral("S7:[PLC]QB0,1"));
    // The length counts channels, 2 + 3 over the two controllers.
    EXPECT_EQ(t.OpcItemNames[3], QStringLiteral("S7:[PLC]IW256,5"));
    EXPECT_FALSE(t.ModbusTcpWanted);

    auto named = std::make_unique<ControllerTable>();
    ASSERT_TRUE(station.WriteText(
        "DATA/controllers.ini", OpcCommon(1, "Area!") + Section(1, body + "NumSlots=1\nSt_1=AI_1\n")));
    ASSERT_EQ(ReadControllersIni(station.Path(), *named), QString());
    // Another connect name gives another form of item: the prefix is kept, but the start address
    // 256 is gone.
    EXPECT_EQ(named->OpcItemNames[3], QStringLiteral("Area!AI1"));
    // A kind without channels gets no item name.
    EXPECT_EQ(named->OpcItemNames[0], QString());
}

TEST_F(ControllersIniTest, FaultStopsReadingAndKeepsWhatWasRead)
{
    struct Case
    {
        const char* name;
        QString ini;
    };
    // Ends right after "St_1=", so each case supplies only the slot's value.
    const QString slotsOf = PlainController + "NumSlots=1\nSt_1=";
    // All 65 sections are written and marked absent, so only the number of controllers can cause
    // the fault.
    QString sixtyFive = NetworkCommon(65);
    for (int n = 1; n <= 65; ++n)
        sixtyFive += Section(n, QStringLiteral("Exist=False\n"));
    // All 65 St_ keys are written, so a missing key cannot be the cause.
    QString manySlots = NetworkCommon(1) + Section(1, PlainController + "NumSlots=65\n");
    for (int k = 1; k <= 65; ++k)
        manySlots += QStringLiteral("St_%1=NO\n").arg(k);
    // Controllers 1 to 32 are absent, which makes the slot of controller 33 the first one read.
    // The same DI_8 is accepted on controller 3 in PresenceRulesAndEarlyEnd, so the position is
    // what fails here.
    QString controller33 = NetworkCommon(33);
    for (int n = 1; n <= 32; ++n)
        controller33 += Section(n, QStringLiteral("Exist=False\n"));
    controller33 += Section(33, slotsOf + "DI_8\n");
    // DI_2064 needs 2064 / 8 = 258 bytes, and AI_40000 lies above 32767, the largest signed 16-bit
    // number. The first case must stay first, because it is read again by index after the loop.
    const Case cases[] = {
        { "missing LitlEndian", "[COMMON]\nNumControllers=1\nMaxNumSlots=4\nMaxNumChannInSlot=8\nOPC_Enable=False\n" },
        { "slot without count", NetworkCommon(1) + Section(1, slotsOf + "DI\n") },
        { "slot count not a number", NetworkCommon(1) + Section(1, slotsOf + "DO_x\n") },
        { "missing slot key", NetworkCommon(1) + Section(1, PlainController + "NumSlots=1\n") },
        { "Modbus TCP with 300 AI",
            NetworkCommon(1)
                + Section(
                    1, QString(PlainController).replace("Protocol=0", "Protocol=4") + "NumSlots=1\nSt_1=AI_300\n") },
        { "Modbus map past 256", NetworkCommon(1) + Section(1, slotsOf + "DI_2064\n") },
        { "65 controllers", sixtyFive },
        { "65 slots", manySlots },
        { "DI slot on controller 33", controller33 },
        { "port not a number", NetworkCommon(1) + Section(1, QString(PlainController).replace("Port=0", "Port=ab")) },
        { "count beyond 16 bits", NetworkCommon(1) + Section(1, PlainController + "NumSlots=1\nSt_1=AI_40000\n") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, so that nothing read by an earlier case can hide or cause a
        // result.
        table = std::make_unique<ControllerTable>();
        EXPECT_EQ(Read(c.ini), FaultText());
        EXPECT_FALSE(table->ModbusTcpWanted);
    }

    // Values assigned before the fault stay; the controller table stays empty.
    table = std::make_unique<ControllerTable>();
    EXPECT_EQ(Read(cases[0].ini), FaultText());
    // The file's 4 differs from the preset 8, so this shows a value that was really read before
    // the fault.
    EXPECT_EQ(table->MaxNumSlots, 4);
    EXPECT_FALSE(table->LitlEndian);
    EXPECT_FALSE((*table)[0].Exist);
}

TEST_F(ControllersIniTest, PresenceRulesAndEarlyEnd)
{
    // No controllers: the presets stay and nothing else is read.
    ASSERT_EQ(Read("[COMMON]\nNumControllers=0\nMaxNumSlots=3\n"), QString());
    EXPECT_EQ(table->NumControllers, 0);
    // The file says 3, but reading ends at the zero count before this key is used.
    EXPECT_EQ(table->MaxNumSlots, 8);
    EXPECT_FALSE(table->OPC_Enable);

    // A Modbus TCP controller without slots is absent but still asks for the link.
    table = std::make_unique<ControllerTable>();
    // Controller 1 announces two slots without any St_ key. The read still succeeds because the
    // rest of an absent controller's section is not used.
    const QString ini = NetworkCommon(3) + Section(1, QStringLiteral("Exist=False\nNumSlots=2\n"))
        + Section(2, QString(PlainController).replace("Protocol=0", "Protocol=4") + "NumSlots=0\n")
        + Section(3, PlainController + "NumSlots=1\nSt_1=DI_8\n");  // no Exist key: present
    ASSERT_EQ(Read(ini), QString());
    EXPECT_FALSE((*table)[0].Exist);
    EXPECT_EQ((*table)[0].NumSlots, 0);
    // NumSlots=0 alone makes it absent; its section has no Exist key.
    EXPECT_FALSE((*table)[1].Exist);
    EXPECT_EQ((*table)[1].DiRequest, (std::array<quint8, 7> {}));
    EXPECT_TRUE((*table)[2].Exist);
    // Only controller 2 has Protocol=4, so the flag can come from nowhere else.
    EXPECT_TRUE(table->ModbusTcpWanted);
}

TEST_F(ControllersIniTest, StartupShowsTheFaultAndGoesOn)
{
    test::ScriptedDialogService dialogs;
    // No file has been written yet. A missing file gets its own message, different from the one
    // for a file with a fault.
    LoadControllersIni(station.Path(), *table, dialogs);
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Texts().at(0),
        QStringLiteral("Отсутствует  файл ") + station.FilePath("DATA/controllers.ini")
            + QStringLiteral("  РАБОТА НЕВОЗМОЖНА!"));
    // Nothing was read, so this is the number a new table starts with.
    EXPECT_EQ(table->NumControllers, 31);

    dialogs.Clear();
    // The keys after MaxNumSlots are missing, so the read fails and the dialog shows the reader's
    // own fault text.
    ASSERT_TRUE(station.WriteText("DATA/controllers.ini", "[COMMON]\nNumControllers=2\nMaxNumSlots=4\n"));
    LoadControllersIni(station.Path(), *table, dialogs);
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Texts().at(0), FaultText());

    dialogs.Clear();
    // Zero controllers is a valid file and must not raise a dialog.
    ASSERT_TRUE(station.WriteText("DATA/controllers.ini", NetworkCommon(0)));
    LoadControllersIni(station.Path(), *table, dialogs);
    EXPECT_EQ(dialogs.Count(), 0);
}

// What a table holds, as text, for comparing two reads of the same file.
QStringList Describe(const ControllerTable& t)
{
    // The I/O maps are not part of this text; the test compares them directly.
    QStringList out { QStringLiteral("common %1 %2 %3 %4 %5 %6 %7 %8 %9")
                          .arg(t.NumControllers)
                          .arg(t.MaxNumSlots)
                          .arg(t.MaxNumChannInSlot)
                          .arg(int(t.LitlEndian))
                          .arg(int(t.OPC_Enable))
                          .arg(t.TimeOut_SwOffMin)
                          .arg(t.Time_Read_Moto)
                          .arg(t.Time_Connect_PLC)
                          .arg(int(t.ModbusTcpWanted)),
        QStringLiteral("opc %1 %2 %3 %4 %5").arg(t.OPC_Name, t.OPC_Connect_Name).arg(t.DiByteCount).arg(t.DoByteCount).arg(t.AiCount),
        t.OpcItemNames[0] + t.OpcItemNames[2] + t.OpcItemNames[3] };
    for (const ControllerRecord& rec : t.Entries) {
        // The brackets make the padding spaces of the address visible when a comparison fails.
        QString line = QStringLiteral("%1 %2 %3 [%4] %5 %6 %7 %8 %9")
                           .arg(int(rec.Exist))
                           .arg(rec.Protocol)
                           .arg(rec.Port)
                           .arg(rec.IP_addr)
                           .arg(rec.NumSlots)
                           .arg(rec.DiChannels)
                           .arg(rec.DoChannels)
                           .arg(rec.AoChannels)
                           .arg(rec.AiChannels);
        for (const SlotRecord& slot : rec.Slots)
            line += QStringLiteral(" %1/%2/%3").arg(slot.Kind).arg(slot.Channels).arg(slot.Base);
        for (quint8 b : rec.DiRequest)
            line += QStringLiteral(" %1").arg(b);
        out << line;
    }
    return out;
}

TEST_F(ControllersIniTest, BytesReadAsTheFile)
{
    const QString body = QStringLiteral("Exist=1\nCommunication=0\nProtocol=0\nIP_addr=\nAddrContr=0\n");
    // Covers the network path, the OPC path, a fault and an empty file. In the fault case slot 1
    // is read before "DO" fails, so partly filled tables must agree too.
    const QString inis[] = {
        NetworkCommon(2) + Section(1, PlainController + "NumSlots=3\nSt_1=DI_16\nSt_2=DO_12\nSt_3=AI_4\n")
            + Section(2, QString(PlainController).replace("Protocol=0", "Protocol=4") + "NumSlots=1\nSt_1=DI_8\n"),
        OpcCommon(2, QStringLiteral("S7:[PLC]")) + Section(1, body + "NumSlots=2\nSt_1=DI_4\nSt_2=AO_8\n")
            + Section(2, body + "NumSlots=1\nSt_1=AI_3\n"),
        NetworkCommon(1) + Section(1, PlainController + "NumSlots=2\nSt_1=DI_8\nSt_2=DO\n"),  // a fault
        QString(),
    };
    const QString path = station.FilePath("DATA/controllers.ini");
    for (const QString& ini : inis) {
        SCOPED_TRACE(ini.toStdString());
        table = std::make_unique<ControllerTable>();
        // Has to run first: it writes the file whose bytes are handed to the second reader below.
        const QString fromFile = Read(ini);
        auto fromBytes = std::make_unique<ControllerTable>();
        // The path is passed along with the bytes because the fault text names the file, and both
        // readers must return the same text.
        EXPECT_EQ(ReadControllersIniBytes(station.ReadBytes("DATA/controllers.ini"), path, *fromBytes), fromFile);
        EXPECT_EQ(Describe(*fromBytes), Describe(*table));
        EXPECT_EQ(fromBytes->ModbusDiMap, table->ModbusDiMap);
        EXPECT_EQ(fromBytes->ModbusDoMap, table->ModbusDoMap);
        EXPECT_EQ(fromBytes->OpcDiMap, table->OpcDiMap);
        EXPECT_EQ(fromBytes->OpcAoMap, table->OpcAoMap);
        EXPECT_EQ(fromBytes->OpcAiMap, table->OpcAiMap);
        EXPECT_EQ(fromBytes->SlotByteBase, table->SlotByteBase);
    }
}

}  // namespace
}  // namespace granary
