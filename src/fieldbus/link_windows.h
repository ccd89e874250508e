#pragma once
// The windows of the field-bus links. Loading one reads its own settings and
// starts its link when configured; the links not built yet only record that
// they were loaded.
#include "fieldbus/field_bus_window.h"
#include "fieldbus/modbus_rtu_master.h"

namespace granary {

class frmModbusAsc : public FieldBusWindow  // Modbus ASCII ("ModbusASCII" of zizazoz_e.ini)
{
};
class frmDanfuss : public FieldBusWindow  // inverter telegram ("DANFUSS")
{
};
class frmM2000 : public FieldBusWindow  // weighing terminals ("M2000")
{
};
class frmDCON : public FieldBusWindow  // DCON modules ("DCON")
{
};
class frmICP_CON : public FieldBusWindow  // analog output module of one site
{
};
class frmASWIK : public FieldBusWindow  // weighing terminals of the second type
{
};
class frmModbusTCP : public FieldBusWindow  // Modbus TCP, loaded by the controller table reader
{
};
class frmOPCClientInside : public FieldBusWindow  // OPC client, loaded when the controller table enables it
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
    frmOPCClientInside opcClientInside;
};

}  // namespace granary
