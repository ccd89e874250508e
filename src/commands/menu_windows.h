#pragma once
// The windows the element menus open. The menu commands decide which one (by
// the element's kind and the station's settings) and for which element; the
// main window shows it, modeless and without an owner.
#include <QString>

namespace granary {

enum class MenuWindow {
    None,
    prop_BMP,  // machine properties
    prop_VentGate,  // fan and gate properties
    prop_VentGateModb,  // the same on Modbus RTU coils
    frmProperty_GateMarker,  // gate driven through OPC markers
    prop_Silo,  // silo system
    prop_Sensor,  // the element's sensors
    prop_Sensor_Modb,  // the same on the Modbus RTU gate link
    prop_Flap3,  // three-position flap
    prop_TubeModb,  // rotating pipe on Modbus
    prop_TubeGate,  // rotating pipe built of gates
    prop_TubeStrongco,  // distributor status on the Modbus link
    frmArchStatus,  // status history, of the element only
    frmStatusEquip,  // barcode reader test
    frmSend,  // question window: confirm the end of a grain move
    frmGateOpBelm,  // gate operation windows by ProtocolGate 0, 4, 6
    frmGateOp,
    frmGateOpOPC,
    frmFlapSwitch,  // timed flap window of one plant
    frmGateAuto,
    frmTrolMov,  // tripper position window
    prop_BMP_Mdb,
    prop_GrainTank,
    prop_Analog,
    frmAnalCalibr,
    frmAnalogImit,
    frmAnalogActual,
    frmAnalogCalibView,
    frmLotRT,
    frmInvertorOper,
    prop_Regul,
    prop_GrainTrier,
    prop_PID_Param,
    prop_PID_Param1,
    frmGraf,
    prop_Shaker,
    prop_ScalesBLM64_CP02,
    prop_ScalesM2000,
    prop_TextBox_BLM64,
    frmTextCorr,
    frmScaleSet,
    frmWagNum,
    frmInpCulture,
    frmStatusShow,
    frmShowExpression,
    frmShowRichExpression,
    frmRouteEmergency,
    frmURZ,  // grain-stream regulator properties
    prop_Humidifier,
    frmHumidifierTool,
    frmInHumChange,  // input-humidity watch of a humidifier
    frmRepair,  // notice that the device is in repair
    frmSilagesSelProp,  // silo-selection editor; in operator mode the silo control
};

// What a menu item asks of the main window after its command: the window to
// show and the element it is for.
struct MenuRequest
{
    MenuRequest() = default;
    MenuRequest(MenuWindow window, int element, int value = 0)
        : Window(window)
        , Element(element)
        , Value(value)
    {
    }

    MenuWindow Window = MenuWindow::None;
    int Element = 0;
    // What the window needs besides the element: frmWagNum the route index
    // (WagonRoute, 0-based).
    int Value = 0;
};

// The window's name as the windows are known ("prop_BMP").
QString MenuWindowName(MenuWindow window);

}  // namespace granary
