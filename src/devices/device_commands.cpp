#include "devices/device_commands.h"

#include "fieldbus/request_queue.h"

namespace granary {

void SendStartCommand(DeviceCommandPort& port, int device)
{
    QueueRequest(port.Outgoing, QStringLiteral("Start ") + QString::number(device), "device command port");
}

void SendStopCommand(DeviceCommandPort& port, int device)
{
    QueueRequest(port.Outgoing, QStringLiteral("Stop ") + QString::number(device), "device command port");
}

}  // namespace granary
