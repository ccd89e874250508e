// The read-back request of the frequency inverters.
#include "fieldbus/frequency_requests.h"

#include "fieldbus/modbus_tcp_requests.h"
#include "model/controller_record.h"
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
    RequestFrequency(dir.Path(), controllers, queue, 2, 4);
    RequestFrequency(dir.Path(), controllers, queue, 1, 256);
    RequestFrequency(dir.Path(), controllers, queue, 1, 0);
    QueueFrequencyRead(controllers, queue, 3, 1, 1, 4);
    EXPECT_TRUE(queue.Items.isEmpty());
}

}  // namespace
}  // namespace granary
