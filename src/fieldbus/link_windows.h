#pragma once
// The windows of the field-bus links. Loading one reads its own settings and
// starts its link when configured.
#include "fieldbus/dcon_master.h"
#include "fieldbus/field_bus_window.h"
#include "fieldbus/inverter_telegram.h"
#include "fieldbus/m2000_terminals.h"
#include "fieldbus/modbus_ascii_master.h"
#include "fieldbus/modbus_rtu_master.h"
#include "fieldbus/modbus_tcp_client.h"
#include "fieldbus/ole_weigher.h"
#include "fieldbus/opc_client.h"
#include "fieldbus/opc_server.h"
#include "fieldbus/plc_link_lost.h"
#include "fieldbus/weighing_terminals.h"

namespace granary {

// One instance of each window, owned by the station.
struct FieldBusWindows
{
    frmModbusAsc modbusAsc;
    frmModBusRTU modBusRTU;
    frmDanfuss danfuss;
    frmM2000 m2000;
    frmDCON dcon;
    frmICP_CON icpCon;
    frmASWIK aswik;
    frmModbusTCP modbusTCP;
    PlcLinkLost plcLinkLost;  // the link-lost window of the Modbus TCP and OPC links
    InProcessOpcServer opcServer;  // the item table the OPC client talks to
    frmOPCClientInside opcClientInside;
    InProcessWeigherServer weigherServer;  // the weighers the weigher poller asks
    frmOLE_WGT oleWgt;  // nothing loads it
};

}  // namespace granary
