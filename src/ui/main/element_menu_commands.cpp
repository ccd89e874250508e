#include "ui/main/element_menu_commands.h"

#include "commands/gate_menu.h"
#include "commands/machine_menu.h"
#include "commands/reversible_menu.h"
#include "commands/tube_menu.h"
#include "mimic/mimic_selection.h"
#include "plant/plant_context.h"
#include "ui/operator/gate_op_windows_ui.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcMenus, "granary.menus")

using Plain = void (*)(PlantContext&, int);
using Asking = MenuRequest (*)(PlantContext&, int);

}  // namespace

ElementMenuCommands::ElementMenuCommands(PlantContext& plant, const MimicSelection& selection, int protocolGate,
    GateOpWindows* gateWindows, QObject* parent)
    : QObject(parent)
    , plant_(plant)
    , selection_(selection)
    , protocolGate_(protocolGate)
    , gateWindows_(gateWindows)
{
    Register();
}

void ElementMenuCommands::Register()
{
    PlantContext& plant = plant_;
    auto plain = [&plant](Plain f) -> Command {
        return [&plant, f](int element, int) {
            f(plant, element);
            return MenuRequest {};
        };
    };
    auto asking = [&plant](Asking f) -> Command { return [&plant, f](int element, int) { return f(plant, element); }; };

    commands_[QStringLiteral("mnuEquip1")]
        = [&plant](int element, int item) { return mnuEquip1_Click(plant, item, element); };

    commands_[QStringLiteral("mnuGateOff")] = plain(mnuGateOff_Click);
    commands_[QStringLiteral("mnuGateStop")] = plain(mnuGateStop_Click);
    commands_[QStringLiteral("mnuGateOn")] = [&plant](int element, int) {
        mnuGateOn_Click(plant, element);
        return MenuRequest {};
    };
    commands_[QStringLiteral("mnuGateRepare")] = plain(mnuGateRepare_Click);
    commands_[QStringLiteral("mnuGateNoRepare")] = plain(mnuGateNoRepare_Click);
    commands_[QStringLiteral("mnuGateAddr")] = asking(mnuGateAddr_Click);
    commands_[QStringLiteral("mnuGateHistory")] = asking(mnuGateHistory_Click);
    commands_[QStringLiteral("mnuAccidGate")] = plain(mnuAccidGate_Click);
    commands_[QStringLiteral("mnuGateAuto")] = asking(mnuGateAuto_Click);
    commands_[QStringLiteral("mnuStartFailure")] = [&plant](int element, int) {
        mnuStartFailure_Click(plant, element);
        return MenuRequest {};
    };
    commands_[QStringLiteral("mnuGateOp")]
        = [this](int element, int) { return mnuGateOp_Click(plant_, element, protocolGate_); };

    commands_[QStringLiteral("mnuFlap3LEFT")] = plain(mnuFlap3LEFT_Click);
    commands_[QStringLiteral("mnuFlap3Right")] = plain(mnuFlap3Right_Click);
    commands_[QStringLiteral("mnuFlap3Down")] = plain(mnuFlap3Down_Click);
    commands_[QStringLiteral("mnuFlap3Stop")] = plain(mnuFlap3Stop_Click);
    commands_[QStringLiteral("mnuFlap3Repare")] = plain(mnuFlap3Repare_Click);
    commands_[QStringLiteral("mnuFlap3NoRepare")] = plain(mnuFlap3NoRepare_Click);
    commands_[QStringLiteral("mnuFlap3Addr")] = asking(mnuFlap3Addr_Click);

    commands_[QStringLiteral("mnuTapOpen")] = plain(TapOpen);
    commands_[QStringLiteral("mnuTapClose")] = plain(mnuTapClose_Click);
    commands_[QStringLiteral("mnuTapAddr")] = asking(mnuTapAddr_Click);

    commands_[QStringLiteral("mnuRevLeft")] = plain(mnuRevLeft_Click);
    commands_[QStringLiteral("mnuRevRight")] = plain(mnuRevRight_Click);
    commands_[QStringLiteral("mnuRevStop")] = plain(mnuRevStop_Click);
    commands_[QStringLiteral("mnuRevRepair")] = plain(mnuRevRepair_Click);
    commands_[QStringLiteral("mnuRevNoRepair")] = plain(mnuRevNoRepair_Click);
    commands_[QStringLiteral("mnuRevAddr")] = asking(mnuRevAddr_Click);
    commands_[QStringLiteral("mnuHistoryR")] = asking(mnuHistoryR_Click);

    commands_[QStringLiteral("mnuTubeStop")] = plain(mnuTubeStop_Click);
    commands_[QStringLiteral("mnuTubeON")] = plain(mnuTubeON_Click);
    commands_[QStringLiteral("mnuTubeDebugOFF")] = plain(mnuTubeDebugOFF_Click);
    commands_[QStringLiteral("mnuTubeRepair")] = plain(mnuTubeRepair_Click);
    commands_[QStringLiteral("mnuTubeNoRepair")] = plain(mnuTubeNoRepair_Click);
    commands_[QStringLiteral("mnuTubeAddr")] = asking(mnuTubeAddr_Click);
    commands_[QStringLiteral("mnuTubHistory")] = asking(mnuTubHistory_Click);
    commands_[QStringLiteral("mnuTubeFloatStatus")] = asking(mnuTubeFloatStatus_Click);
    commands_[QStringLiteral("mnuTubeONG")] = plain(mnuTubeONG_Click);
    commands_[QStringLiteral("mnuTubeCloseG")] = plain(mnuTubeCloseG_Click);
    commands_[QStringLiteral("mnuTubeAddrG")] = asking(mnuTubeAddrG_Click);

    commands_[QStringLiteral("mnuTrollStop")] = plain(mnuTrollStop_Click);
    commands_[QStringLiteral("mnuTrollPos")] = plain(mnuTrollPos_Click);
    commands_[QStringLiteral("mnuTrollLft")] = plain(mnuTrollLft_Click);
    commands_[QStringLiteral("mnuTrollRgt")] = plain(mnuTrollRgt_Click);
    commands_[QStringLiteral("mnuTrollDetPos")] = asking(mnuTrollDetPos_Click);
    commands_[QStringLiteral("mnuSylProp")] = asking(mnuSylProp_Click);
    commands_[QStringLiteral("mnuSylHistory")] = asking(mnuSylHistory_Click);
}

