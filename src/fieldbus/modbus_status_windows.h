#pragma once
// What the two status windows of Modbus RTU devices show, read from the
// register image the master fills: the distributor's status word (position,
// mode and fault bits of a rotating distribution pipe) and the error word of
// an elevator or conveyor motor-control unit. The windows keep the device
// they were opened for; the widgets only paint what these return.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace granary {

struct EquipRecord;
struct Images;
struct ModbusRtuRequests;

// One box per status bit of the distributor, in the window's order.
struct DistributorStatus
{
    enum Box { chkAuto, chkMotor, chkVerify, chkIPS, chkError, chkRegimeNum, chkDisableEnable, BoxCount };
    std::array<bool, BoxCount> Boxes {};
    // Bit 12 clear: the six error boxes are hidden; set, they stay as they are.
    bool HideErrors = true;
    // The position number when bit 11 says it is set, else "????".
    QString NumPos;
};

// Captions of the seven status boxes and of the six error boxes.
const QStringList& DistributorStatusCaptions();
const QStringList& DistributorErrorCaptions();

// The status word of register Chan(0).Channel in device Chan(0).Controller of
// the pipe item, taken when the window opens.
class DistributorStatusWindow
{
public:
    static constexpr int RefreshMs = 1250;

    explicit DistributorStatusWindow(const EquipRecord& pipe);

    // Nothing for a device or register the images do not hold; a device 0
    // reads as a word of 0.
    std::optional<DistributorStatus> ReadStatusStrongco(const Images& images) const;

    int Device() const { return device_; }
    int Register() const { return register_; }

private:
    int device_ = 0;
    int register_ = 0;
};

// Captions of the fifteen error boxes, one per bit 0..14 of register 308.
const QStringList& BeltSensorCaptions();

// The error word (register 308) of the unit of a machine on the Modbus RTU
// link. The window asks for the word every 1250 ms and shows it 500 ms after
// each request; both go to the item it was opened for.
class BeltSensorWindow
{
public:
    static constexpr int ErrorRegister = 308;
    static constexpr int RequestMs = 1250;
    static constexpr int ShowDelayMs = 500;
    static constexpr int BoxCount = 15;

    explicit BeltSensorWindow(const EquipRecord& machine);

    // timDataReq: queues the read of register 308 of the item's device.
    bool RequestStatus(ModbusRtuRequests& queue) const;
    // The boxes as the word sets them; nothing for a device outside the images.
    std::optional<std::array<bool, BoxCount>> ReadStatusErr(const Images& images) const;

    int Device() const { return device_; }

private:
    int device_ = 0;
};

}  // namespace granary
