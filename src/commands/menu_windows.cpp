/*
 * Maps a MenuWindow value to the text of its enumerator through one switch, keeping no state; a
 * value without a window gives an empty string.
 */
#include "commands/menu_windows.h"

namespace granary {

// The result depends on the argument alone, so the function may be called at any time and in any
// order. A new window needs its enumerator in the header and a case here; without the case its
// name comes out empty.
QString MenuWindowName(MenuWindow window)
{
    // There is no default label on purpose of the check it allows: a compiler that warns about
    // enum switches can then point at an enumerator that has no case.
    switch (window) {
    // None gives a null QString, so a caller can detect "no window" with isEmpty().
    case MenuWindow::None: return {};
    // QStringLiteral builds the string data at compile time, so returning a name does not
    // allocate.
    case MenuWindow::prop_BMP: return QStringLiteral("prop_BMP");
    case MenuWindow::prop_VentGate: return QStringLiteral("prop_VentGate");
    case MenuWindow::prop_VentGateModb: return QStringLiteral("prop_VentGateModb");
    case MenuWindow::frmProperty_GateMarker: return QStringLiteral("frmProperty_GateMarker");
    case MenuWindow::prop_Silo: return QStringLiteral("prop_Silo");
    case MenuWindow::prop_Sensor: return QStringLiteral("prop_Sensor");
    case MenuWindow::prop_Sensor_Modb: return QStringLiteral("prop_Sensor_Modb");
    case MenuWindow::prop_Flap3: return QStringLiteral("prop_Flap3");
    case MenuWindow::prop_TubeModb: return QStringLiteral("prop_TubeModb");
    case MenuWindow::prop_TubeGate: return QStringLiteral("prop_TubeGate");
    case MenuWindow::prop_TubeStrongco: return QStringLiteral("prop_TubeStrongco");
    case MenuWindow::frmArchStatus: return QStringLiteral("frmArchStatus");
    case MenuWindow::frmStatusEquip: return QStringLiteral("frmStatusEquip");
    case MenuWindow::frmSend: return QStringLiteral("frmSend");
    case MenuWindow::frmGateOpBelm: return QStringLiteral("frmGateOpBelm");
    case MenuWindow::frmGateOp: return QStringLiteral("frmGateOp");
    case MenuWindow::frmGateOpOPC: return QStringLiteral("frmGateOpOPC");
    case MenuWindow::frmFlapSwitch: return QStringLiteral("frmFlapSwitch");
    case MenuWindow::frmGateAuto: return QStringLiteral("frmGateAuto");
    case MenuWindow::frmTrolMov: return QStringLiteral("frmTrolMov");
    // The ending here is Mdb, whereas prop_VentGateModb, prop_Sensor_Modb and prop_TubeModb end in
    // Modb. Names cannot be derived from one another by pattern and have to be copied from the
    // enumerator letter by letter.
    case MenuWindow::prop_BMP_Mdb: return QStringLiteral("prop_BMP_Mdb");
    case MenuWindow::prop_GrainTank: return QStringLiteral("prop_GrainTank");
    case MenuWindow::prop_Analog: return QStringLiteral("prop_Analog");
    case MenuWindow::frmAnalCalibr: return QStringLiteral("frmAnalCalibr");
    case MenuWindow::frmAnalogImit: return QStringLiteral("frmAnalogImit");
    case MenuWindow::frmAnalogActual: return QStringLiteral("frmAnalogActual");
    // Spelled Calib here but Calibr in frmAnalCalibr; both follow their enumerators.
    case MenuWindow::frmAnalogCalibView: return QStringLiteral("frmAnalogCalibView");
    case MenuWindow::frmLotRT: return QStringLiteral("frmLotRT");
    case MenuWindow::frmInvertorOper: return QStringLiteral("frmInvertorOper");
    case MenuWindow::prop_Regul: return QStringLiteral("prop_Regul");
    case MenuWindow::prop_GrainTrier: return QStringLiteral("prop_GrainTrier");
    case MenuWindow::prop_PID_Param: return QStringLiteral("prop_PID_Param");
    case MenuWindow::prop_PID_Param1: return QStringLiteral("prop_PID_Param1");
    case MenuWindow::frmGraf: return QStringLiteral("frmGraf");
    case MenuWindow::prop_Shaker: return QStringLiteral("prop_Shaker");
    case MenuWindow::prop_ScalesBLM64_CP02: return QStringLiteral("prop_ScalesBLM64_CP02");
    case MenuWindow::prop_ScalesM2000: return QStringLiteral("prop_ScalesM2000");
    case MenuWindow::prop_TextBox_BLM64: return QStringLiteral("prop_TextBox_BLM64");
    case MenuWindow::frmTextCorr: return QStringLiteral("frmTextCorr");
    case MenuWindow::frmScaleSet: return QStringLiteral("frmScaleSet");
    case MenuWindow::frmWagNum: return QStringLiteral("frmWagNum");
    case MenuWindow::frmInpCulture: return QStringLiteral("frmInpCulture");
    case MenuWindow::frmStatusShow: return QStringLiteral("frmStatusShow");
    case MenuWindow::frmShowExpression: return QStringLiteral("frmShowExpression");
    case MenuWindow::frmShowRichExpression: return QStringLiteral("frmShowRichExpression");
    case MenuWindow::frmRouteEmergency: return QStringLiteral("frmRouteEmergency");
    case MenuWindow::frmURZ: return QStringLiteral("frmURZ");
    case MenuWindow::prop_Humidifier: return QStringLiteral("prop_Humidifier");
    case MenuWindow::frmHumidifierTool: return QStringLiteral("frmHumidifierTool");
    case MenuWindow::frmInHumChange: return QStringLiteral("frmInHumChange");
    case MenuWindow::frmRepair: return QStringLiteral("frmRepair");
    case MenuWindow::frmSilagesSelProp: return QStringLiteral("frmSilagesSelProp");
    }
    // Reached for a number cast to MenuWindow that matches no enumerator. The answer is the same
    // as for None, so callers cannot tell the two apart by the text.
    return {};
}

}  // namespace granary
