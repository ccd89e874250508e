// The Modbus request core and every builder on it: the frames the RTU line
// carries (unit, PDU, CRC low byte first) and the decimal texts of the TCP
// master's queue, byte for byte as the devices and the TCP link expect them.
#include "fieldbus/modbus_request.h"

#include "commands/output_write.h"
#include "fieldbus/frequency_requests.h"
#include "fieldbus/modbus_coil_channel.h"
#include "fieldbus/modbus_gate_pipe_requests.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "fieldbus/modbus_tcp_requests.h"
#include "model/controller_record.h"
#include "model/equip_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace granary {
namespace {

// Fills a single row of the equipment record and leaves the others at their defaults. The row
// matters only to builders that take a row number; the others are given row 0.
EquipRecord Item(int controller, int card, int channel, int row = 0)
{
    EquipRecord eq;
    eq.Chan[static_cast<size_t>(row)].Controller = static_cast<qint16>(controller);
    eq.Chan[static_cast<size_t>(row)].Card = static_cast<qint16>(card);
    eq.Chan[static_cast<size_t>(row)].Channel = static_cast<qint16>(channel);
    return eq;
}

// The queue is the only output looked at, so a refusal shows as an empty queue and not as a return
// value.
struct RtuCase
{
    const char* name;
    std::function<void(ModbusRtuRequests&)> build;
    const char* hex;  // "" when nothing may be queued
};

// A frame reads as unit, function, register or coil, value and CRC: 07 06 0130 0001 499F writes 1
// to register 0x0130 of unit 7. Units 0 and 248 are refused, as is a negative register or command
// and a row number of 12.
TEST(ModbusRequest, RtuBuildersQueueTheDevicesFrames)
{
    // Commands are translated: 255 becomes 1 and 0 becomes 2, while 5 passes unchanged. The coil
    // is card * 16 plus the bit position of the channel mask: card 3 with mask 8 gives 3 * 16 + 3
    // = 51 = 0x33, and card 26 with mask 1 gives 416 = 0x1A0. For MBEquip_OnOffRev, card 307
    // selects register 0x0130 and card 323 register 0x0140; forward is 1, reverse 4, and off is 2
    // whatever the direction.
    const RtuCase cases[] = {
        { "MBNor_OnOff on", [](auto& q) { quint8 c = 255; MBNor_OnOff(q, Item(7, 0, 0), c); }, "070601300001499F" },
        { "MBNor_OnOff off", [](auto& q) { quint8 c = 0; MBNor_OnOff(q, Item(7, 0, 0), c); }, "070601300002099E" },
        { "MBNor_OnOff other value as given", [](auto& q) { quint8 c = 5; MBNor_OnOff(q, Item(7, 0, 0), c); },
            "070601300005485C" },
        { "MBNor_OnOff broadcast refused", [](auto& q) { quint8 c = 255; MBNor_OnOff(q, Item(0, 0, 0), c); }, "" },
        { "MBNor_OnOff device 248 refused", [](auto& q) { quint8 c = 255; MBNor_OnOff(q, Item(248, 0, 0), c); },
            "" },
        { "MotorCOIL_ON_OFF on", [](auto& q) { quint8 c = 1; MotorCOIL_ON_OFF(q, Item(2, 3, 8), c); },
            "02050033FF007C06" },
        { "MotorCOIL_ON_OFF off", [](auto& q) { quint8 c = 0; MotorCOIL_ON_OFF(q, Item(2, 3, 8), c); },
            "0205003300003DF6" },
        { "MotorCOIL_ON_OFF_Chann row 1",
            [](auto& q) { quint8 c = 1; MotorCOIL_ON_OFF_Chann(q, Item(2, 3, 8, 1), 1, c); }, "02050033FF007C06" },
        { "MotorCOIL_ON_OFF_Chann row 12 refused",
            [](auto& q) { quint8 c = 1; MotorCOIL_ON_OFF_Chann(q, Item(2, 3, 8), 12, c); }, "" },
        { "COIL_ON_OFF mask 1", [](auto& q) { COIL_ON_OFF(q, 7, 26, 1, 1); }, "070501A0FF008D82" },
        { "COIL_ON_OFF mask 3, the same coil", [](auto& q) { COIL_ON_OFF(q, 7, 26, 3, 1); },
            "070501A0FF008D82" },
        { "COIL_ON_OFF negative command refused", [](auto& q) { COIL_ON_OFF(q, 7, 26, 1, -1); }, "" },
        { "MBEquip_OnOffRev 307 forward", [](auto& q) { MBEquip_OnOffRev(q, Item(5, 307, 0), 255, 0); },
            "050601300001487D" },
        { "MBEquip_OnOffRev 323 reverse", [](auto& q) { MBEquip_OnOffRev(q, Item(5, 323, 0), 255, 1); },
            "05060140000489A5" },
        { "MBEquip_OnOffRev 323 off", [](auto& q) { MBEquip_OnOffRev(q, Item(5, 323, 0), 0, 1); },
            "05060140000209A7" },
        { "MBEquip_OnOffRev other card writes nothing", [](auto& q) { MBEquip_OnOffRev(q, Item(5, 1, 0), 255, 0); },
            "" },
        { "MBGate_OpenCloseStop open", [](auto& q) { MBGate_OpenCloseStop(q, Item(9, 0, 0), 1); },
            "090602070001F93B" },
        { "MBGate_OpenCloseStopTime", [](auto& q) { MBGate_OpenCloseStopTime(q, Item(9, 0, 0), 2500); },
            "0906020809C40F3B" },
        { "MBTube_Pos", [](auto& q) { MBTube_Pos(q, Item(3, 5, 0), 200); }, "0306000500C899BF" },
        { "MBTube_Pos_StrongCo", [](auto& q) { MBTube_Pos_StrongCo(q, Item(3, 5, 0), 200); },
            "0310000500010240488E93" },
        { "MBTube_Pos_KVDVS", [](auto& q) { MBTube_Pos_KVDVS(q, Item(3, 5, 0), 200); }, "030600050048981F" },
        { "MBTube_Pos negative register refused", [](auto& q) { MBTube_Pos(q, Item(3, -1, 0), 200); }, "" },
    };
    for (const RtuCase& c : cases) {
        // A new queue for each case, so a size of 1 proves that the builder added exactly one
        // frame.
        ModbusRtuRequests queue;
        c.build(queue);
        const QByteArray expected = QByteArray::fromHex(c.hex);
        // An empty expected text means refusal; the case ends here because there is no first item
        // to compare.
        if (expected.isEmpty()) {
            EXPECT_TRUE(queue.Items.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(queue.Items.size(), 1) << c.name;
        EXPECT_EQ(queue.Items[0].toHex().toUpper(), expected.toHex().toUpper()) << c.name;
    }
}

TEST(ModbusRequest, CoreFramesReadsAndWritesOnBothBackends)
{
    // Known frames of a read of holding registers: 01 03 00 00 00 0A C5 CD.
    const auto read = ModbusRead(1, modbus::ReadHoldingRegisters, 0, 10);
    // The builders return an optional, empty when the request is refused, so it is checked before
    // being dereferenced.
    ASSERT_TRUE(read);
    EXPECT_EQ(FrameModbusRtu(*read).toHex().toUpper(), QByteArray("01030000000AC5CD"));
    // The same request as decimal bytes, without a CRC. The first argument, 4, takes the first
    // byte of the header; the length 6 covers unit, function, two address bytes and two quantity
    // bytes.
    EXPECT_EQ(FrameModbusTcpText(4, *read), QStringLiteral("4,0,0,0,0,6,1,3,0,0,0,10"));

    // Several registers: the MBAP length counts unit, function, address,
    // quantity, byte count and the values.
    const auto multi = ModbusWriteRegisters(1, 0x10, { 0x0102, 0x0304 });
    ASSERT_TRUE(multi);
    // The length is 1 + 1 + 2 + 2 + 1 + 4 = 11. Each register is split high byte first, so 0x0102
    // becomes 1,2.
    EXPECT_EQ(FrameModbusTcpText(0, *multi), QStringLiteral("0,0,0,0,0,11,1,16,0,16,0,2,4,1,2,3,4"));

    // What a request cannot carry is never built.
    EXPECT_FALSE(ModbusRead(1, 5, 0, 1));
    // Modbus allows at most 125 registers or 2000 bits in one read; both limits are tried at one
    // above. The cases after these go one past the range of an address, a value and a unit, then
    // try an empty list.
    EXPECT_FALSE(ModbusRead(1, 3, 0, 126));
    EXPECT_FALSE(ModbusRead(1, 1, 0, 2001));
    EXPECT_FALSE(ModbusRead(1, 3, 0x10000, 1));
    EXPECT_FALSE(ModbusWriteRegister(1, 0, 0x10000));
    EXPECT_FALSE(ModbusWriteRegister(256, 0, 1));
    EXPECT_FALSE(ModbusWriteCoil(1, -1, true));
    EXPECT_FALSE(ModbusWriteRegisters(1, 0, {}));
    EXPECT_TRUE(FrameModbusTcpText(256, *read).isEmpty());
    ModbusTcpRequests tcp;
    // An empty request may be passed straight on: queueing reports false and adds nothing, so
    // callers need no check of their own in between.
    EXPECT_FALSE(QueueModbusTcp(tcp, 0, std::nullopt));
    EXPECT_TRUE(tcp.Items.isEmpty());
}

TEST(ModbusRequest, TcpBuildersKeepTheLinksText)
{
    // 300 is 1 * 256 + 44, hence 1,44; a coil is switched on with 255,0 and off with 0,0.
    EXPECT_EQ(ModbusTcpCoilRequest(2, 300, true), QStringLiteral("2,0,0,0,0,6,1,5,1,44,255,0"));
    EXPECT_EQ(ModbusTcpCoilRequest(0, 7, false), QStringLiteral("0,0,0,0,0,6,1,5,0,7,0,0"));
    EXPECT_TRUE(ModbusTcpCoilRequest(0, 0x10000, true).isEmpty());
    EXPECT_TRUE(ModbusTcpCoilRequest(256, 1, true).isEmpty());

    ControllerTable controllers;
    controllers.Controller(2)->Protocol = ProtocolModbusTcp;
    // Slots count from 0 here but from 1 in the calls below, so this is slot 2. Its base is the
    // register of channel 1.
    controllers.Controller(2)->Slots[1].Base = 100;
    ModbusTcpRequests queue;
    // Channel 2 is register 100 + 2 - 1 = 101, and 2500 is 9 * 256 + 196. The text starts with 1,
    // the controller number less one.
    EXPECT_TRUE(QueueModbusTcpRegisterWrite(controllers, queue, 2, 2, 2, 2500));
    QueueFrequencyRead(controllers, queue, 2, 2, 1, 4);
    EXPECT_EQ(queue.Items,
        QStringList({ QStringLiteral("1,0,0,0,0,6,1,6,0,101,9,196"), QStringLiteral("1,0,0,0,0,6,1,3,0,100,0,4") }));
    EXPECT_FALSE(QueueModbusTcpRegisterWrite(controllers, queue, 2, 2, 2, 65536));
    EXPECT_FALSE(QueueModbusTcpRegisterWrite(controllers, queue, 3, 2, 2, 1));  // not on Modbus TCP
    // Neither refusal may leave anything behind: the queue still holds just the write and the
    // read.
    EXPECT_EQ(queue.Items.size(), 2);
}

}  // namespace
}  // namespace granary
