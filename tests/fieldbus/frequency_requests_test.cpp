// The read-back request of the frequency inverters.
#include "fieldbus/frequency_requests.h"

#include "fieldbus/modbus_tcp_requests.h"
#include "model/controller_record.h"
#include "support/log_capture.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(RequestFrequency, ReadsInverterOnesRegisterBlockOverModbusTcp)
{
    ControllerTable controllers;
    controllers.Controller(2)->Protocol = ProtocolModbusTcp;
    controllers.Controller(2)->Slots[2].Base = 300;
    ModbusTcpRequests queue;
    test::TempStation dir;

    RequestFrequency(dir.Path(), controllers, queue, 1, 4);  // no frequency.ini
    EXPECT_TRUE(queue.Items.isEmpty());

    ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/frequency.ini"),
        { QStringLiteral("[1]"), QStringLiteral("ContolVELT=2"), QStringLiteral("CardPlcVELT=3"),
            QStringLiteral("ChanPlcVELT=1"), QStringLiteral("[2]"), QStringLiteral("ContolVELT=2"),
            QStringLiteral("CardPlcVELT=x"), QStringLiteral("ChanPlcVELT=1") }));
    RequestFrequency(dir.Path(), controllers, queue, 1, 4);
    EXPECT_EQ(queue.Items, QStringList { QStringLiteral("1,0,0,0,0,6,1,3,1,44,0,4") });

    // A value that is no number 1..255, a count past the quantity byte, a
    // controller not on Modbus TCP: nothing is queued.
    queue.Items.clear();
    // The refusal says why, so the read-back can log it once.
    EXPECT_FALSE(RequestFrequency(dir.Path(), controllers, queue, 2, 4).isEmpty());
    EXPECT_FALSE(RequestFrequency(dir.Path(), controllers, queue, 1, 256).isEmpty());
    EXPECT_FALSE(RequestFrequency(dir.Path(), controllers, queue, 1, 0).isEmpty());
    EXPECT_FALSE(RequestFrequency(dir.Path(), controllers, queue, 3, 4).isEmpty());  // no section
    EXPECT_FALSE(QueueFrequencyRead(controllers, queue, 3, 1, 1, 4).isEmpty());
    EXPECT_TRUE(queue.Items.isEmpty());
}

TEST(SendFrequencySetpoint, WritesTheSetpointRegisterWithTheGatesRegisterWrite)
{
    ControllerTable controllers;
    controllers.Controller(1)->Protocol = ProtocolModbusTcp;
    controllers.Controller(1)->Slots[1].Base = 32;
    ModbusTcpRequests queue;
    test::TempStation dir;
    EXPECT_FALSE(SendFrequencySetpoint(dir.Path(), controllers, queue, 1, 50));  // no frequency.ini
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/frequency.ini"),
        { "[FREQUENCY]", "countFrequencys=4", "[1]", "ContolPlc=1", "CardPlc=1", "ChanPlc=1", "[2]", "ContolPlc=1",
            "CardPlc=2", "ChanPlc=3", "[3]", "ContolPlc=1", "CardPlc=0", "ChanPlc=1", "[4]", "ContolPlc=1",
            "CardPlc=256", "ChanPlc=1", "[5]", "ContolPlc=1", "ChanPlc=1" }));
    struct Case
    {
        int inverter;
        int value;
        const char* text;  // "" when nothing is queued
    } cases[] = {
        { 1, 255, "0,0,0,0,0,6,1,6,0,0,0,255" },  // channel 1 of the first card: register Base + 0
        { 1, 256, "0,0,0,0,0,6,1,6,0,0,1,0" },
        { 2, 500, "0,0,0,0,0,6,1,6,0,34,1,244" },
        { 3, 1, "" },  // a zero card stops it
        { 4, 1, "" },  // outside 1..255
        { 5, 1, "" },  // a key missing
        { 6, 1, "" },  // no section
        { 1, -1, "" },  // no register value
    };
    for (const Case& c : cases) {
        queue.Items.clear();
        test::LogCapture log("granary.fieldbus.frequency");
        const bool sent = SendFrequencySetpoint(dir.Path(), controllers, queue, c.inverter, c.value);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(sent, !text.isEmpty()) << c.inverter << " " << c.value;
        EXPECT_EQ(queue.Items, text.isEmpty() ? QStringList() : QStringList { text }) << c.inverter;
        EXPECT_EQ(log.Lines().size(), text.isEmpty() ? 1 : 0) << c.inverter << " " << c.value;
    }
}

}  // namespace
}  // namespace granary
