#pragma once
// The windows of the field-bus links. Loading one reads its own settings and
// starts its link when configured; the links not built yet only record that
// they were loaded.
#include "fieldbus/dcon_master.h"
#include "fieldbus/field_bus_window.h"
#include "fieldbus/inverter_telegram.h"
#include "fieldbus/modbus_ascii_master.h"
#include "fieldbus/modbus_rtu_master.h"
#include "fieldbus/modbus_tcp_client.h"
#include "fieldbus/opc_client.h"
#include "fieldbus/opc_server.h"
#include "fieldbus/plc_link_lost.h"

namespace granary {

class frmM2000 : public FieldBusWindow  // weighing terminals ("M2000")
{
};
class frmASWIK : public FieldBusWindow  // weighing terminals of the second type
{
};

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
};

}  // namespace granary
