#pragma once
// The windows of the field-bus links. Loading one reads its own settings and
// starts its link when configured; the links not built yet only record that
// they were loaded.
#include "fieldbus/field_bus_window.h"
#include "fieldbus/m2000_terminals.h"
#include "fieldbus/modbus_rtu_master.h"
#include "fieldbus/modbus_tcp_client.h"
#include "fieldbus/ole_weigher.h"
#include "fieldbus/opc_client.h"
#include "fieldbus/opc_server.h"
#include "fieldbus/plc_link_lost.h"
#include "fieldbus/weighing_terminals.h"

namespace granary {

class frmModbusAsc : public FieldBusWindow  // Modbus ASCII ("ModbusASCII" of zizazoz_e.ini)
{
};
class frmDanfuss : public FieldBusWindow  // inverter telegram ("DANFUSS")
{
};
class frmDCON : public FieldBusWindow  // DCON modules ("DCON")
{
};
class frmICP_CON : public FieldBusWindow  // analog output module of one site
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
    InProcessWeigherServer weigherServer;  // the weighers the weigher poller asks
    frmOLE_WGT oleWgt;  // nothing loads it
};

}  // namespace granary
