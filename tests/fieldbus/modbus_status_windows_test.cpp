// What the distributor and belt-sensor windows read from the register image.
#include "fieldbus/modbus_status_windows.h"

#include "fieldbus/modbus_rtu_requests.h"
#include "model/equip_record.h"
#include "model/images.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(DistributorStatusWindow, StatusWordSetsBoxesAndPosition)
{
    Images images;
    EquipRecord pipe;
    pipe.Chan[0] = { 0, 5, 0, 120 };
    DistributorStatusWindow window(pipe);
    using B = DistributorStatus;
    struct Case
    {
        quint16 word;
        std::array<bool, B::BoxCount> boxes;
        bool hideErrors;
        const char* numPos;
    };
    const Case cases[] = {
        { 0x8A05, { false, true, false, true, false, false, true }, true, "5" },
        { 0x0205, { false, true, false, false, false, false, false }, true, "????" },
        { 0x5D7F, { true, false, true, true, true, true, false }, false, "127" },
    };
    for (const Case& c : cases) {
        // Device numbers start at 1 and image rows at 0, so device 5 is row 4, while register 120
        // is used unshifted. The cast is needed because the cells are signed and 0x8A05 is above
        // 32767.
        images.ModbusRegB(4, 120) = static_cast<qint16>(c.word);
        const std::optional<DistributorStatus> s = window.ReadStatusStrongco(images);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Boxes, c.boxes) << std::hex << c.word;
        EXPECT_EQ(s->HideErrors, c.hideErrors) << std::hex << c.word;
        EXPECT_EQ(s->NumPos, QString::fromUtf8(c.numPos)) << std::hex << c.word;
    }
    // Device 0 reads as a word of 0; a device or register outside the images shows nothing.
    pipe.Chan[0] = { 0, 0, 0, 120 };
    EXPECT_EQ(DistributorStatusWindow(pipe).ReadStatusStrongco(images)->NumPos, QStringLiteral("????"));
    pipe.Chan[0] = { 0, 53, 0, 120 };
    EXPECT_FALSE(DistributorStatusWindow(pipe).ReadStatusStrongco(images));
    pipe.Chan[0] = { 0, 5, 0, 769 };
    EXPECT_FALSE(DistributorStatusWindow(pipe).ReadStatusStrongco(images));
}

// Bit n of the error word drives box n, so 0x0080 lights box 7 alone.
TEST(BeltSensorWindow, ErrorWordOfTheUnitAndItsRequest)
{
    Images images;
    EquipRecord machine;
    machine.Chan[0] = { 0, 7, 0, 0 };
    BeltSensorWindow window(machine);
    images.ModbusRegB(6, BeltSensorWindow::ErrorRegister) = 0x0080;
    const auto boxes = window.ReadStatusErr(images);
    ASSERT_TRUE(boxes);
    for (int i = 0; i < BeltSensorWindow::BoxCount; ++i)
        EXPECT_EQ((*boxes)[size_t(i)], i == 7) << i;
    EXPECT_EQ(BeltSensorCaptions().at(7), QStringLiteral("датчик схода ленты 1"));
    // Bit 15 has no box.
    images.ModbusRegB(6, BeltSensorWindow::ErrorRegister) = static_cast<qint16>(0x8000);
    EXPECT_EQ(*window.ReadStatusErr(images), (std::array<bool, BeltSensorWindow::BoxCount> {}));

    ModbusRtuRequests queue;
    EXPECT_TRUE(window.RequestStatus(queue));
    ASSERT_EQ(queue.Items.size(), 1);
    // Device 7, function 3 (read holding registers), start address 0x0134 = 308, count 1. Only
    // these six bytes are compared, so whatever follows them in the frame, such as the RTU
    // checksum, does not matter here.
    EXPECT_EQ(queue.Items[0].left(6), QByteArray::fromHex("070301340001"));

    // Unlike the distributor window, which reads device 0 as a word of 0, this one gives no status
    // and refuses the request.
    machine.Chan[0].Controller = 0;
    BeltSensorWindow none(machine);
    EXPECT_FALSE(none.ReadStatusErr(images));
    EXPECT_FALSE(none.RequestStatus(queue));
}

}  // namespace
}  // namespace granary
