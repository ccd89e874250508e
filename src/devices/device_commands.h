#pragma once
// What the command layer asks of the process devices: the stream and humidifier
// requests of their objects, the text commands of the device command port, and
// the flags that make the devices work with the real plant.
#include <QString>
#include <QStringList>

namespace granary {

// A grain-stream regulator object: the request goes to its device with its
// next exchange (mode 2 stream open, 1 stream closed).
class StreamRegulatorControl
{
public:
    virtual ~StreamRegulatorControl() = default;
    virtual void OpenStream() = 0;
    virtual void CloseStream() = 0;
};

// A humidifier object: mode 2 humidifying, 1 stopped.
class HumidifierControl
{
public:
    virtual ~HumidifierControl() = default;
    virtual void StartHumidifiyng() = 0;
    virtual void StopHumidifiyng() = 0;
};

// Text commands waiting for the device command port, oldest first.
struct DeviceCommandPort
{
    QStringList Outgoing;
};

// "Start <device>" and "Stop <device>".
void SendStartCommand(DeviceCommandPort& port, int device);
void SendStopCommand(DeviceCommandPort& port, int device);

struct DeviceWorkMode
{
    // Device settings key: the devices work with the plant even in demonstration.
    bool ForceWorkModeFlag = false;
    // Set when the device subsystem starts in work mode or with the key set.
    bool DevicesWorkMode = false;
};

}  // namespace granary
