#pragma once
// The start-up's wiring of the Modbus TCP client and the OPC client to the
// station: the tables they fill, the work mode, the heartbeat echo through
// the plant's output layer and the inverter read-back shown on the mimic.
namespace granary {

class Station;

// Loads frmModbusTCP once, after controllers.ini asked for it.
void LoadModbusTcpWindow(Station& station);
// Loads frmOPCClientInside once, when controllers.ini set OPC_Enable.
void LoadOpcClientWindow(Station& station);

}  // namespace granary
