#pragma once
// What the equipment command layer keeps between commands, and the request
// queues of the links it hands commands to besides the controller link (the
// Modbus masters and the device command port drain them on their own timers).
// The station keeps one with its tables.
#include "devices/device_commands.h"
#include "fieldbus/inverter_telegram.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "fieldbus/modbus_tcp_requests.h"

#include <QtGlobal>

namespace granary {
class frmICP_CON;
}

namespace granary {

struct CommandLayer
{
    // Set by a manual demonstration command: the next simulated input word it
    // writes is shared with the other stations through their debug file.
    bool SaveDebugChannels = false;
    // Direction of the next reversible-machine switch, set by the route steps and
    // the reverse menu items before they switch: non-zero is the second direction.
    qint16 CmdToChannel0 = 0;
    // The main window's box "СТАРАЯ ЛИНИЯ РАБОТАЕТ": while ticked no switch-on
    // reaches the second controller branch.
    bool OldLineRunning = false;

    ModbusRtuRequests ModbusRtu;
    ModbusTcpRequests ModbusTcp;
    InverterTelegramRequests Danfuss;
    // The analog output module of the one site that has it; the station sets
    // it, and the module sends only while its window is loaded.
    frmICP_CON* IcpCon = nullptr;
    DeviceCommandPort DevicePort;
    DeviceWorkMode Devices;
};

}  // namespace granary