QStringList ElementMenuCommands::ItemNames() const
{
    QStringList names;
    for (const auto& [name, command] : commands_)
        names << name;
    return names;
}

bool ElementMenuCommands::Run(const QString& name, int arrayIndex)
{
    const auto it = commands_.find(name);
    if (it == commands_.end())
        return false;
    Open(it->second(selection_.CurEquipIndex, arrayIndex));
    return true;
}

void ElementMenuCommands::Open(const MenuRequest& request)
{
    switch (request.Window) {
    case MenuWindow::None:
        return;
    case MenuWindow::frmGateOpBelm:
    case MenuWindow::frmGateOp:
    case MenuWindow::frmGateOpOPC:
        if (gateWindows_) {
            gateWindows_->Show(protocolGate_, request.Element);
            return;
        }
        break;
    default:
        break;
    }
    if (ShowWindow) {
        ShowWindow(request);
        return;
    }
    const QString name = MenuWindowName(request.Window);
    if (!unshown_.contains(name)) {
        unshown_ << name;
        qCInfo(lcMenus).noquote() << QStringLiteral("%1: no window to show it yet").arg(name);
    }
}

void ElementMenuCommands::Triggered(QAction* action)
{
    const QVariant data = action->data();
    Run(action->objectName(), data.isValid() ? data.toInt() : -1);
    if (action->objectName() == QStringLiteral("mnuStartFailure"))
        action->setChecked(GateStartExempt(plant_, selection_.CurEquipIndex));
}

int ElementMenuCommands::Bind(QMenu* menu)
{
    int bound = 0;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            bound += Bind(sub);
            continue;
        }
        if (commands_.count(action->objectName()) == 0)
            continue;
        if (action->objectName() == QStringLiteral("mnuStartFailure"))
            action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, action] { Triggered(action); });
        ++bound;
    }
    return bound;
}

}  // namespace granary
