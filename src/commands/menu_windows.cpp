#include "commands/menu_windows.h"

namespace granary {

QString MenuWindowName(MenuWindow window)
{
    switch (window) {
    case MenuWindow::None: return {};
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
    }
    return {};
}

}  // namespace granary
