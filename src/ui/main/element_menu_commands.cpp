/*
 * Maps the object names of pop-up menu items to commands on the plant and runs the one the
 * operator picks. Register fills the table once, during construction, wrapping functions of
 * differing shape into one signature that returns a window request. A click on a bound action goes
 * through Triggered to Run, which hands the command the current element and passes the returned
 * request to Open. Choose gives the same run to menus that were not bound and supply the name
 * themselves. Check marks are rewritten from the plant after the command, so they follow its state
 * rather than the click.
 */
#include "ui/main/element_menu_commands.h"

#include "commands/gate_menu.h"
#include "commands/channel_menus.h"
#include "commands/machine_menu.h"
#include "commands/small_menus.h"
#include "commands/reversible_menu.h"
#include "commands/tube_menu.h"
#include "mimic/mimic_selection.h"
#include "model/settings.h"
#include "plant/plant_context.h"
#include "ui/operator/gate_op_windows_ui.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>

namespace granary {

namespace {

// The unnamed namespace keeps this lcMenus local to the file, so another source file can define
// the same category name without a clash at link time.
Q_LOGGING_CATEGORY(lcMenus, "granary.menus")

using Plain = void (*)(PlantContext&, int);
using Asking = MenuRequest (*)(PlantContext&, int);

}  // namespace

// Plant and selection are held by reference and gateWindows as a plain pointer that is not deleted
// here, so they must outlive this object. A null gateWindows is allowed; Open then sends gate
// operation requests the same way as the others.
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

// Called once from the constructor, so the table is complete before Run, Bind or Choose can look
// into it. Keys must match the object names of the menu actions exactly, since the lookup is a
// plain map search; a second entry under the same name would replace the first.
void ElementMenuCommands::Register()
{
    // Capturing this reference by reference binds the lambdas to the PlantContext itself, not to
    // the local name, so they stay valid after Register has returned.
    PlantContext& plant = plant_;
    // Adapts a command that returns nothing: it runs at once and an empty request goes back, so
    // Open has no window to show. The item index is dropped.
    auto plain = [&plant](Plain f) -> Command {
        return [&plant, f](int element, int) {
            f(plant, element);
            return MenuRequest {};
        };
    };
    // Adapts a command that may ask for a window: its request is handed on unchanged to Open.
    auto asking = [&plant](Asking f) -> Command { return [&plant, f](int element, int) { return f(plant, element); }; };

    // The table passes the element first and the item index second, while mnuEquip1_Click takes
    // them the other way round. Both are int, so the compiler would not notice a swap.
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
    // Captures this instead of the plant because the command also needs the protocolGate_ setting,
    // which decides together with the element what is asked for.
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

    // Debug, shaker, bunker, scale, text-field and wagon menus.
    commands_[QStringLiteral("mnuResetAllChann")] = [&plant](int, int) {
        mnuResetAllChann_Click(plant);
        return MenuRequest {};
    };
    commands_[QStringLiteral("mnuSetAllSensors")] = [&plant](int, int) {
        mnuSetAllSensors_Click(plant);
        return MenuRequest {};
    };
    commands_[QStringLiteral("mnuShakerSwOff")] = [&plant](int, int) {
        mnuShakerSwOff_Click(plant);
        return MenuRequest {};
    };
    commands_[QStringLiteral("mnuShakerSwOn")] = [&plant](int, int) {
        mnuShakerSwOn_Click(plant);
        return MenuRequest {};
    };
    // Does nothing to the plant; it just names the window and the element it is for.
    commands_[QStringLiteral("mnuShakerEx")] = [](int element, int) { return MenuRequest { MenuWindow::prop_Shaker, element }; };
    commands_[QStringLiteral("mnuBunk1")] = [&plant](int element, int item) { return mnuBunk1_Click(plant, item, element); };
    commands_[QStringLiteral("mnuScaleAddr")]
        = [](int element, int) { return MenuRequest { MenuWindow::prop_ScalesBLM64_CP02, element }; };
    commands_[QStringLiteral("mnuSetMass")] = asking(mnuSetMass_Click);
    commands_[QStringLiteral("mnuTextAddr")] = [&plant](int element, int) { return mnuTextAddr_Click(plant, element); };
    commands_[QStringLiteral("mnuTextSet")] = [](int element, int) { return MenuRequest { MenuWindow::frmTextCorr, element }; };
    commands_[QStringLiteral("mnuWagonNum")] = asking(mnuWagonNum_Click);

    // Analog, level-meter, input-channel, regulator, pulse and inverter windows.
    for (const char* name : { "mnuAnalogProp", "mnuAnalogCalib", "mnuImitAn", "mnuAnalogCorr", "mnuAnalogGraf",
             "mnuViewCalib", "mnuLotOper", "mnuChanInp_Prop", "mnuChanInp_Hist", "mnuInvertorOper", "mnuInvertProp",
             "mnuPIDAddr", "mnuPulseAddr", "mnuPIDParam", "mnuPIDAddr1", "mnuPIDParam1" })
        commands_[QString::fromLatin1(name)]
            = [&plant, name](int element, int) { return ChannelMenuWindow(plant, name, element); };
    commands_[QStringLiteral("mnuChanInp_Repair")] = plain(mnuChanInp_Repair_Click);
    commands_[QStringLiteral("mnuChanInp_RepairNo")] = plain(mnuChanInp_RepairNo_Click);
    commands_[QStringLiteral("mnuCoolerAuto")] = plain(mnuCoolerAuto_Click);
    commands_[QStringLiteral("mnuCoolerHand")] = plain(mnuCoolerHand_Click);
    commands_[QStringLiteral("mnuCoolerOn")] = plain(mnuCoolerOn_Click);
    commands_[QStringLiteral("mnuCoolerOff")] = plain(mnuCoolerOff_Click);
    commands_[QStringLiteral("mnuPIDRepair")] = plain(mnuPIDRepair_Click);
    commands_[QStringLiteral("mnuPIDDerepair")] = plain(mnuPIDDerepair_Click);
    commands_[QStringLiteral("mnuPulseRepair")] = plain(mnuPulseRepair_Click);
    commands_[QStringLiteral("mnuPulseDeRepair")] = plain(mnuPulseDeRepair_Click);
    commands_[QStringLiteral("mnuOffRegul1")] = plain(mnuOffRegul1_Click);
    // Index before element again, as for mnuEquip1.
    commands_[QStringLiteral("mnuFlap1")] = [&plant](int element, int item) { return mnuFlap1_Click(plant, item, element); };
    // Makes four entries, mnuDebugTime1, 2, 5 and 10. The factor is captured by value because the
    // loop variable is gone when the item is chosen; element and index play no part, as the speed
    // belongs to the whole plant.
    for (int factor : { 1, 2, 5, 10 })
        commands_[QStringLiteral("mnuDebugTime%1").arg(factor)] = [&plant, factor](int, int) {
            SetDemoSpeed(plant, factor);
            return MenuRequest {};
        };
}

// The names come out in the sorted order of the map, not in the order of the menus or of Register.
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
    // The element is read here, at the moment of the choice, so a binding made earlier still acts
    // on what is selected now. The command has finished before Open sees its request, and true
    // means that a command ran, not that a window appeared.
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
        // All three gate window kinds end up here, and the exact kind is not passed on: Show gets
        // the protocol setting and the element. Without gateWindows_ the break below leads to the
        // general path.
        if (gateWindows_) {
            gateWindows_->Show(protocolGate_, request.Element);
            return;
        }
        break;
    default:
        break;
    }
    // The main window's window registry shows it, or logs that it cannot.
    if (ShowWindow) {
        ShowWindow(request);
        return;
    }
    // The name is remembered so that choosing the same item repeatedly logs one line instead of
    // filling the log.
    const QString name = MenuWindowName(request.Window);
    if (!unshown_.contains(name)) {
        unshown_ << name;
        qCInfo(lcMenus).noquote() << QStringLiteral("%1: no window to show it yet").arg(name);
    }
}

bool ElementMenuCommands::Choose(QAction* item, const QString& name, int arrayIndex)
{
    if (commands_.count(name) == 0)
        return false;
    // Items that did not pass through Bind are recorded at their first choice, so a speed item
    // joins the group below once it has been picked. The pointer is kept, so the action must live
    // as long as this object uses it.
    if (name.startsWith(QStringLiteral("mnuDebugTime")) && speedItems_.count(name) == 0) {
        item->setCheckable(true);
        speedItems_[name] = item;
    }
    Run(name, arrayIndex);
    // Read after Run, because the command changes the exemption; the mark then shows the stored
    // value even where Qt has already flipped it on the click.
    if (name == QStringLiteral("mnuStartFailure")) {
        item->setCheckable(true);
        item->setChecked(GateStartExempt(plant_, selection_.CurEquipIndex));
    }
    // Compares names instead of numbers: with SpeedFactor 5 the item mnuDebugTime5 is checked and
    // the other recorded ones are cleared. With a factor that has no item, none stays checked.
    for (auto& [speedName, speedItem] : speedItems_)
        speedItem->setChecked(speedName == QStringLiteral("mnuDebugTime%1").arg(plant_.settings.SpeedFactor));
    return true;
}

void ElementMenuCommands::Triggered(QAction* action)
{
    const QVariant data = action->data();
    // The action's data carries the index of an array item; an action without data gives -1, the
    // mark of a single item. The result of Run needs no check, since Bind connects just the names
    // that have a command.
    Run(action->objectName(), data.isValid() ? data.toInt() : -1);
    if (action->objectName() == QStringLiteral("mnuStartFailure"))
        action->setChecked(GateStartExempt(plant_, selection_.CurEquipIndex));
    // The speed items: the chosen one carries the check mark.
    for (auto& [name, speedItem] : speedItems_)
        speedItem->setChecked(name == QStringLiteral("mnuDebugTime%1").arg(plant_.settings.SpeedFactor));
}

// Call it once per menu: a second call would connect the same actions again and one click would
// run the command twice.
int ElementMenuCommands::Bind(QMenu* menu)
{
    int bound = 0;
    for (QAction* action : menu->actions()) {
        // An action that opens a sub-menu is not connected itself; its items are bound by
        // recursion and their number is added to the total.
        if (QMenu* sub = action->menu()) {
            bound += Bind(sub);
            continue;
        }
        if (commands_.count(action->objectName()) == 0)
            continue;
        if (action->objectName() == QStringLiteral("mnuStartFailure"))
            action->setCheckable(true);
        // Bound speed items are recorded up front and get their mark now, so the menu is right
        // before the first click.
        if (action->objectName().startsWith(QStringLiteral("mnuDebugTime"))) {
            action->setCheckable(true);
            action->setChecked(action->objectName() == QStringLiteral("mnuDebugTime%1").arg(plant_.settings.SpeedFactor));
            speedItems_[action->objectName()] = action;
        }
        // With this as the context object Qt drops the connection when either side is destroyed,
        // so a late click cannot reach a deleted object.
        connect(action, &QAction::triggered, this, [this, action] { Triggered(action); });
        ++bound;
    }
    return bound;
}

}  // namespace granary
